// The GPX lists pane: the three trees over the workspace's lists, their tab
// captions, the adding entries of the KML tree's menu, and KML nodes dragged
// onto the lists. Every rule is the core's (TreeActions, ConvertCommands);
// the pane shows, asks and forwards.
#include "gpx/GpxListsPane.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>
#include <string>
#include <vector>

#include "common/TaskMessage.h"
#include "common/WorkFeedback.h"
#include "convert/RegionalFormats.h"
#include "gpx/GpxListModel.h"
#include "gpx/ItemEditing.h"
#include "kml/KmlTreeModel.h"
#include "widgets/FormStyle.h"
#include "widgets/Images.h"
#include "widgets/MultiRowTabWidget.h"
#include "widgets/PaneHost.h"
#include "widgets/TreeExpand.h"
#include "workspace/Workspace.h"

namespace marovel {

namespace {

const char* const kTabTitles[] = {"Waypoints (", "Routes (", "Tracks ("};

// The current node of the view a drag comes from, when that view shows the
// KML tree; a null node otherwise.
TKmlNodeRef DraggedKmlNode(const QObject* source) {
  const auto* view = qobject_cast<const QAbstractItemView*>(source);
  if (view == nullptr) return {};
  const auto* model = qobject_cast<const TKmlTreeModel*>(view->model());
  return model != nullptr ? model->NodeRef(view->currentIndex()) : TKmlNodeRef{};
}

}  // namespace

TGpxListsPane::TGpxListsPane(QWidget* panel, IPaneHost& host, TWorkspace& workspace)
    : QObject(panel->window()), Host_(host), Workspace_(workspace) {
  setObjectName("GpxListsPane");
  // The tabs are 115 x 23 and wrap to a second row when their captions need
  // more room than one row has.
  PageControl = new TMultiRowTabWidget(QSize(115, 23), panel);
  PageControl->setObjectName("PageControl");
  PageControl->tabBar()->setObjectName("PageControlTabs");
  PageControl->tabBar()->setAccessibleName(QStringLiteral("GPX lists"));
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
    auto* model = new TGpxListModel(Workspace_.Lists, list, this);
    model->SetFormats(formats);
    *models[l] = model;
    QTreeView* tree = GpxTree(list);
    tree->setModel(model);
    // Drops come only from the KML tree; the pane's event filter takes them
    // before the view (GpxTreetDragOver, GpxTreeDragDrop).
    tree->setAcceptDrops(true);
    tree->setDragDropMode(QAbstractItemView::DropOnly);
    // A change reported by a hidden list's tree names no node of the active
    // list.
    connect(
        tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this, model](const QModelIndex& current) {
          emit CurrentNodeChanged(model == ActiveModel() ? model->NodeRef(current) : TGpxNodeRef{});
        });
    tree->installEventFilter(this);
    tree->viewport()->installEventFilter(this);
  }
  GpxObserver_ = std::make_unique<TGpxListsObserver>(
      std::array<TGpxListModel*, 3>{WaypointsModel, RoutesModel, TracksModel});
  Workspace_.Lists.SetObserver(GpxObserver_.get());
  connect(PageControl, &QTabWidget::currentChanged, this, [this] { PageControlChange(); });
}

TGpxListsPane::~TGpxListsPane() {
  Workspace_.Lists.SetObserver(nullptr);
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

TGpxListModel* TGpxListsPane::ActiveModel() const {
  return static_cast<TGpxListModel*>(GpxTree(ActiveList())->model());
}

void TGpxListsPane::RefreshListCounts() {
  const TGpxLists& lists = Workspace_.Lists;
  const size_t counts[] = {lists.Waypoints.size(), lists.Routes.size(), lists.Tracks.size()};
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

namespace {

// The notices of a conversion, held until its items are on screen: a user
// reads "3 points ... were left out" beside the list that shows what was
// added. A conversion only informs; every notice is answered OK.
class THeldNotices final : public ITaskMessages {
 public:
  int ShowTaskMessage(const std::string& caption, const std::string& instruction,
                      const std::string& content, int icon, int buttons) override {
    Held_.push_back({caption, instruction, content, icon, buttons});
    return ResultOk;
  }
  void ShowTo(ITaskMessages& messages) {
    for (const THeld& h : Held_)
      messages.ShowTaskMessage(h.Caption, h.Instruction, h.Content, h.Icon, h.Buttons);
    Held_.clear();
  }

 private:
  struct THeld {
    std::string Caption, Instruction, Content;
    int Icon, Buttons;
  };
  std::vector<THeld> Held_;
};

}  // namespace

void TGpxListsPane::RunConversion(const std::function<TFinishedOn(TConvertContext&)>& command) {
  TFinishedOn finished = TFinishedOn::Nothing;
  THeldNotices notices;
  // After a conversion error the counts are not refreshed.
  Workspace_.Convert([&](TConvertContext& context) {
    TConvertContext held{context.Lists, notices, context.Feedback, context.Selected};
    finished = command(held);
  });
  FinishConversion(finished);
  notices.ShowTo(Host_.Messages());
}

void TGpxListsPane::AddFromTree(const TTreeActionInfo& info, TKmlNodeRef node) {
  RunConversion([&](TConvertContext& context) { return RunTreeAction(info, context, node); });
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
  const TKmlNodeRef node = DraggedKmlNode(source);
  return !node.IsNull() && DropAccepted(node);
}

void TGpxListsPane::GpxTreeDragDrop(const QObject* source) {
  const TKmlNodeRef node = DraggedKmlNode(source);
  if (node.IsNull() || !DropAccepted(node)) return;
  RunConversion([&](TConvertContext& context) { return DropKmlNode(context, node); });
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
    case QEvent::MouseButtonDblClick:
      break;
    default:
      return false;
  }
  QTreeView* tree = nullptr;
  for (QTreeView* t : {WaypointsTree, RoutesTree, TracksTree}) {
    // "+", Right and double clicks that would open thousands of rows.
    if (watched == t && event->type() == QEvent::KeyPress && QApplication::focusWidget() == t &&
        TakeBigExpansion(t, watched, event, Host_.Feedback()))
      return true;
    if (watched == t->viewport() && event->type() == QEvent::MouseButtonDblClick)
      return TakeBigExpansion(t, watched, event, Host_.Feedback());
    if (watched == t && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier &&
        QApplication::focusWidget() == t) {
      emit DeletePressed();  // "Delete this item", with its question
      return true;
    }
    if (watched == t && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Asterisk &&
        QApplication::focusWidget() == t && t->currentIndex().isValid()) {
      // Everything below the current node, as "Expand items" does.
      const auto* model = static_cast<TGpxListModel*>(t->model());
      ExpandBelow(t, t->currentIndex(), ListNodeCount(Workspace_.Lists, model->List()),
                  Host_.Feedback());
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
      // A press on the branch sign of a node that opens thousands of rows.
      if (TakeBigExpansion(tree, watched, event, Host_.Feedback())) return true;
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
  if (ShowsWaitPanel(TWorkKind::Build, Workspace_.Lists.NodeCount())) {
    Host_.Feedback().ShowWaitPanel();
    Host_.Feedback().ProcessEvents();
  }
  marovel::FreeGpxItems(Workspace_.Lists, TFreeWhich::All);
}

void TGpxListsPane::ShowEdited(const TGpxNodeRef& record, bool select) {
  QTreeView* tree = GpxTree(record.List);
  auto* model = static_cast<TGpxListModel*>(tree->model());
  model->NodeChanged(record);
  if (select) {
    const QModelIndex index = model->IndexOf(record);
    tree->expand(index);
    tree->setCurrentIndex(index);
  }
}

void TGpxListsPane::RemoveNode(const TGpxNodeRef& node) {
  // An open branch of thousands of rows is closed first, in one layout of
  // the view: its rows would otherwise go one persistent index at a time.
  QTreeView* tree = GpxTree(node.List);
  const QModelIndex index = static_cast<TGpxListModel*>(tree->model())->IndexOf(node);
  if (index.isValid() && tree->isExpanded(index) &&
      RowsShownByExpanding(tree, index, kRowsForOneLayout) > kRowsForOneLayout) {
    Host_.Feedback().ShowWaitPanel();
    Host_.Feedback().ProcessEvents();
    CollapseBelow(tree, index);
  }
  RemoveRows(node);
  // The rows are laid out and painted before the idle handler takes the
  // panel away.
  if (tree->updatesEnabled()) LayOutNow(tree);
}

void TGpxListsPane::RemoveRows(const TGpxNodeRef& node) {
  if (node.Level() > 0) {
    static_cast<TGpxListModel*>(GpxTree(node.List)->model())->RemoveBelowItem(node);
    return;
  }
  const auto row = static_cast<size_t>(node.Item);
  switch (node.List) {
    case TGpxListKind::Waypoints:
      Workspace_.Lists.Waypoints.Remove(row);
      break;
    case TGpxListKind::Routes:
      Workspace_.Lists.Routes.Remove(row);
      break;
    case TGpxListKind::Tracks:
      Workspace_.Lists.Tracks.Remove(row);
      break;
  }
}

void TGpxListsPane::FreeList(TGpxListKind list) {
  // The view lets go of its rows in one step, not row by row.
  QTreeView* tree = GpxTree(list);
  tree->clearSelection();
  tree->setCurrentIndex(QModelIndex());
  // Every row goes: the open branches are forgotten at once.
  tree->collapseAll();
  tree->setUpdatesEnabled(false);
  const TFreeWhich which[] = {TFreeWhich::Waypoints, TFreeWhich::Routes, TFreeWhich::Tracks};
  try {
    marovel::FreeGpxItems(Workspace_.Lists, which[static_cast<int>(list)]);
  } catch (...) {
    tree->setUpdatesEnabled(true);
    throw;
  }
  tree->setUpdatesEnabled(true);
  LayOutNow(tree);
}

void TGpxListsPane::FocusActiveList() {
  GpxTree(ActiveList())->setFocus();
}

}  // namespace marovel
