// Opening and closing a whole branch of one of the window's trees.
#pragma once

#include <cstddef>

class QModelIndex;
class QTreeView;

namespace marovel {

class IWorkFeedback;

// Expands the node and everything below it, with the wait panel first when
// the tree holds more than 1000 nodes.
void ExpandBelow(QTreeView* tree, const QModelIndex& node, size_t treeNodes,
                 IWorkFeedback& feedback);

// Expands the node and every node below it that has children, in one
// layout of the view.
void ExpandSubtree(QTreeView* tree, const QModelIndex& node);

// Collapses the node, then every expanded node below it (by then hidden, so
// each costs the view little); only expanded nodes are visited.
void CollapseBelow(QTreeView* tree, const QModelIndex& node);

}  // namespace marovel
