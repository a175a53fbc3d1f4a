#include "shell/MainForm.h"

#include <QAbstractEventDispatcher>
#include <QAction>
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
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QThread>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <string>
#include <tuple>

#include "gpx/GpxListModel.h"
#include "kml/KmlReader.h"
#include "kml/KmlTreeModel.h"
#include "shell/Images.h"
#include "shell/MessageDialogs.h"
#include "shell/WindowFeedback.h"

namespace marovel {
namespace {

const QColor FormColor(0xCF, 0xD1, 0xD8);
const QColor ListColor(0xF4, 0xF8, 0xFA);
const QColor WaitColor(0xD7, 0xE3, 0xEC);
const QColor TipColor(0xED, 0xEE, 0xF1);
constexpr int TipDuration = 10000;  // ms
constexpr int DesignWidth = 640;
constexpr int DesignHeight = 420;
constexpr int RightWidth = 350;
constexpr int TopHeight = 40;
constexpr int CmtHeight = 25;

// The window was designed for fonts that Linux rarely has; fontconfig then
// takes the first family of the list it knows. DejaVu Sans always exists.
QFont DesignFont(const QString& family, int points) {
  QFont font;
  font.setFamilies({family, QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
  font.setPointSize(points);
  return font;
}

void SetColor(QWidget* widget, QPalette::ColorRole role, const QColor& color) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::All, role, color);
  palette.setColor(QPalette::Disabled, role, color);
  widget->setPalette(palette);
}

QFrame* MakePanel(QWidget* parent, const char* name) {
  auto* panel = new QFrame(parent);
  panel->setObjectName(name);
  panel->setFrameShape(QFrame::NoFrame);
  return panel;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  return label;
}

template <typename TButton>
TButton* MakeButton(QWidget* parent, const char* name, const QString& caption,
                    const QRect& geometry) {
  auto* button = new TButton(parent);
  button->setObjectName(name);
  button->setText(caption);
  button->setGeometry(geometry);
  return button;
}

QToolButton* MakeGlyphButton(QWidget* parent, const char* name, const QString& image,
                             const QString& hint, const QRect& geometry, bool flat) {
  auto* button = MakeButton<QToolButton>(parent, name, QString(), geometry);
  button->setIcon(NamedImage(image));
  button->setIconSize(QSize(16, 16));
  button->setAutoRaise(flat);
  button->setToolTip(hint);
  button->setCursor(Qt::PointingHandCursor);
  // Reached with Tab and pressed with Space, named by its hint for screen
  // readers; a click does not take the focus from the field beside it.
  button->setFocusPolicy(Qt::TabFocus);
  button->setAccessibleName(hint);
  return button;
}

QTreeView* MakeTree(QWidget* parent, const char* name) {
  auto* tree = new QTreeView(parent);
  tree->setObjectName(name);
  tree->setHeaderHidden(true);
  tree->setIndentation(19);
  tree->setIconSize(QSize(16, 16));
  tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Every row is one line high: the view need not ask each of a million rows
  // for its size before it can jump to the end.
  tree->setUniformRowHeights(true);
  tree->setFrameShape(QFrame::StyledPanel);
  SetColor(tree, QPalette::Base, ListColor);
  return tree;
}

// The flat look of the popup menus: a 24-pixel icon column shaded from white
// to silver, grey menu, selected entries filled light blue inside a frame.
QString MenuStyleSheet() {
  return QStringLiteral(
             "QMenu { background-color: #C7C7C7; background-image: url(%1);"
             " background-repeat: repeat-y; background-position: left;"
             " border: 1px solid #808080; padding: 1px; }"
             "QMenu::item { padding: 3px 18px 3px 8px; border: 1px solid transparent;"
             " color: palette(window-text); }"
             "QMenu::item:selected { background-color: #AAC7FB; border: 1px solid #8080FF;"
             " color: palette(window-text); }"
             "QMenu::item:disabled { color: #D1D3B8; }"
             "QMenu::item:checked { color: palette(highlight); }"
             "QMenu::icon { padding-left: 4px; }"
             "QMenu::separator { height: 1px; background: palette(button);"
             " margin: 2px 2px 2px 30px; }")
      .arg(ImagePath("menucolumn"));
}

QMenu* MakePopup(QWidget* parent, const char* name) {
  auto* menu = new QMenu(parent);
  menu->setObjectName(name);
  menu->setFont(DesignFont(QStringLiteral("Tahoma"), 8));
  menu->setStyleSheet(MenuStyleSheet());
  return menu;
}

QAction* AddEntry(QMenu* menu, const char* name, const QString& caption, const QIcon& icon) {
  QAction* action = menu->addAction(icon, caption);
  action->setObjectName(name);
  action->setIconVisibleInMenu(true);
  return action;
}

void AddSeparator(QMenu* menu, const char* name) {
  menu->addSeparator()->setObjectName(name);
}

// The widget's context menu is menu. Item views report the place of the
// request in the coordinates of their viewport.
void ShowMenuAt(QWidget* widget, QMenu* menu) {
  widget->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(widget, &QWidget::customContextMenuRequested, menu,
                   [widget, menu](const QPoint& pos) {
                     auto* view = qobject_cast<QAbstractScrollArea*>(widget);
                     QWidget* origin = view != nullptr ? view->viewport() : widget;
                     menu->popup(origin->mapToGlobal(pos));
                   });
}

}  // namespace

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent) {
  CreateComponents();
  FMessages = std::make_unique<TDialogMessages>(this);
  // While long work runs, nothing may start other work on the same data:
  // Open, Save and the tree's menu wait. Save comes back only with something
  // to save.
  FFeedback = std::make_unique<TWindowFeedback>(WaitPanel, [this](bool enabled) {
    OpenBt->setEnabled(enabled);
    SaveBt->setEnabled(enabled && GpxLists.NodeCount() > 0);
    KmlTreePopup->setEnabled(enabled);
  });
  CreateGpxLists();
  CreateKmlTreeBehaviour();
  CreateItemEditor();
  CreateLinks();
  FormCreate();
}

TMainForm::~TMainForm() {
  if (qApp != nullptr) qApp->removeEventFilter(this);
  StopWorker();
}

ITaskMessages& TMainForm::Messages() {
  return *FMessages;
}

IWorkFeedback& TMainForm::Feedback() {
  return *FFeedback;
}

void TMainForm::CreateComponents() {
  setObjectName("MainForm");
  setWindowTitle("Marovel");
  setFont(DesignFont(QStringLiteral("MS Sans Serif"), 8));
  SetColor(this, QPalette::Window, FormColor);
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

  CreateLeftSide();
  CreateRightSide();
  row->addWidget(BackPanel, 1);
  row->addWidget(RightPanel, 0);
  CreatePopups();
  CreateOverlays();
}

void TMainForm::CreateLeftSide() {
  BackPanel = MakePanel(nullptr, "BackPanel");
  auto* column = new QVBoxLayout(BackPanel);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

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
  connect(OpenBt, &QPushButton::clicked, this, &TMainForm::LoadBtClick);

  // The tree and the comment area share a splitter; its one handle is the
  // 3-pixel bar between them. The comment area keeps its height when the
  // window is resized.
  auto* split = new QSplitter(Qt::Vertical, BackPanel);
  split->setObjectName("TreeSplitter");
  split->setHandleWidth(3);
  split->setChildrenCollapsible(false);
  KmlTreeView = MakeTree(split, "KmlTreeView");
  KmlTreeView->setAccessibleName(QStringLiteral("KML items"));
  KmlTreeView->setRootIsDecorated(false);
  KmlTreeView->setDragEnabled(true);
  KmlTreeView->setDragDropMode(QAbstractItemView::DragOnly);
  KmlModel = new TKmlTreeModel(this);
  KmlTreeView->setModel(KmlModel);
  CmtMemo = new QPlainTextEdit(split);
  CmtMemo->setObjectName("CmtMemo");
  CmtMemo->setReadOnly(true);
  CmtMemo->setMinimumHeight(CmtHeight);
  CmtMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  CmtMemo->setFrameShape(QFrame::NoFrame);
  CmtMemo->setFont(DesignFont(QStringLiteral("Arial"), 8));
  CmtMemo->setProperty("tag", 0);
  SetColor(CmtMemo, QPalette::Base, ListColor);
  split->addWidget(KmlTreeView);
  split->addWidget(CmtMemo);
  split->setStretchFactor(0, 1);
  split->setStretchFactor(1, 0);
  split->setSizes({DesignHeight - TopHeight - CmtHeight - 3, CmtHeight});
  Splitter1 = split->handle(1);
  Splitter1->setObjectName("Splitter1");
  Splitter1->setCursor(Qt::SizeVerCursor);

  column->addWidget(TopPanel);
  column->addWidget(split, 1);
  BackPanel->installEventFilter(this);
}

void TMainForm::CreateOverlays() {
  HelpPanel = new QFrame(BackPanel);
  HelpPanel->setObjectName("HelpPanel");
  HelpPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  HelpPanel->setAutoFillBackground(true);
  HelpPanel->resize(230, 130);
  HelpImage = MakeLabel(HelpPanel, "HelpImage", QString());
  HelpImage->setGeometry(2, 2, 32, 32);
  HelpImage->setPixmap(NamedImage("help").pixmap(32, 32));
  HelpLabel = MakeLabel(HelpPanel, "HelpLabel",
                        "Open your KMZ or KML file, drag-and-drop or right-click to add single "
                        "waypoints, routes (folders containing waypoints) and tracks to the right "
                        "list, then edit and save your new GPX file.");
  HelpLabel->setGeometry(14, 24, 201, 75);
  HelpLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  HelpLabel->setWordWrap(true);
  SetColor(HelpLabel, QPalette::WindowText, QColor(0x00, 0x00, 0x80));
  Label4 = MakeLabel(HelpPanel, "Label4", "[F1]");
  Label4->setToolTip("Press <F1> key to open this help again...");
  Label4->adjustSize();
  Label4->move(205, 6);
  SetColor(Label4, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
  VideoLabel = MakeLabel(HelpPanel, "VideoLabel", "<  watch a demonstration video  >");
  VideoLabel->setAlignment(Qt::AlignCenter);
  VideoLabel->setCursor(Qt::PointingHandCursor);
  QFont link = VideoLabel->font();
  link.setUnderline(true);
  VideoLabel->setFont(link);
  // The substitute fonts run wider than the designed one: the link grows
  // about its centre rather than losing its angle brackets.
  const int linkWidth =
      qMax(170, VideoLabel->fontMetrics().horizontalAdvance(VideoLabel->text()) + 4);
  VideoLabel->setGeometry((HelpPanel->width() - linkWidth) / 2, 105, linkWidth, 13);
  SetColor(VideoLabel, QPalette::WindowText, QColor(0x00, 0x00, 0xFF));
  for (QWidget* w : {static_cast<QWidget*>(HelpPanel), static_cast<QWidget*>(HelpImage),
                     static_cast<QWidget*>(HelpLabel), static_cast<QWidget*>(Label4),
                     static_cast<QWidget*>(VideoLabel)})
    w->installEventFilter(this);

  WaitPanel = MakeLabel(BackPanel, "WaitPanel", "Please wait...");
  WaitPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  WaitPanel->setAlignment(Qt::AlignCenter);
  WaitPanel->setAutoFillBackground(true);
  WaitPanel->resize(100, 25);
  SetColor(WaitPanel, QPalette::Window, WaitColor);
  SetColor(WaitPanel, QPalette::WindowText, QColor(0xFF, 0x00, 0x00));
  WaitPanel->hide();

  UtilPanel = new QFrame(BackPanel);
  UtilPanel->setObjectName("UtilPanel");
  UtilPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  UtilPanel->setAutoFillBackground(true);
  UtilPanel->resize(30, 30);
  KmlOptionsBt =
      MakeGlyphButton(UtilPanel, "KmlOptionsBt", "options",
                      "Select your Google Earth item and click here to display the option menu...",
                      QRect(4, 4, 23, 23), false);
  ShowMenuAt(KmlOptionsBt, KmlTreePopup);
  UtilPanel->hide();

  PlaceOverlays();
  HelpPanel->raise();
  UtilPanel->raise();
  WaitPanel->raise();
}

void TMainForm::CreateRightSide() {
  RightPanel = MakePanel(nullptr, "RightPanel");
  RightPanel->setFixedWidth(RightWidth);
  auto* column = new QVBoxLayout(RightPanel);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  PageControl = new QTabWidget(RightPanel);
  PageControl->setObjectName("PageControl");
  PageControl->setIconSize(QSize(16, 16));
  PageControl->setUsesScrollButtons(false);
  PageControl->setStyleSheet("QTabBar::tab { min-width: 95px; height: 23px; }");
  struct TPage {
    const char* tab;
    const char* tree;
    const char* caption;
    int image;
    QWidget** page;
    QTreeView** view;
  };
  const TPage pages[] = {
      {"WaypointsTab", "WaypointsTree", "Waypoints (0)", 2, &WaypointsTab, &WaypointsTree},
      {"RoutesTab", "RoutesTree", "Routes (0)", 3, &RoutesTab, &RoutesTree},
      {"TracksTab", "TracksTree", "Tracks (0)", 4, &TracksTab, &TracksTree},
  };
  for (const TPage& p : pages) {
    auto* page = new QWidget(PageControl);
    page->setObjectName(p.tab);
    auto* fill = new QVBoxLayout(page);
    fill->setContentsMargins(2, 2, 2, 2);
    QTreeView* tree = MakeTree(page, p.tree);
    tree->setAccessibleName(QString::fromLatin1(p.caption).section(QLatin1Char(' '), 0, 0));
    fill->addWidget(tree);
    PageControl->addTab(page, ItemImage(p.image), p.caption);
    *p.page = page;
    *p.view = tree;
  }
  PageControl->setCurrentIndex(0);

  ItemsPanel = MakePanel(RightPanel, "ItemsPanel");
  ItemsPanel->setFixedHeight(145);
  CreateEditor();

  column->addWidget(PageControl, 1);
  column->addWidget(ItemsPanel, 0);
}

void TMainForm::CreateEditor() {
  struct TField {
    const char* label;
    const char* labelName;
    QLabel** labelWidget;
    const char* edit;
    QLineEdit** editWidget;
    int y;
    int width;
  };
  const TField fields[] = {
      {"Name", "Label1", &Label1, "NameEdit", &NameEdit, 6, 240},
      {"Date/Time", "Label5", &Label5, "TimeEdit", &TimeEdit, 33, 181},
      {"Description", "Label2", &Label2, "DescEdit", &DescEdit, 60, 210},
      {"Comments", "Label3", &Label3, "CmtEdit", &CmtEdit, 87, 210},
  };
  for (const TField& f : fields) {
    // The labels end at x 74, 3 pixels lower than their edit.
    QLabel* label = MakeLabel(ItemsPanel, f.labelName, f.label);
    label->setGeometry(4, f.y + 3, 70, 15);
    label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    auto* edit = new QLineEdit(ItemsPanel);
    edit->setObjectName(f.edit);
    edit->setGeometry(80, f.y, f.width, 21);
    edit->setEnabled(false);
    SetColor(edit, QPalette::Base, ListColor);
    label->setBuddy(edit);  // screen readers name the field by its label
    edit->setAccessibleName(QString::fromLatin1(f.label));
    *f.labelWidget = label;
    *f.editWidget = edit;
  }
  TimeNowBt = MakeGlyphButton(ItemsPanel, "TimeNowBt", "timenow", "Set date/time to now",
                              QRect(267, 33, 23, 22), true);
  ClearTimeBt = MakeGlyphButton(ItemsPanel, "ClearTimeBt", "clear", "Clear date/time",
                                QRect(296, 33, 23, 22), true);
  ClearDescBt = MakeGlyphButton(ItemsPanel, "ClearDescBt", "clear", "Clear description",
                                QRect(296, 59, 23, 22), true);
  ClearCmtBt = MakeGlyphButton(ItemsPanel, "ClearCmtBt", "clear", "Clear comments",
                               QRect(296, 86, 23, 22), true);
  ApplyItemBt =
      MakeButton<QPushButton>(ItemsPanel, "ApplyItemBt", "Apply changes", QRect(7, 115, 110, 25));
  DelItemBt = MakeButton<QPushButton>(ItemsPanel, "DelItemBt", "Delete this item",
                                      QRect(120, 115, 110, 25));
  DelAllItemsBt = MakeButton<QPushButton>(ItemsPanel, "DelAllItemsBt", "Delete all items",
                                          QRect(233, 115, 110, 25));
  for (QWidget* w : std::initializer_list<QWidget*>{TimeNowBt, ClearTimeBt, ClearDescBt, ClearCmtBt,
                                                    ApplyItemBt, DelItemBt, DelAllItemsBt})
    w->setEnabled(false);
}

void TMainForm::CreatePopups() {
  KmlTreePopup = MakePopup(this, "KmlTreePopup");
  // The entries come from the core's table of the tree's actions, in its
  // order, with its dividers.
  QAction** const entries[] = {
      &UtilsExpand,           &UtilsContract,      &UtilsCount,
      &UtilsAddWayBt,         &UtilsAddAllWayBt,   &UtilsAddAllWayAsRteBt,
      &UtilsAddAllWayAsTrkBt, &UtilsAddFolAsRteBt, &UtilsAddFolAsTrkBt,
      &UtilsAddAllWayOnFolBt, &UtilsAddTrkBt,      &UtilsAddTrkAsRteBt,
      &UtilsAddAllWayOnTrkBt, &UtilsAddSegAsRteBt, &UtilsAddSegAsTrkBt,
      &UtilsAddAllWayOnSegBt,
  };
  static_assert(std::size(entries) == std::tuple_size_v<decltype(kTreeActions)>);
  int divider = 0;
  for (size_t i = 0; i < kTreeActions.size(); ++i) {
    const TTreeActionInfo& info = kTreeActions[i];
    if (info.SeparatorBefore) {
      char name[16];
      std::snprintf(name, sizeof name, "N%d", ++divider);
      AddSeparator(KmlTreePopup, name);
    }
    QAction* action = AddEntry(KmlTreePopup, info.MenuItem, QString::fromUtf8(info.Caption),
                               PopupImage(info.Image));
    *entries[i] = action;
    connect(action, &QAction::triggered, this, [this, &info] { RunTreeMenuAction(info); });
  }
  ShowMenuAt(KmlTreeView, KmlTreePopup);

  GeOptionsPopup = MakePopup(this, "GeOptionsPopup");
  OpenGeBt = AddEntry(GeOptionsPopup, "OpenGeBt", "Open Google Earth", NamedImage("googleearth"));
  LoadMyPlacesBt =
      AddEntry(GeOptionsPopup, "LoadMyPlacesBt", "Load My Places", NamedImage("myplaces"));
  ShowMenuAt(GeOptionsBt, GeOptionsPopup);
}

// HelpPanel and WaitPanel stay centred over the left part, UtilPanel at the
// top-right corner of the tree, AboutBt at the top-right of the button bar.
void TMainForm::PlaceOverlays() {
  const QSize back = BackPanel->size();
  HelpPanel->move((back.width() - HelpPanel->width()) / 2,
                  (back.height() - HelpPanel->height()) / 2);
  WaitPanel->move((back.width() - WaitPanel->width()) / 2,
                  (back.height() - WaitPanel->height()) / 2);
  UtilPanel->move(back.width() - 52, TopHeight + 6);
  AboutBt->move(TopPanel->width() - 31, 9);
}

void TMainForm::FormCreate() {
  // 1. The tree views get the file-manager look.
  for (QTreeView* tree : {KmlTreeView, WaypointsTree, RoutesTree, TracksTree})
    SetExplorerTheme(tree);
  // 2. Qt's pointing-hand cursor already is the one of the desktop's cursor
  //    theme, so the controls with the hand cursor show the system one.
  // 3. Tool tips: their colour, and hidden 10 s after they are shown.
  QPalette tips = QToolTip::palette();
  tips.setColor(QPalette::ToolTipBase, TipColor);
  tips.setColor(QPalette::ToolTipText, Qt::black);
  QToolTip::setPalette(tips);
  for (QWidget* w : findChildren<QWidget*>())
    if (!w->toolTip().isEmpty()) w->setToolTipDuration(TipDuration);
  // 4. The temporary folder, with its trailing delimiter.
  FTempFolder = QDir::tempPath();
  if (!FTempFolder.endsWith(QLatin1Char('/'))) FTempFolder += QLatin1Char('/');
  // 5. Files dropped on any part of the window: the application-wide event
  //    filter below sees the drag events of every control of the window.
  //    The same filter gives the window the key presses before the focused
  //    control (F1 from anywhere).
  setAcceptDrops(true);
  qApp->installEventFilter(this);
  // 6. The random seed for temporary file names.
  FRandom.seed(static_cast<std::mt19937::result_type>(
      std::chrono::system_clock::now().time_since_epoch().count()));
  // 7. The idle handler: QAbstractEventDispatcher::aboutToBlock is emitted
  //    when the event loop has handled every pending event and is about to
  //    wait for new ones, which is the moment the application becomes idle.
  //    (A plain processEvents() call does not wait, so it does not count.)
  if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread()))
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &TMainForm::ApplicationIdle);
  FInitialized = false;
}

void TMainForm::FormShow() {
  // Qt keeps no hidden owner window besides the main window, so the window
  // already is the only task-bar entry; only the first-show work remains.
  if (FInitialized) return;
  FInitialized = true;
  TreeSelected = QPersistentModelIndex();
  SetCmtPlaceholder();
}

void TMainForm::SetCmtPlaceholder() {
  CmtMemo->setPlainText("Additional information...");
  SetColor(CmtMemo, QPalette::Text, QColor(0x80, 0x80, 0x80));
  CmtMemo->setProperty("tag", 0);
}

void TMainForm::SetCmtText(const QString& text) {
  CmtMemo->setPlainText(text);
  SetColor(CmtMemo, QPalette::Text, Qt::black);
  CmtMemo->setProperty("tag", 1);
}

int TMainForm::CmtTag() const {
  return CmtMemo->property("tag").toInt();
}

void TMainForm::ApplicationIdle() {
  if (WaitPanel->isVisible()) WaitPanel->hide();
}

void TMainForm::FormKeyDown(int key) {
  if (key == Qt::Key_F1 && HelpPanel->isHidden()) {
    HelpPanel->show();
    HelpPanel->raise();
  }
}

void TMainForm::HelpClick() {
  HelpPanel->hide();
}

void TMainForm::StopWorker() {
  if (WorkTh != nullptr) {
    WorkTh->requestInterruption();
    WorkTh->quit();
    disconnect(WorkTh, nullptr, this, nullptr);
    WorkTh->wait();
    delete WorkTh;
    WorkTh = nullptr;
  }
  WorkWorking = false;
}

void TMainForm::FormCloseQuery(bool& canClose) {
  // The request is never refused; background work is stopped first.
  StopWorker();
  canClose = true;
}

void TMainForm::FormClose() {
  hide();
  ReleaseKmlTree();
  FreeGpxItems();
}

void TMainForm::ReleaseKmlTree() {
  std::unique_ptr<TKmlTree> old = KmlModel->ReplaceTree(nullptr);
  marovel::ReleaseKmlTree(*old, Feedback());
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
  drop->setDropAction(Qt::CopyAction);
  drop->accept();
  // The drop is answered at once; the file is loaded right after, so that the
  // file manager is not kept waiting by the load and its messages.
  if (event->type() == QEvent::Drop)
    QMetaObject::invokeMethod(
        this, [this, paths] { WMDropFiles(paths); }, Qt::QueuedConnection);
  return true;
}

// A click on the help panel, its picture, its text or "[F1]" hides the help;
// a click on the link label opens the video and leaves the help shown.
bool TMainForm::HandleLabelClick(QObject* watched, QEvent* event) {
  const bool help =
      watched == HelpPanel || watched == HelpImage || watched == HelpLabel || watched == Label4;
  if (!help && watched != VideoLabel) return false;
  auto* mouse = static_cast<QMouseEvent*>(event);
  if (mouse->button() != Qt::LeftButton) return false;
  if (event->type() == QEvent::MouseButtonRelease &&
      static_cast<QWidget*>(watched)->rect().contains(mouse->position().toPoint())) {
    if (help)
      HelpClick();
    else
      VideoLabelClick();
  }
  return true;
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Resize:
      if (watched == BackPanel || watched == TopPanel) PlaceOverlays();
      break;
    case QEvent::KeyPress: {
      // Key presses reach the focused control and then its parents; the
      // window looks at the first delivery only and never consumes the key.
      QWidget* target = QApplication::focusWidget();
      if (target == nullptr) target = this;
      if (watched == target && (target == this || isAncestorOf(target))) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        FormKeyDown(key);
        if (key == Qt::Key_Asterisk && ExpandBelowCurrent(watched)) return true;
      }
      break;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      if (HandleGpxListEvent(watched, event)) return true;
      if (watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget == this || isAncestorOf(widget)) return HandleDrag(event);
      }
      break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
      if (HandleGpxListEvent(watched, event)) return true;
      if (watched == KmlTreeView->viewport() && event->type() == QEvent::MouseButtonPress) {
        const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
        KmlTreeMouseDown(pos);
        // Beside the items (right of the caption) the press only clears the
        // selection; on the expand buttons and the items the view goes on.
        const QModelIndex index = KmlTreeView->indexAt(pos);
        if (index.isValid() && !TreeSelected.isValid() &&
            pos.x() >= KmlTreeView->visualRect(index).left())
          return true;
      }
      return HandleLabelClick(watched, event);
    default:
      break;
  }
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace marovel
