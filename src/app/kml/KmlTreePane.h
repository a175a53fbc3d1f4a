// The KML tree pane: the tree of the opened file with its comment area
// below, the options button at its top-right corner, the tree's menu, and the
// load command that fills it. Which node the item commands work on is
// TreeSelected; the adding entries of the menu are handed on through
// AddingChosen, as the GPX lists do the adding.
#pragma once

#include <QObject>
#include <QPersistentModelIndex>
#include <QString>
#include <random>

#include "gpx/TreeActions.h"
#include "kml/KmlTree.h"

class QAction;
class QFileDialog;
class QFrame;
class QMenu;
class QPlainTextEdit;
class QSplitter;
class QSplitterHandle;
class QToolButton;
class QTreeView;
class QWidget;

namespace marovel {

// The property of OpenVistaDialog that holds the file last opened or dropped.
inline constexpr const char* kOpenFileNameProperty = "fileName";

class IPaneHost;
class TKmlTreeModel;

class TKmlTreePane : public QObject {
  Q_OBJECT
 public:
  // The tree and its comment area are built in a splitter on panel, the
  // options button over panel's top-right corner (PlaceUtilPanel); the menu
  // and the open dialog belong to panel's window. A load makes its temporary
  // files in tempFolder, named with random.
  TKmlTreePane(QWidget* panel, IPaneHost& host, const QString& tempFolder, std::mt19937& random);

  QSplitter* TreeSplitter = nullptr;
  QTreeView* KmlTreeView = nullptr;
  QSplitterHandle* Splitter1 = nullptr;  // the handle between tree and comment area
  QPlainTextEdit* CmtMemo = nullptr;
  QFrame* UtilPanel = nullptr;
  QToolButton* KmlOptionsBt = nullptr;
  // The KML tree shown in KmlTreeView.
  TKmlTreeModel* KmlModel = nullptr;
  // The open-file dialog, made at its first use; it keeps the last file
  // name from one use to the next (as its kOpenFileNameProperty: the
  // dialog's own selection follows the folder it shows, which it reads in
  // the background).
  QFileDialog* OpenVistaDialog = nullptr;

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

  // Opens a KML or KMZ file into the tree; an empty path asks the user.
  void LoadKmlFile(QString path);
  // The open dialog shows the file and keeps its name as the one last opened.
  void RememberOpenedFile(const QString& path);
  // The file name that the open dialog holds: the file last opened or
  // dropped; empty before the first one.
  QString OpenedFileName() const;
  // Lets go of the tree and releases its records.
  void ReleaseKmlTree();

 public slots:
  void LoadBtClick();

 signals:
  // A load begins (the window comes to the front and its help goes).
  void LoadStarting();
  // An adding entry of the menu was chosen for the node.
  void AddingChosen(const TTreeActionInfo& info, TKmlNodeRef node);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QFileDialog* OpenDialog();

  QWidget* FPanel;
  IPaneHost& FHost;
  const QString& FTempFolder;
  std::mt19937& FRandom;
};

}  // namespace marovel
