#include "widgets/TreeExpand.h"

#include <QTreeView>
#include <vector>

#include "common/WorkFeedback.h"

namespace marovel {

void ExpandBelow(QTreeView* tree, const QModelIndex& node, size_t treeNodes,
                 IWorkFeedback& feedback) {
  if (ShowsWaitPanel(TWorkKind::Unfold, treeNodes)) {
    feedback.ShowWaitPanel();
    feedback.ProcessEvents();
  }
  ExpandSubtree(tree, node);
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
      if (!model->hasChildren(child)) continue;
      tree->expand(child);
      open.push_back(child);
    }
  }
}

void CollapseBelow(QTreeView* tree, const QModelIndex& node) {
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

}  // namespace marovel
