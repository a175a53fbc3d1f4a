// Opening and closing a whole branch of one of the window's trees.
//
// QTreeView lays out an expansion row by row into its list of visible rows:
// opening a node whose children are already open inserts each child's rows
// into the middle of that list, one insertion per child, which on a track of
// a million open points takes minutes. Big changes are therefore made while
// the view waits for one layout of the whole tree, which is linear in the
// rows shown.
#pragma once

#include <cstddef>

class QEvent;
class QModelIndex;
class QObject;
class QTreeView;

namespace marovel {

class IWorkFeedback;

// Expands the node and everything below it, with the wait panel first when
// the tree holds more than 1000 nodes; the rows are laid out and painted
// before it returns, so the panel stays until the tree shows them.
void ExpandBelow(QTreeView* tree, const QModelIndex& node, size_t treeNodes,
                 IWorkFeedback& feedback);

// Expands the node and every node below it that has children, in one
// layout of the view. Rows flagged Qt::ItemNeverHasChildren must come after
// their siblings that may have children: the walk stops at the first.
void ExpandSubtree(QTreeView* tree, const QModelIndex& node);

// Collapses the node, then every expanded node below it; only expanded nodes
// are visited, and the view is laid out once.
void CollapseBelow(QTreeView* tree, const QModelIndex& node);

// How many rows expanding the node would show, counted down through its
// children that are open already, up to limit (more answer limit + 1).
size_t RowsShownByExpanding(const QTreeView* tree, const QModelIndex& node, size_t limit);

// Above this many rows an expansion is laid out as a whole and shows the
// wait panel.
inline constexpr size_t kRowsForOneLayout = 10000;

// Expands the node alone (the "+" and Right keys, a click on its branch
// sign, a double click): in one layout of the view behind the wait panel
// when that shows more than kRowsForOneLayout rows, else as the view does.
// False when there is nothing to expand.
bool ExpandNode(QTreeView* tree, const QModelIndex& node, IWorkFeedback& feedback);

// Takes the key presses and mouse presses of the tree (watched is the tree or
// its viewport) that expand a node, "+", Right, a press on the branch sign
// and a double click, when expanding it needs one layout of the whole view:
// true when the event was taken (the node expanded by ExpandNode).
bool TakeBigExpansion(QTreeView* tree, const QObject* watched, const QEvent* event,
                      IWorkFeedback& feedback);

// The view's pending layout done now, and its rows painted.
void LayOutNow(QTreeView* tree);

}  // namespace marovel
