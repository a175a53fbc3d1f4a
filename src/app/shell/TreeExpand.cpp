/*
 * Opens or closes a branch of the tree view, showing the wait panel before a big expansion blocks
 * the window.
 */
#include "shell/TreeExpand.h"

#include <QTreeView>
#include <vector>

#include "common/WorkFeedback.h"

namespace marovel {

void ExpandBelow(QTreeView* tree, const QModelIndex& node, size_t treeNodes,
                 IWorkFeedback& feedback) {
  if (treeNodes > 1000) {
    feedback.ShowWaitPanel();
    feedback.ProcessEvents();
  }
  tree->expandRecursively(node);
}

void CollapseBelow(QTreeView* tree, const QModelIndex& node) {
  std::vector<QModelIndex> open{node};
  // Closed first, so the nodes below are out of sight while they close.
  tree->collapse(node);
  const QAbstractItemModel* model = tree->model();
  while (!open.empty()) {
    const QModelIndex parent = open.back();
    open.pop_back();
    for (int row = 0, rows = model->rowCount(parent); row < rows; ++row) {
      const QModelIndex child = model->index(row, 0, parent);
      // Collapsed children are not followed, so the cost depends on the open nodes and their rows.
      if (tree->isExpanded(child)) {
        tree->collapse(child);
        open.push_back(child);
      }
    }
  }
}

}  // namespace marovel
