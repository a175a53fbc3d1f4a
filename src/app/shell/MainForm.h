// The main window: the KML tree pane on the left under the button bar, the
// GPX lists pane and the item editor on the right, the help panel and the
// "Please wait..." panel. The window holds the workspace that the panes show
// and change; the panes own their widgets and handlers and are wired here by
// their signals. The window itself decides its own start-up, idle, help, file
// drop and shut-down behaviour, and the commands of its button bar: Google
// Earth, the web and the About box.
#pragma once

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <memory>

#include "links/LinkSystem.h"
#include "shell/DocumentState.h"
#include "widgets/PaneHost.h"

class QFrame;
class QLabel;
class QMenu;
class QAction;
class QPushButton;
class QSplitter;
class QThread;
class QToolButton;

namespace marovel {

class ITaskMessages;
class IWorkFeedback;
class TDialogMessages;
class TGpxListsPane;
class THelpPanel;
class TItemEditor;
class TKmlTreePane;
class TLoadCommand;
class TNoticePresenter;
class TPreviewPane;
class TPreviewSource;
class TSaveCommand;
class TWindowFeedback;
class TWorkspace;

class TMainForm : public QMainWindow, public IPaneHost {
  Q_OBJECT
 public:
  explicit TMainForm(QWidget* parent = nullptr);
  ~TMainForm() override;

  // The window's own components. The window owns them; they live as long
  // as it does.
  QFrame* BackPanel = nullptr;
  QFrame* TopPanel = nullptr;
  QPushButton* OpenBt = nullptr;
  QPushButton* GeOptionsBt = nullptr;
  QPushButton* SaveBt = nullptr;
  QToolButton* AboutBt = nullptr;
  QLabel* WaitPanel = nullptr;
  // The Cancel button on WaitPanel, shown while a big load tells its
  // progress.
  QPushButton* WaitCancelBt = nullptr;
  QFrame* RightPanel = nullptr;
  // Context menu of GeOptionsBt.
  QMenu* GeOptionsPopup = nullptr;
  QAction* OpenGeBt = nullptr;
  QAction* LoadMyPlacesBt = nullptr;

  // The panes and the commands of the button bar.
  TKmlTreePane* KmlTreePane = nullptr;
  TGpxListsPane* GpxListsPane = nullptr;
  TItemEditor* ItemEditor = nullptr;
  TLoadCommand* LoadCommand = nullptr;
  TSaveCommand* SaveCommand = nullptr;
  THelpPanel* HelpPanel = nullptr;

  // The preview under the GPX lists (RightSplitter), shown and hidden by the
  // "Preview" command (F3, and PreviewBt beside AboutBt where the button bar
  // has room for it).
  QSplitter* RightSplitter = nullptr;
  TPreviewPane* PreviewPane = nullptr;
  QAction* PreviewAction = nullptr;
  QToolButton* PreviewBt = nullptr;
  TPreviewSource* PreviewSource = nullptr;

  // What the user works on: the KML tree, the GPX lists, the load settings.
  TWorkspace& Workspace() { return *Workspace_; }
  // The temporary folder of the loads, with a trailing '/'.
  QString TempFolder() const;

  // Messages and busy feedback of the core, shown on this window.
  ITaskMessages& Messages() override;
  IWorkFeedback& Feedback() override;

  // F1 shows the help panel again when it is hidden, Escape hides it; other
  // keys change nothing.
  void FormKeyDown(int key);

  // Whether the lists hold items added, changed or deleted since the last
  // save (never saved: any item); closing then asks to save them.
  bool HasUnsavedItems() const;
  // Set by the program's start: the closed window ends the process rather
  // than releasing a tree and lists of millions of nodes one by one. The
  // settings are written and no temporary file is left by then.
  bool EndProcessOnClose = false;

  // Files dropped anywhere on the window, in the order they were dropped:
  // the first one is loaded.
  virtual void WMDropFiles(const QStringList& paths);

  // Google Earth and the web: the "+" button shows GeOptionsPopup; its
  // entries start Google Earth and load its My Places file; OpenUrl opens an
  // address with the user's browser (true when it was started); the help
  // panel's video link and the About box use it.
  void GeOptionsBtClick();
  void OpenGeBtClick();
  void LoadMyPlacesBtClick();
  bool OpenUrl(const QString& address);
  void AboutBtClick();
  // What those commands ask of the system: the desktop's associations.
  virtual ILinkSystem& LinkSystem();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateComponents();
  void CreateTopPanel();
  void CreateOverlays();
  void CreatePreview();
  void ConnectPanes();
  void CreateLinks();
  void PlaceOverlays();
  void PlaceOnScreen();
  void OrderTabs();
  void FormCreate();
  void FormShow();
  void FormCloseQuery(bool& canClose);
  void FormClose();
  void ApplicationIdle();
  void StartWorker();
  void StopWorker();
  bool HandleDrag(QEvent* event);
  void ConnectDocument();
  void UpdateTitle();
  // Asks whether to save the unsaved items; false when the window must stay.
  bool AskToSaveBeforeClosing();

  bool Initialized_ = false;
  // The file the title names, and whether the lists hold unsaved work.
  TDocumentState Document_;
  // A close was asked for while long work ran: it comes when the work ends.
  bool CloseWhenDone_ = false;
  // A file is being loaded (from its name being known to the end of the
  // load): drops are ignored, Save left as it was.
  bool Loading_ = false;
  // A save runs, from the click on Save to its end: Save stays off.
  bool Saving_ = false;
  // The window's actions on or off (TWindowFeedback::SetActionsEnabled).
  void SetActions(bool enabled);
  // The background worker of the online notices, while it runs, and what
  // shows the notice it brings.
  bool WorkWorking = false;
  QThread* WorkTh = nullptr;
  TNoticePresenter* NoticePresenter_ = nullptr;
  std::unique_ptr<TDialogMessages> Messages_;
  std::unique_ptr<TWindowFeedback> Feedback_;
  // What the workspace reports goes to Messages() and Feedback() as they are
  // when it reports.
  class THostReports;
  std::unique_ptr<THostReports> Reports_;
  std::unique_ptr<TWorkspace> Workspace_;
  std::unique_ptr<ILinkSystem> LinkSystem_;
};

}  // namespace marovel
