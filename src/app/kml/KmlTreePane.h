// The KML tree pane: the workspace's KML tree with its comment area below,
// the options button at its top-right corner and the tree's menu. Which node
// the item commands work on is TreeSelected; the adding entries of the menu
// are handed on through AddingChosen, as the GPX lists do the adding. A load
// (TLoadCommand) clears the pane and then shows the tree it read.
#pragma once

#include <QObject>
#include <QPersistentModelIndex>
#include <QString>
#include <memory>

#include "gpx/TreeActions.h"
#include "kml/KmlTree.h"

class QAction;
class QFrame;
class QMenu;
class QPlainTextEdit;
class QSplitter;
class QSplitterHandle;
class QToolButton;
class QTreeView;
class QWidget;

namespace marovel {

class IPaneHost;
class TKmlTreeModel;
class TWorkspace;

class TKmlTreePane : public QObject {
  Q_OBJECT
 public:
  // The tree and its comment area are built in a splitter on panel, the
  // options button over panel's top-right corner (PlaceUtilPanel); the menu
  // belongs to panel's window. The tree shown is the workspace's.
  TKmlTreePane(QWidget* panel, IPaneHost& host, TWorkspace& workspace);

  QSplitter* TreeSplitter = nullptr;
  QTreeView* KmlTreeView = nullptr;
  QSplitterHandle* Splitter1 = nullptr;  // the handle between tree and comment area
  QPlainTextEdit* CmtMemo = nullptr;
  QFrame* UtilPanel = nullptr;
  QToolButton* KmlOptionsBt = nullptr;
  // The KML tree shown in KmlTreeView.
  TKmlTreeModel* KmlModel = nullptr;

  // Context menu of the tree and of KmlOptionsBt, with its entries.
  QMenu* KmlTreePopup = nullptr;
  QAction* UtilsExpand = nullptr;
  QAction* UtilsContract = nullptr;
  QAction* UtilsCount = nullptr;
  QAction* UtilsAddWayBt = nullptr;
  QAction* UtilsAddAllWayBt = nullptr;
  QAction* UtilsAddAllWayAsRteBt = nullptr;
  QAction* UtilsAddAllWayAsTrkBt = nullptr;
  QAction* UtilsAddFolAsRteBt = nullptr;
  QAction* UtilsAddFolAsTrkBt = nullptr;
  QAction* UtilsAddAllWayOnFolBt = nullptr;
  QAction* UtilsAddTrkBt = nullptr;
  QAction* UtilsAddTrkAsRteBt = nullptr;
  QAction* UtilsAddAllWayOnTrkBt = nullptr;
  QAction* UtilsAddSegAsRteBt = nullptr;
  QAction* UtilsAddSegAsTrkBt = nullptr;
  QAction* UtilsAddAllWayOnSegBt = nullptr;
  QAction* UtilsAddEverythingBt = nullptr;  // the whole document or top-level folder

  // The KML tree node currently selected, or an invalid index for none.
  QPersistentModelIndex TreeSelected;

  // The options button's panel at the top-right corner of the tree, in the
  // coordinates of the panel the pane was built on.
  void PlaceUtilPanel(int panelWidth, int top);

  // A press selects the node under the mouse, or none beside the items; a
  // new selection shows the item's information in CmtMemo; the first
  // top-level node never collapses; KmlOptionsBt opens the menu.
  void KmlTreeMouseDown(const QPoint& pos);
  void KmlTreeViewChange(const QModelIndex& node);
  void KmlTreeViewCollapsing(const QModelIndex& node);
  void KmlOptionsBtClick();
  // Which entries of the menu show for the selected node, and what
  // "Expand items", "Contract items" and "Count waypoints" do; the adding
  // entries go out through AddingChosen.
  void KmlTreePopupPopup();
  void RunTreeMenuAction(const TTreeActionInfo& info);

  // The comment area is either in the placeholder state ("Additional
  // information..." in grey, tag 0) or shows item information in black
  // (tag 1). The tag is kept as the "tag" property of CmtMemo.
  void SetCmtPlaceholder();
  void SetCmtText(const QString& text);
  int CmtTag() const;
  // Back to the placeholder when the comment area shows an item's
  // information.
  void ClearCmtText();

  // Lets go of the tree and releases its records.
  void ReleaseKmlTree();
  // Nothing selected, the comment area back to its placeholder.
  void ClearSelection();
  // Before a load: the tree released, nothing selected, no options button.
  void ClearTree();
  // After a load: shows the tree read; when it was read whole, its first
  // node opened and the options button shown.
  void ShowTree(std::unique_ptr<TKmlTree> tree, bool readWhole);
  // The menu's commands on or off while other work runs.
  void SetMenuEnabled(bool enabled);

 signals:
  // An adding entry of the menu was chosen for the node.
  void AddingChosen(const TTreeActionInfo& info, TKmlNodeRef node);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  IPaneHost& Host_;
};

}  // namespace marovel
