// The main window: the KML tree on the left with its button bar and comment
// area, the three GPX lists and the item editor on the right, the help panel
// and the "Please wait..." panel. The window itself only decides its own
// start-up, idle, help and shut-down behaviour; the commands of its controls
// live with the features they belong to.
#pragma once

#include <QMainWindow>
#include <QPersistentModelIndex>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <random>

#include "gpx/ConvertCommands.h"
#include "gpx/GpxItems.h"
#include "gpx/TreeActions.h"
#include "links/LinkSystem.h"

class QAction;
class QDropEvent;
class QFileDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QSplitterHandle;
class QTabWidget;
class QThread;
class QToolButton;
class QTreeView;

namespace marovel {

// The property of OpenVistaDialog that holds the file last opened or dropped.
inline constexpr const char* kOpenFileNameProperty = "fileName";

class ITaskMessages;
class IWorkFeedback;
class TDialogMessages;
class TGpxListModel;
class TGpxListsObserver;
class TKmlTreeModel;
class TWindowFeedback;

class TMainForm : public QMainWindow {
  Q_OBJECT
 public:
  explicit TMainForm(QWidget* parent = nullptr);
  ~TMainForm() override;

  // The named components. The window owns them; they live as long as it does.
  QFrame* BackPanel = nullptr;
  QFrame* TopPanel = nullptr;
  QPushButton* OpenBt = nullptr;
  QPushButton* GeOptionsBt = nullptr;
  QPushButton* SaveBt = nullptr;
  QToolButton* AboutBt = nullptr;
  QTreeView* KmlTreeView = nullptr;
  QSplitterHandle* Splitter1 = nullptr;  // the handle between tree and comment area
  QPlainTextEdit* CmtMemo = nullptr;
  QFrame* HelpPanel = nullptr;
  QLabel* HelpImage = nullptr;
  QLabel* HelpLabel = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* VideoLabel = nullptr;
  QLabel* WaitPanel = nullptr;
  QFrame* UtilPanel = nullptr;
  QToolButton* KmlOptionsBt = nullptr;
  QFrame* RightPanel = nullptr;
  QTabWidget* PageControl = nullptr;
  QWidget* WaypointsTab = nullptr;
  QWidget* RoutesTab = nullptr;
  QWidget* TracksTab = nullptr;
  QTreeView* WaypointsTree = nullptr;
  QTreeView* RoutesTree = nullptr;
  QTreeView* TracksTree = nullptr;
  QFrame* ItemsPanel = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label5 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLineEdit* NameEdit = nullptr;
  QLineEdit* TimeEdit = nullptr;
  QLineEdit* DescEdit = nullptr;
  QLineEdit* CmtEdit = nullptr;
  QToolButton* TimeNowBt = nullptr;
  QToolButton* ClearTimeBt = nullptr;
  QToolButton* ClearDescBt = nullptr;
  QToolButton* ClearCmtBt = nullptr;
  QPushButton* ApplyItemBt = nullptr;
  QPushButton* DelItemBt = nullptr;
  QPushButton* DelAllItemsBt = nullptr;

  // The open-file dialog; it keeps the last file name from one use to the next
  // (as its kOpenFileNameProperty: the dialog's own selection follows the
  // folder it shows, which it reads in the background).
  QFileDialog* OpenVistaDialog = nullptr;
  // The KML tree shown in KmlTreeView.
  TKmlTreeModel* KmlModel = nullptr;

  // The three GPX lists (what a save writes) and their models in
  // WaypointsTree, RoutesTree and TracksTree.
  TGpxLists GpxLists;
  TGpxListModel* WaypointsModel = nullptr;
  TGpxListModel* RoutesModel = nullptr;
  TGpxListModel* TracksModel = nullptr;
  // The tree of a list, and the list of the active tab.
  QTreeView* GpxTree(TGpxListKind list) const;
  TGpxListKind ActiveList() const;

  // Tab captions with their counts, SaveBt enabled exactly when a list has an
  // item, then PageControlChange.
  void RefreshListCounts();
  // Resets the item editor for the active list.
  void PageControlChange();

  // The KML tree: a press selects the node under the mouse, or none beside
  // the items; a new selection shows the item's information in CmtMemo; the
  // first top-level node never collapses; KmlOptionsBt opens the menu.
  void KmlTreeMouseDown(const QPoint& pos);
  void KmlTreeViewChange(const QModelIndex& node);
  void KmlTreeViewCollapsing(const QModelIndex& node);
  void KmlOptionsBtClick();

  // The tree's menu: which entries show for the selected node, and what the
  // adding entries and "Count waypoints" do.
  void KmlTreePopupPopup();
  void RunTreeMenuAction(const TTreeActionInfo& info);
  // After a conversion: the tab of the filled list active, its new items in
  // view, the counts refreshed.
  void FinishConversion(TFinishedOn list);
  // Drags over the GPX lists, and drops on them, from the source of the
  // drag: whether the lists take it, and what a drop does.
  bool GpxTreetDragOver(const QObject* source);
  void GpxTreeDragDrop(const QObject* source);
  // The item editor under the lists.
  void GpxTreeChange(const QModelIndex& node);
  void EditKeyDown();
  void TimeNowBtClick();
  void ClearTimeBtClick();
  void ClearDescBtClick();
  void ClearCmtBtClick();
  void ApplyItemBtClick();
  void DelItemBtClick();
  void DelAllItemsBtClick();

  // A press beside the items of a GPX list clears its selection.
  void GpxTreeMouseDown(QTreeView* tree, const QPoint& pos);

  // Context menu of the KML tree and of KmlOptionsBt, with its entries.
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
  // Context menu of GeOptionsBt.
  QMenu* GeOptionsPopup = nullptr;
  QAction* OpenGeBt = nullptr;
  QAction* LoadMyPlacesBt = nullptr;

  // The KML tree node currently selected, or an invalid index for none.
  QPersistentModelIndex TreeSelected;

  // The system temporary folder with a trailing '/', fetched at creation.
  const QString& TempFolder() const { return FTempFolder; }

  // Messages and busy feedback of the core, shown on this window.
  virtual ITaskMessages& Messages();
  IWorkFeedback& Feedback();

  // The comment area is either in the placeholder state ("Additional
  // information..." in grey, tag 0) or shows item information in black
  // (tag 1). The tag is kept as the "tag" property of CmtMemo.
  void SetCmtPlaceholder();
  void SetCmtText(const QString& text);
  int CmtTag() const;

  // F1 shows the help panel again when it is hidden; other keys change nothing.
  void FormKeyDown(int key);

  // Files dropped anywhere on the window, in the order they were dropped:
  // the first one is loaded.
  virtual void WMDropFiles(const QStringList& paths);

  // Opens a KML or KMZ file into the KML tree; an empty path asks the user.
  void LoadKmlFile(QString path);

  // Google Earth and the web: the "+" button shows GeOptionsPopup; its
  // entries start Google Earth and load its My Places file; OpenUrl opens an
  // address with the user's browser (true when it was started); the help
  // panel's video link and the About box use it.
  void GeOptionsBtClick();
  void OpenGeBtClick();
  void LoadMyPlacesBtClick();
  bool OpenUrl(const QString& address);
  void VideoLabelClick();
  void AboutBtClick();
  // What those commands ask of the system: the desktop's associations.
  virtual ILinkSystem& LinkSystem();

 public slots:
  void LoadBtClick();
  void HelpClick();
  // Asks for a file name and writes the three lists as one GPX file.
  void SaveBtClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateComponents();
  void CreateLeftSide();
  void CreateOverlays();
  void CreateRightSide();
  void CreateEditor();
  void CreatePopups();
  void CreateGpxLists();
  void CreateKmlTreeBehaviour();
  void CreateItemEditor();
  void CreateLinks();
  bool HandleGpxListEvent(QObject* watched, QEvent* event);
  // Expands the node and everything below it in one of the trees, with the
  // wait panel first when the tree holds more than 1000 nodes.
  void ExpandBelow(QTreeView* tree, const QModelIndex& node, size_t treeNodes);
  // "*" in a tree: everything below its current node, as "Expand items"
  // does. False when `watched` is no tree or has no current node.
  bool ExpandBelowCurrent(QObject* watched);
  // Runs a command of the core: a conversion error or running out of memory
  // is shown as a message; answers the command's result, or Nothing.
  TFinishedOn RunConversion(const std::function<TFinishedOn(TConvertContext&)>& command);
  void PlaceOverlays();
  void FormCreate();
  void FormShow();
  void FormCloseQuery(bool& canClose);
  void FormClose();
  void ApplicationIdle();
  void StopWorker();
  bool HandleDrag(QEvent* event);
  bool HandleLabelClick(QObject* watched, QEvent* event);
  // Release the records hung on the KML tree nodes and on the three GPX
  // lists before the window goes away. Empty until those models exist.
  void ReleaseKmlTree();
  void FreeGpxItems();

  bool FInitialized = false;
  bool WorkWorking = false;
  QThread* WorkTh = nullptr;
  QString FTempFolder;
  std::mt19937 FRandom;  // temporary file names
  std::unique_ptr<TDialogMessages> FMessages;
  std::unique_ptr<TWindowFeedback> FFeedback;
  std::unique_ptr<TGpxListsObserver> FGpxObserver;
  std::unique_ptr<ILinkSystem> FLinkSystem;
};

}  // namespace marovel
