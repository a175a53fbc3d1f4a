// The GPX lists in the window: the three trees over the core's lists, their
// tab captions, the KML tree's menu and its adding entries, and dragging KML
// nodes onto the lists. Every rule is the core's (TreeActions,
// ConvertCommands); the window shows, asks and forwards.
#include <QAbstractItemView>
#include <QApplication>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <new>
#include <vector>

#include "common/ConvertError.h"
#include "common/TaskMessage.h"
#include "convert/RegionalFormats.h"
#include "gpx/GpxListModel.h"
#include "gpx/ItemEditing.h"
#include "kml/KmlTreeModel.h"
#include "shell/MainForm.h"

namespace marovel {

namespace {

// Collapses the node, then every expanded node below it (by then hidden, so
// each costs the view little); only expanded nodes are visited.
void CollapseBelow(QTreeView* tree, const QModelIndex& node) {
  std::vector<QModelIndex> open{node};
  tree->collapse(node);
  const QAbstractItemModel* model = tree->model();
  while (!open.empty()) {
    const QModelIndex parent = open.back();
    open.pop_back();
    for (int row = 0, rows = model->rowCount(parent); row < rows; ++row) {
      const QModelIndex child = model->index(row, 0, parent);
      if (tree->isExpanded(child)) {
        tree->collapse(child);
        open.push_back(child);
      }
    }
  }
}

// Expands the node and every node below it that has children.
void ExpandSubtree(QTreeView* tree, const QModelIndex& node) {
  // Qt's own recursive expansion also marks every leaf as expanded, and each
  // mark is a persistent index: on a path of a million points with three
  // lines each, four million of them. Here the view is first told to lay
  // itself out anew (depth 0 expands the node alone), so that each expand
  // below only notes the node until then; only nodes with children are
  // visited for it.
  tree->expandRecursively(node, 0);
  const QAbstractItemModel* model = tree->model();
  std::vector<QModelIndex> open{node};
  while (!open.empty()) {
    const QModelIndex parent = open.back();
    open.pop_back();
    for (int row = 0, rows = model->rowCount(parent); row < rows; ++row) {
      const QModelIndex child = model->index(row, 0, parent);
      if (!model->hasChildren(child)) continue;
      tree->expand(child);
      open.push_back(child);
    }
  }
}

const char* const kTabTitles[] = {"Waypoints (", "Routes (", "Tracks ("};

}  // namespace

void TMainForm::CreateGpxLists() {
  const TRegionalFormats formats = SystemRegionalFormats();
  TGpxListModel** models[] = {&WaypointsModel, &RoutesModel, &TracksModel};
  for (int l = 0; l < 3; ++l) {
    const auto list = static_cast<TGpxListKind>(l);
    auto* model = new TGpxListModel(GpxLists, list, this);
    model->SetFormats(formats);
    *models[l] = model;
    QTreeView* tree = GpxTree(list);
    tree->setModel(model);
    // Drops come only from the KML tree; the window's event filter takes
    // them before the view (GpxTreetDragOver, GpxTreeDragDrop).
    tree->setAcceptDrops(true);
    tree->setDragDropMode(QAbstractItemView::DropOnly);
  }
  FGpxObserver = std::make_unique<TGpxListsObserver>(
      std::array<TGpxListModel*, 3>{WaypointsModel, RoutesModel, TracksModel});
  GpxLists.SetObserver(FGpxObserver.get());
  connect(PageControl, &QTabWidget::currentChanged, this, [this] { PageControlChange(); });
  connect(KmlTreePopup, &QMenu::aboutToShow, this, &TMainForm::KmlTreePopupPopup);
  connect(SaveBt, &QPushButton::clicked, this, &TMainForm::SaveBtClick);
}

QTreeView* TMainForm::GpxTree(TGpxListKind list) const {
  switch (list) {
    case TGpxListKind::Waypoints:
      return WaypointsTree;
    case TGpxListKind::Routes:
      return RoutesTree;
    default:
      return TracksTree;
  }
}

TGpxListKind TMainForm::ActiveList() const {
  const int page = PageControl->currentIndex();
  return static_cast<TGpxListKind>(page < 0 ? 0 : page);
}

void TMainForm::RefreshListCounts() {
  const size_t counts[] = {GpxLists.Waypoints.size(), GpxLists.Routes.size(),
                           GpxLists.Tracks.size()};
  for (int l = 0; l < 3; ++l)
    PageControl->setTabText(
        l, QString::fromLatin1(kTabTitles[l]) + QString::number(counts[l]) + QLatin1Char(')'));
  SaveBt->setEnabled(counts[0] + counts[1] + counts[2] > 0);
  PageControlChange();
}

void TMainForm::PageControlChange() {
  for (QLineEdit* edit : {NameEdit, TimeEdit, DescEdit, CmtEdit}) {
    edit->clear();
    edit->setEnabled(false);
  }
  for (QToolButton* button : {ClearTimeBt, TimeNowBt, ClearDescBt, ClearCmtBt})
    button->setEnabled(false);
  const TGpxListKind list = ActiveList();
  DelAllItemsBt->setEnabled(TopLevelCount(GpxLists, list) > 0);
  QTreeView* tree = GpxTree(list);
  tree->clearSelection();
  tree->setCurrentIndex(QModelIndex());
  ApplyItemBt->setEnabled(false);
  DelItemBt->setEnabled(false);
}

void TMainForm::KmlTreePopupPopup() {
  const TKmlTree& tree = KmlModel->Tree();
  const TKmlNodeRef selected = KmlModel->NodeRef(TreeSelected);
  // The separators are left as they are; every captioned entry is shown
  // exactly when the table says so for the selected node.
  for (QAction* action : KmlTreePopup->actions()) {
    if (action->isSeparator()) continue;
    const TTreeActionInfo* info = nullptr;
    for (const TTreeActionInfo& i : kTreeActions)
      if (action->objectName() == QLatin1String(i.MenuItem)) info = &i;
    if (info) action->setVisible(TreeActionVisible(*info, tree, selected));
  }
}

TFinishedOn TMainForm::RunConversion(const std::function<TFinishedOn(TConvertContext&)>& command) {
  TConvertContext context{GpxLists, Messages(), Feedback(), {}};
  try {
    return command(context);
  } catch (const EConvertError& e) {
    // The record under construction is gone; waypoints added before the
    // error stay, and the counts are not refreshed.
    Messages().ShowTaskMessage(MessageCaption, kConversionFailed, e.what(), IconError, ButtonOk);
  } catch (const std::bad_alloc&) {
    ShowMessage(Messages(), kNoMemoryForCommand, IconError);
  }
  return TFinishedOn::Nothing;
}

void TMainForm::RunTreeMenuAction(const TTreeActionInfo& info) {
  const TKmlNodeRef selected = KmlModel->NodeRef(TreeSelected);
  switch (info.Action) {
    case TTreeAction::Expand:
    case TTreeAction::Contract: {
      if (KmlModel->Tree().NodeCount() > 1000) {
        Feedback().ShowWaitPanel();
        Feedback().ProcessEvents();
      }
      const QModelIndex node = TreeSelected;
      if (info.Action == TTreeAction::Expand) {
        if (node.isValid())
          ExpandSubtree(KmlTreeView, node);
        else
          for (int row = 0, rows = KmlModel->rowCount(); row < rows; ++row)
            ExpandSubtree(KmlTreeView, KmlModel->index(row, 0));
      } else {
        if (node.isValid())
          CollapseBelow(KmlTreeView, node);
        else
          KmlTreeView->collapseAll();
        const QModelIndex first = KmlModel->index(0, 0);
        if (first.isValid() && !KmlTreeView->isExpanded(first)) KmlTreeView->expand(first);
      }
      return;
    }
    case TTreeAction::Count:
      CountWaypointsCommand(KmlModel->Tree(), selected, Messages(), Feedback());
      return;
    default:
      break;
  }
  FinishConversion(RunConversion(
      [&](TConvertContext& context) { return RunTreeAction(info, context, selected); }));
}

void TMainForm::ExpandBelow(QTreeView* tree, const QModelIndex& node, size_t treeNodes) {
  if (treeNodes > 1000) {
    Feedback().ShowWaitPanel();
    Feedback().ProcessEvents();
  }
  ExpandSubtree(tree, node);
}

bool TMainForm::ExpandBelowCurrent(QObject* watched) {
  for (QTreeView* tree : {KmlTreeView, WaypointsTree, RoutesTree, TracksTree}) {
    if (watched != tree || !tree->currentIndex().isValid()) continue;
    const size_t nodes =
        tree == KmlTreeView
            ? KmlModel->Tree().NodeCount()
            : ListNodeCount(GpxLists, static_cast<TGpxListModel*>(tree->model())->List());
    ExpandBelow(tree, tree->currentIndex(), nodes);
    return true;
  }
  return false;
}

void TMainForm::FinishConversion(TFinishedOn finished) {
  if (finished == TFinishedOn::Nothing) return;
  const auto list = static_cast<TGpxListKind>(static_cast<int>(finished) - 1);
  PageControl->setCurrentIndex(static_cast<int>(list));
  QTreeView* tree = GpxTree(list);
  const int rows = tree->model()->rowCount();
  if (rows > 0) tree->scrollTo(tree->model()->index(rows - 1, 0));
  tree->viewport()->update();
  RefreshListCounts();
}

bool TMainForm::GpxTreetDragOver(const QObject* source) {
  return source == KmlTreeView && DropAccepted(KmlModel->NodeRef(KmlTreeView->currentIndex()));
}

void TMainForm::GpxTreeDragDrop(const QObject* source) {
  if (source != KmlTreeView) return;
  const TKmlNodeRef node = KmlModel->NodeRef(KmlTreeView->currentIndex());
  if (!DropAccepted(node)) return;
  FinishConversion(
      RunConversion([&](TConvertContext& context) { return DropKmlNode(context, node); }));
}

void TMainForm::GpxTreeMouseDown(QTreeView* tree, const QPoint& pos) {
  if (!tree->indexAt(pos).isValid()) {
    tree->clearSelection();
    tree->setCurrentIndex(QModelIndex());
  }
  if (CmtTag() == 1) SetCmtPlaceholder();
}

// Drags and presses on the three GPX lists; true when the event is taken.
bool TMainForm::HandleGpxListEvent(QObject* watched, QEvent* event) {
  QTreeView* tree = nullptr;
  for (QTreeView* t : {WaypointsTree, RoutesTree, TracksTree})
    if (t != nullptr && watched == t->viewport()) tree = t;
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
    case QEvent::MouseButtonPress:
      GpxTreeMouseDown(tree, static_cast<QMouseEvent*>(event)->position().toPoint());
      return false;
    default:
      return false;
  }
}

void TMainForm::FreeGpxItems() {
  if (GpxLists.NodeCount() > kWaitPanelThreshold) {
    Feedback().ShowWaitPanel();
    Feedback().ProcessEvents();
  }
  marovel::FreeGpxItems(GpxLists, TFreeWhich::All);
}

}  // namespace marovel
