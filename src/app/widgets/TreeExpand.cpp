#include "widgets/TreeExpand.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeView>
#include <vector>

#include "common/WorkFeedback.h"

namespace marovel {

namespace {

// The view's delayed layout, which QAbstractItemView keeps for its
// subclasses: while one is pending, expand() and collapse() only note the
// node.
class TLayoutAccess : public QTreeView {
 public:
  static void Schedule(QTreeView* tree) { (tree->*(&TLayoutAccess::scheduleDelayedItemsLayout))(); }
  static void Execute(QTreeView* tree) { (tree->*(&TLayoutAccess::executeDelayedItemsLayout))(); }
};

}  // namespace

void LayOutNow(QTreeView* tree) {
  TLayoutAccess::Execute(tree);
  tree->viewport()->repaint();
}

void ExpandBelow(QTreeView* tree, const QModelIndex& node, size_t treeNodes,
                 IWorkFeedback& feedback) {
  const bool wait = ShowsWaitPanel(TWorkKind::Unfold, treeNodes);
  if (wait) {
    feedback.ShowWaitPanel();
    feedback.ProcessEvents();
  }
  ExpandSubtree(tree, node);
  // Laid out and painted here: left to the event loop, the layout would run
  // after the idle handler took the panel away.
  if (wait) LayOutNow(tree);
}

void ExpandSubtree(QTreeView* tree, const QModelIndex& node) {
  // Qt's own recursive expansion also marks every leaf as expanded, and each
  // mark is a persistent index: on a path of a million points with three
  // lines each, four million of them. Here the view is first told to lay
  // itself out anew (depth 0 expands the node alone), so that each expand
  // below only notes the node until then; only nodes with children are
  // visited for it.
  tree->expandRecursively(node, 0);
  const QAbstractItemModel* model = tree->model();
  std::vector<QModelIndex> open{node};
  while (!open.empty()) {
    const QModelIndex parent = open.back();
    open.pop_back();
    for (int row = 0, rows = model->rowCount(parent); row < rows; ++row) {
      const QModelIndex child = model->index(row, 0, parent);
      // The lines of a record: they and the rest of the row's siblings are
      // leaves, three or four of them under each point of a path.
      if (model->flags(child) & Qt::ItemNeverHasChildren) break;
      if (!model->hasChildren(child)) continue;
      tree->expand(child);
      open.push_back(child);
    }
  }
}

void CollapseBelow(QTreeView* tree, const QModelIndex& node) {
  // Each collapse of a hidden node would otherwise look for it through every
  // row shown.
  TLayoutAccess::Schedule(tree);
  std::vector<QModelIndex> open{node};
  tree->collapse(node);
  const QAbstractItemModel* model = tree->model();
  while (!open.empty()) {
    const QModelIndex parent = open.back();
    open.pop_back();
    for (int row = 0, rows = model->rowCount(parent); row < rows; ++row) {
      const QModelIndex child = model->index(row, 0, parent);
      if (tree->isExpanded(child)) {
        tree->collapse(child);
        open.push_back(child);
      }
    }
  }
}

size_t RowsShownByExpanding(const QTreeView* tree, const QModelIndex& node, size_t limit) {
  const QAbstractItemModel* model = tree->model();
  size_t rows = 0;
  std::vector<QModelIndex> open{node};
  while (!open.empty()) {
    const QModelIndex parent = open.back();
    open.pop_back();
    const int count = model->rowCount(parent);
    rows += static_cast<size_t>(count);
    if (rows > limit) return limit + 1;
    for (int row = 0; row < count; ++row) {
      const QModelIndex child = model->index(row, 0, parent);
      if (tree->isExpanded(child)) open.push_back(child);
    }
  }
  return rows;
}

bool ExpandNode(QTreeView* tree, const QModelIndex& node, IWorkFeedback& feedback) {
  if (!node.isValid() || tree->isExpanded(node) || !tree->model()->hasChildren(node)) return false;
  if (RowsShownByExpanding(tree, node, kRowsForOneLayout) <= kRowsForOneLayout) {
    tree->expand(node);
    return true;
  }
  feedback.ShowWaitPanel();
  feedback.ProcessEvents();
  tree->expandRecursively(node, 0);  // one layout of the whole view
  LayOutNow(tree);
  return true;
}

bool TakeBigExpansion(QTreeView* tree, const QObject* watched, const QEvent* event,
                      IWorkFeedback& feedback) {
  QModelIndex node;
  if (watched == tree && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<const QKeyEvent*>(event);
    const bool plus = key->key() == Qt::Key_Plus;
    const bool right = key->key() == Qt::Key_Right && key->modifiers() == Qt::NoModifier &&
                       tree->layoutDirection() == Qt::LeftToRight;
    if (!plus && !right) return false;
    node = tree->currentIndex();
  } else if (watched == tree->viewport() && (event->type() == QEvent::MouseButtonPress ||
                                             event->type() == QEvent::MouseButtonDblClick)) {
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    const QPoint pos = mouse->position().toPoint();
    node = tree->indexAt(pos);
    if (!node.isValid()) return false;
    const QRect item = tree->visualRect(node);
    const bool onBranch = pos.x() < item.left() && pos.x() >= item.left() - tree->indentation();
    if (event->type() == QEvent::MouseButtonPress && !onBranch) return false;
    if (event->type() == QEvent::MouseButtonDblClick && (onBranch || !tree->expandsOnDoubleClick()))
      return false;
  } else {
    return false;
  }
  if (!node.isValid() || tree->isExpanded(node) || !tree->model()->hasChildren(node)) return false;
  if (RowsShownByExpanding(tree, node, kRowsForOneLayout) <= kRowsForOneLayout) return false;
  return ExpandNode(tree, node, feedback);
}

}  // namespace marovel
