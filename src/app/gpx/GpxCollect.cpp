// The GPX lists pane: the three trees over the core's lists, their tab
// captions, the adding entries of the KML tree's menu, and KML nodes dragged
// onto the lists. Every rule is the core's (TreeActions, ConvertCommands);
// the pane shows, asks and forwards.
#include <QAbstractItemView>
#include <QApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>
#include <new>

#include "common/ConvertError.h"
#include "common/TaskMessage.h"
#include "common/WorkFeedback.h"
#include "convert/RegionalFormats.h"
#include "gpx/GpxListModel.h"
#include "gpx/GpxListsPane.h"
#include "gpx/ItemEditing.h"
#include "kml/KmlTreeModel.h"
#include "kml/KmlTreePane.h"
#include "shell/FormStyle.h"
#include "shell/Images.h"
#include "shell/MultiRowTabBar.h"
#include "shell/PaneHost.h"
#include "shell/TreeExpand.h"

namespace marovel {

namespace {

const char* const kTabTitles[] = {"Waypoints (", "Routes (", "Tracks ("};

// The tabs are 115 x 23 and wrap to a second row when their captions need
// more room than one row has. QTabWidget takes another tab bar only from a
// subclass.
class TPageControl : public QTabWidget {
 public:
  explicit TPageControl(QWidget* parent) : QTabWidget(parent) {
    auto* bar = new TMultiRowTabBar(QSize(115, 23), this);
    bar->setObjectName("PageControlTabs");
    bar->setAccessibleName(QStringLiteral("GPX lists"));
    setTabBar(bar);
  }
};

}  // namespace

TGpxListsPane::TGpxListsPane(QWidget* panel, IPaneHost& host, const TKmlTreePane& kmlPane)
    : QObject(panel->window()), FHost(host), FKmlPane(kmlPane) {
  setObjectName("GpxListsPane");
  PageControl = new TPageControl(panel);
  PageControl->setObjectName("PageControl");
  PageControl->setIconSize(QSize(16, 16));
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

  const TRegionalFormats formats = SystemRegionalFormats();
  TGpxListModel** models[] = {&WaypointsModel, &RoutesModel, &TracksModel};
  for (int l = 0; l < 3; ++l) {
    const auto list = static_cast<TGpxListKind>(l);
    auto* model = new TGpxListModel(GpxLists, list, this);
    model->SetFormats(formats);
    *models[l] = model;
    QTreeView* tree = GpxTree(list);
    tree->setModel(model);
    // Drops come only from the KML tree; the pane's event filter takes them
    // before the view (GpxTreetDragOver, GpxTreeDragDrop).
    tree->setAcceptDrops(true);
    tree->setDragDropMode(QAbstractItemView::DropOnly);
    connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TGpxListsPane::SelectionChanged);
    tree->installEventFilter(this);
    tree->viewport()->installEventFilter(this);
  }
  FGpxObserver = std::make_unique<TGpxListsObserver>(
      std::array<TGpxListModel*, 3>{WaypointsModel, RoutesModel, TracksModel});
  GpxLists.SetObserver(FGpxObserver.get());
  connect(PageControl, &QTabWidget::currentChanged, this, [this] { PageControlChange(); });
}

TGpxListsPane::~TGpxListsPane() {
  GpxLists.SetObserver(nullptr);
}

QTreeView* TGpxListsPane::GpxTree(TGpxListKind list) const {
  switch (list) {
    case TGpxListKind::Waypoints:
      return WaypointsTree;
    case TGpxListKind::Routes:
      return RoutesTree;
    default:
      return TracksTree;
  }
}

TGpxListKind TGpxListsPane::ActiveList() const {
  const int page = PageControl->currentIndex();
  return static_cast<TGpxListKind>(page < 0 ? 0 : page);
}

void TGpxListsPane::RefreshListCounts() {
  const size_t counts[] = {GpxLists.Waypoints.size(), GpxLists.Routes.size(),
                           GpxLists.Tracks.size()};
  for (int l = 0; l < 3; ++l)
    PageControl->setTabText(
        l, QString::fromLatin1(kTabTitles[l]) + QString::number(counts[l]) + QLatin1Char(')'));
  emit CountsChanged(counts[0] + counts[1] + counts[2] > 0);
  PageControlChange();
}

void TGpxListsPane::PageControlChange() {
  const TGpxListKind list = ActiveList();
  emit ActiveListChanged(list);
  QTreeView* tree = GpxTree(list);
  tree->clearSelection();
  tree->setCurrentIndex(QModelIndex());
}

TFinishedOn TGpxListsPane::RunConversion(
    const std::function<TFinishedOn(TConvertContext&)>& command) {
  TConvertContext context{GpxLists, FHost.Messages(), FHost.Feedback(), {}};
  try {
    return command(context);
  } catch (const EConvertError& e) {
    // The record under construction is gone; waypoints added before the
    // error stay, and the counts are not refreshed.
    FHost.Messages().ShowTaskMessage(MessageCaption, kConversionFailed, e.what(), IconError,
                                     ButtonOk);
  } catch (const std::bad_alloc&) {
    ShowMessage(FHost.Messages(), kNoMemoryForCommand, IconError);
  }
  return TFinishedOn::Nothing;
}

void TGpxListsPane::AddFromTree(const TTreeActionInfo& info, TKmlNodeRef node) {
  FinishConversion(
      RunConversion([&](TConvertContext& context) { return RunTreeAction(info, context, node); }));
}

void TGpxListsPane::FinishConversion(TFinishedOn finished) {
  if (finished == TFinishedOn::Nothing) return;
  const auto list = static_cast<TGpxListKind>(static_cast<int>(finished) - 1);
  PageControl->setCurrentIndex(static_cast<int>(list));
  QTreeView* tree = GpxTree(list);
  const int rows = tree->model()->rowCount();
  if (rows > 0) tree->scrollTo(tree->model()->index(rows - 1, 0));
  tree->viewport()->update();
  RefreshListCounts();
}

bool TGpxListsPane::GpxTreetDragOver(const QObject* source) {
  const QTreeView* kml = FKmlPane.KmlTreeView;
  return source == kml && DropAccepted(FKmlPane.KmlModel->NodeRef(kml->currentIndex()));
}

void TGpxListsPane::GpxTreeDragDrop(const QObject* source) {
  if (source != FKmlPane.KmlTreeView) return;
  const TKmlNodeRef node = FKmlPane.KmlModel->NodeRef(FKmlPane.KmlTreeView->currentIndex());
  if (!DropAccepted(node)) return;
  FinishConversion(
      RunConversion([&](TConvertContext& context) { return DropKmlNode(context, node); }));
}

void TGpxListsPane::GpxTreeMouseDown(QTreeView* tree, const QPoint& pos) {
  if (!ItemAreaAt(tree, pos).isValid()) {
    tree->clearSelection();
    tree->setCurrentIndex(QModelIndex());
  }
  emit ListPressed();
}

// "*" on the lists, drags and presses on them; true when the event is taken.
bool TGpxListsPane::eventFilter(QObject* watched, QEvent* event) {
  // The type first: while the window goes away, the trees being destroyed
  // still send events (hiding, children removed), and a half-destroyed tree
  // must not be asked for its viewport.
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::MouseButtonPress:
      break;
    default:
      return false;
  }
  QTreeView* tree = nullptr;
  for (QTreeView* t : {WaypointsTree, RoutesTree, TracksTree}) {
    if (watched == t && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Asterisk &&
        QApplication::focusWidget() == t && t->currentIndex().isValid()) {
      // Everything below the current node, as "Expand items" does.
      const auto* model = static_cast<TGpxListModel*>(t->model());
      ExpandBelow(t, t->currentIndex(), ListNodeCount(GpxLists, model->List()), FHost.Feedback());
      return true;
    }
    if (watched == t->viewport()) tree = t;
  }
  if (tree == nullptr) return false;
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      // Files dragged from elsewhere have no source here: the window's own
      // file drop takes them.
      if (drop->source() == nullptr) return false;
      if (!GpxTreetDragOver(drop->source())) {
        drop->ignore();  // the pointer shows the no-drop shape
        return true;
      }
      drop->setDropAction(Qt::CopyAction);
      drop->accept();
      // The drop is answered first; the conversion and its messages follow.
      if (event->type() == QEvent::Drop) {
        const QObject* source = drop->source();
        QMetaObject::invokeMethod(
            this, [this, source] { GpxTreeDragDrop(source); }, Qt::QueuedConnection);
      }
      return true;
    }
    case QEvent::MouseButtonPress: {
      const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
      GpxTreeMouseDown(tree, pos);
      // Beside a caption (right of it) the press only clears the selection;
      // on the expand buttons and the items the view goes on.
      const QModelIndex row = tree->indexAt(pos);
      return row.isValid() && !ItemAreaAt(tree, pos).isValid() &&
             pos.x() >= tree->visualRect(row).left();
    }
    default:
      return false;
  }
}

void TGpxListsPane::FreeGpxItems() {
  if (ShowsWaitPanel(TWorkKind::Build, GpxLists.NodeCount())) {
    FHost.Feedback().ShowWaitPanel();
    FHost.Feedback().ProcessEvents();
  }
  marovel::FreeGpxItems(GpxLists, TFreeWhich::All);
}

}  // namespace marovel
