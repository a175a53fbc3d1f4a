#include "shell/MainForm.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDropEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QThread>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>
#include <optional>
#include <string>

#include "gpx/GpxListModel.h"
#include "gpx/GpxListsPane.h"
#include "gpx/ItemEditor.h"
#include "gpx/SaveCommand.h"
#include "kml/KmlTreePane.h"
#include "kml/LoadCommand.h"
#include "links/LinkCommands.h"
#include "links/SystemLinks.h"
#include "preview/PreviewPane.h"
#include "preview/PreviewSource.h"
#include "shell/AboutForm.h"
#if MAROVEL_ONLINE_NOTICES
#include "notices/NoticePresenter.h"
#include "notices/NoticeStore.h"
#include "notices/NoticeWorker.h"
#endif
#include "platform/FilePaths.h"
#include "platform/NativeWindow.h"
#include "shell/Accessibility.h"
#include "shell/HelpPanel.h"
#include "shell/ScreenFit.h"
#include "shell/WindowFeedback.h"
#include "widgets/FormStyle.h"
#include "widgets/Images.h"
#include "widgets/MessageDialogs.h"
#include "workspace/Workspace.h"

namespace marovel {
namespace {

constexpr int TipDuration = 10000;  // ms
constexpr int DesignWidth = 640;
constexpr int DesignHeight = 420;
constexpr int RightWidth = 350;
constexpr int TopHeight = 40;

// Leading and trailing blanks and control characters removed.
QString TrimControls(const QString& text) {
  qsizetype begin = 0, end = text.size();
  while (begin < end && text[begin].unicode() <= ' ') ++begin;
  while (end > begin && text[end - 1].unicode() <= ' ') --end;
  return text.mid(begin, end - begin);
}

}  // namespace

class TMainForm::THostReports final : public ITaskMessages, public IWorkFeedback {
 public:
  explicit THostReports(TMainForm& host) : Host_(host) {}
  int ShowTaskMessage(const std::string& caption, const std::string& instruction,
                      const std::string& content, int icon, int buttons) override {
    // A load cancelled by closing the window ends without a word: the
    // window goes.
    if (Host_.CloseWhenDone_ && instruction == kLoadingCancelled) return ResultOk;
    return Host_.Messages().ShowTaskMessage(caption, instruction, content, icon, buttons);
  }
  bool ShowProgress(uint64_t done, uint64_t total) override {
    return Host_.Feedback().ShowProgress(done, total);
  }
  void SetBusyCursor(bool busy) override { Host_.Feedback().SetBusyCursor(busy); }
  void ShowWaitPanel() override { Host_.Feedback().ShowWaitPanel(); }
  void ProcessEvents() override { Host_.Feedback().ProcessEvents(); }
  void SetActionsEnabled(bool enabled) override { Host_.Feedback().SetActionsEnabled(enabled); }

 private:
  static constexpr const char* kLoadingCancelled = "Loading cancelled.";
  TMainForm& Host_;
};

TMainForm::TMainForm(QWidget* parent)
    : QMainWindow(parent),
      Reports_(std::make_unique<THostReports>(*this)),
      Workspace_(std::make_unique<TWorkspace>(*Reports_, *Reports_)) {
  InstallAccessibleApplication();
  CreateComponents();
  Messages_ = std::make_unique<TDialogMessages>(this);
  Feedback_ = std::make_unique<TWindowFeedback>(WaitPanel, WaitCancelBt,
                                                [this](bool enabled) { SetActions(enabled); });
  ConnectPanes();
  ConnectDocument();
  PlaceOnScreen();
  CreateLinks();
  FormCreate();
}

TMainForm::~TMainForm() {
  if (qApp != nullptr) qApp->removeEventFilter(this);
  StopWorker();
  // The views and the panes with their models show the workspace: they go
  // before it does.
  delete takeCentralWidget();
  delete GpxListsPane;
  delete KmlTreePane;
}

// While long work runs, nothing may start other work on the same data:
// Open, Save and the tree's menu wait. Save comes back only with something
// to save. A load leaves Save as it was (the lists are not the load's), and
// keeps Open and the menu off until it ends, whatever runs meanwhile; a save
// started during a load still keeps Save off until it ends.
void TMainForm::SetActions(bool enabled) {
  OpenBt->setEnabled(enabled && !Loading_);
  if (!Loading_ || Saving_)
    SaveBt->setEnabled(enabled && !Saving_ && Workspace_->Lists.NodeCount() > 0);
  KmlTreePane->SetMenuEnabled(enabled && !Loading_);
  if (enabled && !Loading_ && CloseWhenDone_) {
    CloseWhenDone_ = false;
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
  }
}

ITaskMessages& TMainForm::Messages() {
  return *Messages_;
}

IWorkFeedback& TMainForm::Feedback() {
  return *Feedback_;
}

QString TMainForm::TempFolder() const {
  return QtPath(Workspace_->LoadSettings.TempFolder);
}

void TMainForm::CreateComponents() {
  setObjectName("MainForm");
  setWindowTitle("Marovel");
  setFont(DesignFont(QStringLiteral("MS Sans Serif"), 8));
  const TFormColors colors = FormColors();
  SetColors(this, QPalette::Window, colors.Form, QPalette::WindowText, colors.FormText);
  // Minimum outer size 648 x 450: the designed client area with the frame
  // of the system it was drawn on. Qt sizes the client area.
  setMinimumSize(DesignWidth, DesignHeight);
  resize(DesignWidth, DesignHeight);
  move(195, 119);

  auto* client = new QWidget(this);
  client->setObjectName("ClientArea");
  setCentralWidget(client);
  auto* row = new QHBoxLayout(client);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);

  // The left side: the button bar over the KML tree pane.
  BackPanel = MakePanel(client, "BackPanel");
  auto* left = new QVBoxLayout(BackPanel);
  left->setContentsMargins(0, 0, 0, 0);
  left->setSpacing(0);
  CreateTopPanel();
  KmlTreePane = new TKmlTreePane(BackPanel, *this, *Workspace_);
  left->addWidget(TopPanel);
  left->addWidget(KmlTreePane->TreeSplitter, 1);
  BackPanel->installEventFilter(this);

  // The right side: the GPX lists over the item editor, and the preview
  // under them.
  RightPanel = MakePanel(client, "RightPanel");
  RightPanel->setFixedWidth(RightWidth);
  auto* right = new QVBoxLayout(RightPanel);
  right->setContentsMargins(0, 0, 0, 0);
  right->setSpacing(0);
  GpxListsPane = new TGpxListsPane(RightPanel, *this, *Workspace_);
  ItemEditor = new TItemEditor(RightPanel, *this, *Workspace_);
  CreatePreview();
  right->addWidget(RightSplitter, 1);

  row->addWidget(BackPanel, 1);
  row->addWidget(RightPanel, 0);

  LoadCommand = new TLoadCommand(this, *this, *Workspace_, *KmlTreePane);
  SaveCommand = new TSaveCommand(this, Workspace_->Lists, *this,
                                 [this] { return LoadCommand->OpenedFileName(); });
  GeOptionsPopup = MakePopup(this, "GeOptionsPopup");
  GeOptionsPopup->setAccessibleName(QStringLiteral("more options"));
  OpenGeBt = AddEntry(GeOptionsPopup, "OpenGeBt", "Open Google Earth", NamedImage("googleearth"));
  LoadMyPlacesBt =
      AddEntry(GeOptionsPopup, "LoadMyPlacesBt", "Load My Places", NamedImage("myplaces"));
  ShowMenuAt(GeOptionsBt, GeOptionsPopup);
  CreateOverlays();
}

// The lists with the editor over the preview, in a splitter where the lists
// keep at least 120 pixels; the "Preview" command on F3 and on PreviewBt.
void TMainForm::CreatePreview() {
  RightSplitter = new QSplitter(Qt::Vertical, RightPanel);
  RightSplitter->setObjectName("RightSplitter");
  RightSplitter->setChildrenCollapsible(false);
  auto* lists = new QWidget(RightSplitter);
  lists->setObjectName("ListsPanel");
  auto* column = new QVBoxLayout(lists);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  GpxListsPane->PageControl->setMinimumHeight(120);
  column->addWidget(GpxListsPane->PageControl, 1);
  column->addWidget(ItemEditor, 0);
  PreviewPane = new TPreviewPane(RightSplitter);
  RightSplitter->addWidget(lists);
  RightSplitter->addWidget(PreviewPane);
  RightSplitter->setStretchFactor(0, 1);
  RightSplitter->setStretchFactor(1, 0);

  PreviewAction = new QAction(QStringLiteral("Preview"), this);
  PreviewAction->setObjectName("PreviewAction");
  PreviewAction->setShortcut(Qt::Key_F3);
  PreviewAction->setShortcutContext(Qt::WindowShortcut);
  PreviewAction->setIcon(NamedImage("preview"));
  PreviewAction->setToolTip(QStringLiteral("Preview (F3)"));
  addAction(PreviewAction);
  PreviewBt = MakeGlyphButton(TopPanel, "PreviewBt", "preview", PreviewAction->toolTip(),
                              QRect(232, 9, 23, 23), true);
  PreviewBt->setDefaultAction(PreviewAction);
  PreviewBt->setAccessibleName(QStringLiteral("Preview"));
  PreviewSource = new TPreviewSource(RightSplitter, PreviewPane, PreviewAction, KmlTreePane,
                                     GpxListsPane, *Workspace_);
}

void TMainForm::CreateTopPanel() {
  TopPanel = MakePanel(BackPanel, "TopPanel");
  TopPanel->setFixedHeight(TopHeight);
  OpenBt = MakeButton<QPushButton>(TopPanel, "OpenBt", "Open KMZ/KML", QRect(10, 8, 110, 25));
  OpenBt->setToolTip("Select and open KMZ or KML files...");
  GeOptionsBt = MakeButton<QPushButton>(TopPanel, "GeOptionsBt", "+", QRect(119, 8, 16, 25));
  GeOptionsBt->setToolTip("more options...");
  GeOptionsBt->setAccessibleName(GeOptionsBt->toolTip());
  SaveBt = MakeButton<QPushButton>(TopPanel, "SaveBt", "Save GPX file", QRect(141, 8, 110, 25));
  SaveBt->setEnabled(false);
  AboutBt = MakeGlyphButton(TopPanel, "AboutBt", "about", "About...", QRect(259, 9, 23, 23), true);
  TopPanel->installEventFilter(this);
}

void TMainForm::CreateOverlays() {
  HelpPanel = new THelpPanel(BackPanel);

  WaitPanel = MakeLabel(BackPanel, "WaitPanel", "Please wait...");
  WaitPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  WaitPanel->setAlignment(Qt::AlignCenter);
  WaitPanel->setAutoFillBackground(true);
  WaitPanel->resize(100, 25);
  SetColors(WaitPanel, QPalette::Window, FormColors().Wait, QPalette::WindowText,
            FormColors().WaitText);
  WaitPanel->hide();
  // Shown while a big load tells its progress; Escape does the same.
  WaitCancelBt = MakeButton<QPushButton>(WaitPanel, "WaitCancelBt", "Cancel", QRect(0, 0, 70, 25));
  WaitCancelBt->hide();

  PlaceOverlays();
  OrderTabs();
  HelpPanel->raise();
  KmlTreePane->UtilPanel->raise();
  WaitPanel->raise();
}

// Tab goes as the eye reads: the button bar; the help's video link, as the
// help lies over the tree; the tree with its options button at its corner;
// the comment area under it; the lists; the editor's fields, each followed by
// its small buttons, and the editor's three buttons.
void TMainForm::OrderTabs() {
  TItemEditor* e = ItemEditor;
  const QList<QWidget*> left = {AboutBt, HelpPanel->VideoLabel, KmlTreePane->KmlTreeView,
                                KmlTreePane->KmlOptionsBt, KmlTreePane->CmtMemo};
  const QList<QWidget*> editor = {e->NameEdit,    e->TimeEdit,    e->TimeNowBt,    e->ClearTimeBt,
                                  e->DescEdit,    e->ClearDescBt, e->CmtEdit,      e->ClearCmtBt,
                                  e->ApplyItemBt, e->DelItemBt,   e->DelAllItemsBt};
  for (const QList<QWidget*>& chain : {left, editor})
    for (qsizetype i = 1; i < chain.size(); ++i) setTabOrder(chain[i - 1], chain[i]);
}

// The panes tell each other what they did.
void TMainForm::ConnectPanes() {
  TKmlTreePane* kml = KmlTreePane;
  TGpxListsPane* lists = GpxListsPane;
  TItemEditor* editor = ItemEditor;
  connect(OpenBt, &QPushButton::clicked, LoadCommand, &TLoadCommand::LoadBtClick);
  connect(LoadCommand, &TLoadCommand::LoadStarting, HelpPanel, &QWidget::hide);
  connect(kml, &TKmlTreePane::AddingChosen, lists, &TGpxListsPane::AddFromTree);
  connect(lists, &TGpxListsPane::ListPressed, kml, &TKmlTreePane::ClearCmtText);
  connect(lists, &TGpxListsPane::CountsChanged, SaveBt, &QPushButton::setEnabled);
  connect(lists, &TGpxListsPane::ActiveListChanged, editor, &TItemEditor::ResetFor);
  connect(lists, &TGpxListsPane::CurrentNodeChanged, editor, &TItemEditor::GpxTreeChange);
  connect(editor, &TItemEditor::NodeEdited, lists, &TGpxListsPane::ShowEdited);
  connect(editor, &TItemEditor::RemoveRequested, lists, &TGpxListsPane::RemoveNode);
  connect(editor, &TItemEditor::FreeRequested, lists, &TGpxListsPane::FreeList);
  connect(editor, &TItemEditor::ItemsRemoved, lists, &TGpxListsPane::RefreshListCounts);
  connect(editor, &TItemEditor::ListFocusRequested, lists, &TGpxListsPane::FocusActiveList);
  connect(lists, &TGpxListsPane::DeletePressed, editor, [editor] {
    if (editor->DelItemBt->isEnabled()) editor->DelItemBtClick();
  });
  connect(SaveBt, &QPushButton::clicked, this, [this] {
    // Save was on, so nothing else ran: it comes back with something to save.
    Saving_ = true;
    SaveBt->setEnabled(false);
    SaveCommand->SaveBtClick();
    Saving_ = false;
    SaveBt->setEnabled(Workspace_->Lists.NodeCount() > 0);
  });
}

// HelpPanel and WaitPanel stay centred over the left part, UtilPanel at the
// top-right corner of the tree, AboutBt at the top-right of the button bar.
void TMainForm::PlaceOverlays() {
  const QSize back = BackPanel->size();
  HelpPanel->move((back.width() - HelpPanel->width()) / 2,
                  (back.height() - HelpPanel->height()) / 2);
  WaitPanel->move((back.width() - WaitPanel->width()) / 2,
                  (back.height() - WaitPanel->height()) / 2);
  KmlTreePane->PlaceUtilPanel(back.width(), TopHeight);
  AboutBt->move(TopPanel->width() - 31, 9);
  // PreviewBt beside AboutBt, where it does not cover SaveBt.
  if (PreviewBt != nullptr) {
    PreviewBt->move(TopPanel->width() - 58, 9);
    PreviewBt->setVisible(PreviewBt->x() >= SaveBt->geometry().right() + 6);
  }
}

void TMainForm::FormCreate() {
  // 1. The tree views get the file-manager look.
  for (QTreeView* tree : {KmlTreePane->KmlTreeView, GpxListsPane->WaypointsTree,
                          GpxListsPane->RoutesTree, GpxListsPane->TracksTree})
    SetExplorerTheme(tree);
  // 2. Qt's pointing-hand cursor already is the one of the desktop's cursor
  //    theme, so the controls with the hand cursor show the system one.
  // 3. Tool tips: their colour, and hidden 10 s after they are shown.
  QPalette tips = QToolTip::palette();
  tips.setColor(QPalette::ToolTipBase, FormColors().Tip);
  tips.setColor(QPalette::ToolTipText, FormColors().TipText);
  QToolTip::setPalette(tips);
  for (QWidget* w : findChildren<QWidget*>())
    if (!w->toolTip().isEmpty()) w->setToolTipDuration(TipDuration);
  // 4. The temporary folder and the generator of temporary file names are
  //    the workspace's.
  // 5. Files dropped on any part of the window: the application-wide event
  //    filter below sees the drag events of every control of the window.
  //    The same filter gives the window the key presses before the focused
  //    control (F1 from anywhere).
  setAcceptDrops(true);
  qApp->installEventFilter(this);
  // 6. The idle handler: QAbstractEventDispatcher::aboutToBlock is emitted
  //    when the event loop has handled every pending event and is about to
  //    wait for new ones, which is the moment the application becomes idle.
  //    (A plain processEvents() call does not wait, so it does not count.)
  if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread()))
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &TMainForm::ApplicationIdle);
  Initialized_ = false;
}

// The designed place and size, kept inside the screen's available area: at
// 200 % a 1280 x 900 screen has 640 x 450 logical pixels, where the designed
// position would put most of the window off the screen. Before the window
// is shown its frame is that of the system it was designed on.
void TMainForm::PlaceOnScreen() {
  QScreen* screen = this->screen();
  if (screen == nullptr) return;
  QMargins frame(4, 26, 4, 4);
  const QRect outer = frameGeometry(), inner = geometry();
  if (outer != inner)
    frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                     outer.right() - inner.right(), outer.bottom() - inner.bottom());
  const TScreenFit fit =
      FitToScreen(inner, QSize(DesignWidth, DesignHeight), frame, screen->availableGeometry());
  setMinimumSize(fit.Minimum);
  if (fit.Client != inner) setGeometry(fit.Client);
  if (fit.Maximised) setWindowState(windowState() | Qt::WindowMaximized);
}

void TMainForm::FormShow() {
  // Qt keeps no hidden owner window besides the main window, so the window
  // already is the only task-bar entry; only the first-show work remains.
  if (Initialized_) return;
  Initialized_ = true;
  // A window moved to another screen, or whose screen shrank, comes back
  // onto it.
  if (QWindow* window = windowHandle()) {
    connect(window, &QWindow::screenChanged, this, [this](QScreen* screen) {
      if (screen == nullptr) return;
      connect(screen, &QScreen::availableGeometryChanged, this, &TMainForm::PlaceOnScreen,
              Qt::UniqueConnection);
      PlaceOnScreen();
    });
    if (QScreen* screen = window->screen())
      connect(screen, &QScreen::availableGeometryChanged, this, &TMainForm::PlaceOnScreen,
              Qt::UniqueConnection);
  }
  KmlTreePane->ClearSelection();
  StartWorker();
}

void TMainForm::ApplicationIdle() {
  if (WaitPanel->isVisible()) WaitPanel->hide();
}

void TMainForm::FormKeyDown(int key) {
  if (key == Qt::Key_Escape && Feedback_->InProgress()) {
    Feedback_->CancelProgress();
    return;
  }
  if (key == Qt::Key_F1 && HelpPanel->isHidden()) {
    HelpPanel->show();
    HelpPanel->raise();
  } else if (key == Qt::Key_Escape && HelpPanel->isVisible()) {
    HelpPanel->hide();
  }
}

// The online notices: the worker fetches the notice file off the
// user-interface thread; what it brings arrives through the event loop.
// Nothing starts when the build leaves them out, the user turned them off,
// or the environment names no web address for them.
void TMainForm::StartWorker() {
#if MAROVEL_ONLINE_NOTICES
  if (WorkTh != nullptr || !TNoticeStore().Enabled()) return;
  const std::optional<QUrl> address = TNoticeWorker::NoticeAddress();
  if (!address) return;
  NoticePresenter_ = new TNoticePresenter(
      this,
      [this](const QString& instruction, const QString& content, int icon, int buttons,
             const QString& yesCaption) {
        return marovel::ShowTaskMessage(this, QString::fromUtf8(MessageCaption), instruction,
                                        content, icon, buttons, {{ButtonYes, yesCaption}});
      },
      [this](const QString& url) { return OpenUrl(url); });
  auto* worker = new TNoticeWorker(*address);
  connect(worker, &TNoticeWorker::NoticeFileArrived, NoticePresenter_,
          &TNoticePresenter::NoticeFileArrived, Qt::QueuedConnection);
  connect(worker, &QThread::finished, this, [this] { WorkWorking = false; });
  WorkTh = worker;
  WorkWorking = true;
  worker->start(QThread::LowPriority);
#endif
}

void TMainForm::StopWorker() {
  if (WorkTh != nullptr) {
    // Told to end (its fetch is aborted), its notification detached (a
    // notice already on its way is dropped too), waited for, released.
    WorkTh->requestInterruption();
    WorkTh->quit();
    WorkTh->disconnect();
#if MAROVEL_ONLINE_NOTICES
    if (NoticePresenter_ != nullptr) NoticePresenter_->Cancel();
#endif
    WorkTh->wait();
    delete WorkTh;
    WorkTh = nullptr;
  }
  WorkWorking = false;
}

void TMainForm::FormCloseQuery(bool& canClose) {
  // A close during a load or a command waits for its end; unsaved items are
  // asked about before anything stops. Then background work is stopped.
  canClose = false;
  // A load is cancelled first; the close comes when it has ended.
  if (Loading_) {
    Feedback_->CancelProgress();
    CloseWhenDone_ = true;
    return;
  }
  if (!OpenBt->isEnabled()) {
    CloseWhenDone_ = true;
    return;
  }
  if (HasUnsavedItems() && !AskToSaveBeforeClosing()) return;
  StopWorker();
  canClose = true;
}

bool TMainForm::AskToSaveBeforeClosing() {
  const int answer =
      Messages().ShowTaskMessage(MessageCaption, kSaveBeforeClosing, kSaveBeforeClosingContent,
                                 IconQuestion, ButtonYes | ButtonNo | ButtonCancel);
  if (answer == ResultNo) return true;
  if (answer == ResultYes) return SaveCommand->SaveBtClick();
  return false;  // Cancel, Escape, or no dialog at all
}

void TMainForm::FormClose() {
  hide();
  // The process ends right after: the system takes back the memory of the
  // tree and the lists at once.
  if (EndProcessOnClose) return;
  KmlTreePane->ReleaseKmlTree();
  GpxListsPane->FreeGpxItems();
}

namespace {

bool ListsEmpty(const TGpxLists& lists) {
  return lists.Waypoints.empty() && lists.Routes.empty() && lists.Tracks.empty();
}

}  // namespace

bool TMainForm::HasUnsavedItems() const {
  return Document_.Unsaved(ListsEmpty(Workspace_->Lists));
}

// The lists' changes are those their views are told of: rows that come and
// go, and the items the editor changed.
void TMainForm::ConnectDocument() {
  for (QAbstractItemModel* model : {static_cast<QAbstractItemModel*>(GpxListsPane->WaypointsModel),
                                    static_cast<QAbstractItemModel*>(GpxListsPane->RoutesModel),
                                    static_cast<QAbstractItemModel*>(GpxListsPane->TracksModel)}) {
    connect(model, &QAbstractItemModel::rowsInserted, this, [this] {
      Document_.ListsChanged();
      UpdateTitle();
    });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] {
      Document_.ListsChanged();
      UpdateTitle();
    });
  }
  connect(ItemEditor, &TItemEditor::NodeEdited, this, [this] {
    Document_.ListsChanged();
    UpdateTitle();
  });
  connect(LoadCommand, &TLoadCommand::FileLoading, this, [this](const QString& path) {
    Loading_ = true;
    Document_.Opened(path);
    UpdateTitle();
  });
  connect(LoadCommand, &TLoadCommand::LoadFinished, this, [this] {
    Loading_ = false;
    Feedback_->EndProgress();
    SetActions(true);
    Feedback_->RestoreFocus(false);
  });
  // Where the file went: in the title and in the information area.
  connect(SaveCommand, &TSaveCommand::Saved, this, [this](const QString& fileName) {
    Document_.Saved(fileName);
    UpdateTitle();
    KmlTreePane->SetCmtText(QStringLiteral("GPX file saved: ") +
                            QDir::toNativeSeparators(fileName));
  });
}

void TMainForm::UpdateTitle() {
  setWindowTitle(Document_.Title(ListsEmpty(Workspace_->Lists)));
}

void TMainForm::WMDropFiles(const QStringList& paths) {
  // A drop during a load is ignored.
  if (paths.isEmpty() || Loading_) return;
  // Only the first file of a drop is taken. Its path is kept whole: cutting
  // it to a fixed length would name another file.
  const QString path = TrimControls(paths.first());
  // Another kind of file is refused with a message; all stays as it was.
  if (!LoadCommand->AcceptsFile(path)) return;
  LoadCommand->RememberOpenedFile(path);
  LoadCommand->LoadKmlFile(path);
}

void TMainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  FormShow();
}

void TMainForm::closeEvent(QCloseEvent* event) {
  bool canClose = true;
  FormCloseQuery(canClose);
  if (!canClose) {
    event->ignore();
    return;
  }
  FormClose();
  event->accept();
}

bool TMainForm::HandleDrag(QEvent* event) {
  auto* drop = static_cast<QDropEvent*>(event);
  QStringList paths;
  if (drop->mimeData() != nullptr)
    for (const QUrl& url : drop->mimeData()->urls())
      if (url.isLocalFile()) paths << url.toLocalFile();
  if (paths.isEmpty()) return false;
  if (Loading_) {
    drop->ignore();  // the pointer shows the no-drop shape
    return true;
  }
  drop->setDropAction(Qt::CopyAction);
  drop->accept();
  // The drop is answered at once; the file is loaded right after, so that the
  // file manager is not kept waiting by the load and its messages.
  if (event->type() == QEvent::Drop)
    QMetaObject::invokeMethod(
        this, [this, paths] { WMDropFiles(paths); }, Qt::QueuedConnection);
  return true;
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Resize:
      if (watched == BackPanel || watched == TopPanel) PlaceOverlays();
      break;
    case QEvent::KeyPress: {
      // Key presses reach the focused control and then its parents; the
      // window looks at the first delivery only and never consumes the key,
      // but for Enter on a button, which presses it (as Space does).
      QWidget* target = QApplication::focusWidget();
      if (target == nullptr) target = this;
      if (watched == target && (target == this || isAncestorOf(target))) {
        const auto* key = static_cast<QKeyEvent*>(event);
        FormKeyDown(key->key());
        auto* button = qobject_cast<QAbstractButton*>(target);
        if (button != nullptr && button->isEnabled() && !key->isAutoRepeat() &&
            (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
          button->click();
          return true;
        }
      }
      break;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      // Drags that start in the window are the panes' own business.
      if (static_cast<QDropEvent*>(event)->source() != nullptr) break;
      if (watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget == this || isAncestorOf(widget)) return HandleDrag(event);
      }
      break;
    default:
      break;
  }
  return QMainWindow::eventFilter(watched, event);
}

// ---- Google Earth, the web and the About box ----
// What is looked up and which message follows is the core's
// (links/LinkCommands.h); the system's side is the desktop's
// (desktop/DesktopLinks.h).
void TMainForm::CreateLinks() {
  connect(GeOptionsBt, &QPushButton::clicked, this, &TMainForm::GeOptionsBtClick);
  connect(OpenGeBt, &QAction::triggered, this, &TMainForm::OpenGeBtClick);
  connect(LoadMyPlacesBt, &QAction::triggered, this, &TMainForm::LoadMyPlacesBtClick);
  connect(AboutBt, &QToolButton::clicked, this, &TMainForm::AboutBtClick);
  connect(HelpPanel, &THelpPanel::OpenAddress, this, &TMainForm::OpenUrl);
}

ILinkSystem& TMainForm::LinkSystem() {
  if (!LinkSystem_) LinkSystem_ = MakeSystemLinks(NativeWindowHandle(this));
  return *LinkSystem_;
}

void TMainForm::GeOptionsBtClick() {
  // A busy cursor left behind by earlier work goes.
  Feedback_->ClearBusyCursors();
  const QRect button = GeOptionsBt->geometry();
  const QPoint centre(button.left() + button.width() / 2, button.top() + button.height() / 2);
  PopupMenu(GeOptionsPopup, GeOptionsBt->parentWidget()->mapToGlobal(centre));
}

void TMainForm::OpenGeBtClick() {
  TLinkCommands(LinkSystem(), Messages()).OpenGoogleEarth();
}

void TMainForm::LoadMyPlacesBtClick() {
  // Loaded like a file given by name: no dialog, and the name the open
  // dialog remembers stays what the user last chose or dropped.
  if (const std::optional<std::string> path =
          TLinkCommands(LinkSystem(), Messages()).FindMyPlaces())
    LoadCommand->LoadKmlFile(QtPath(*path));
}

bool TMainForm::OpenUrl(const QString& address) {
  return TLinkCommands(LinkSystem(), Messages()).OpenUrl(address.toStdString());
}

void TMainForm::AboutBtClick() {
  TAboutForm box(this, [this](const QString& address) { return OpenUrl(address); });
  box.exec();
}

}  // namespace marovel
