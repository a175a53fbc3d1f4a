/*
 * Turns the current selection into a job for the pane. Signals from the KML tree, the GPX lists,
 * the focus and the toggle action end in Update, which builds a key for the selected node,
 * compares it with Key_ and starts a job only when they differ or when forced. The finished shape
 * reaches the pane through the jobs' own signal, not through this class. Side_ says which of the
 * two sources counts, and signals from the other one are ignored. The class also owns the map's
 * tile fetcher and restores the pane's height when it is first shown.
 */
#include "preview/PreviewSource.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QStandardPaths>
#include <QTimer>
#include <QTreeView>
#include <algorithm>

#include "gpx/GpxListModel.h"
#include "gpx/GpxListsPane.h"
#include "kml/KmlTreeModel.h"
#include "kml/KmlTreePane.h"
#include "preview/MapCanvas.h"
#include "preview/MapTiles.h"
#include "preview/PreviewJobs.h"
#include "preview/PreviewPane.h"
#include "preview/ShapeGathering.h"
#if MAROVEL_MAP_TILES
#include "preview/TileFetcher.h"
#endif
#include "workspace/Workspace.h"

namespace marovel {

TPreviewSource::TPreviewSource(QSplitter* splitter, TPreviewPane* pane, QAction* toggle,
                               TKmlTreePane* kml, TGpxListsPane* lists, TWorkspace& workspace)
    : QObject(pane),
      Splitter_(splitter),
      Pane_(pane),
      Toggle_(toggle),
      Kml_(kml),
      Lists_(lists),
      Workspace_(workspace),
      Settings_(TPreviewSettings::Load()) {
  Toggle_->setCheckable(true);
  // State and visibility are set before toggled is connected, so that starting up neither saves
  // the settings nor starts a job.
  Toggle_->setChecked(Settings_.Shown);
  Pane_->setVisible(Settings_.Shown);
  Pane_->installEventFilter(this);
  connect(Toggle_, &QAction::toggled, this, &TPreviewSource::Toggle);
  connect(Splitter_, &QSplitter::splitterMoved, this, [this] {
    Settings_.Height = Pane_->height();
    Settings_.Save();
  });
#if MAROVEL_MAP_TILES
  QAction* tiles = Pane_->PreviewPopup->addAction(QStringLiteral("Map tiles..."));
  tiles->setObjectName("MapTilesBt");
  connect(tiles, &QAction::triggered, this, &TPreviewSource::AskTileAddress);
#endif
  ApplyTiles();
  connect(qApp, &QApplication::focusChanged, this,
          [this](QWidget*, QWidget* now) { FocusChanged(now); });

  // The KML tree: its current row; before the tree is replaced, no job may
  // read it any more.
  TKmlTreeModel* model = Kml_->KmlModel;
  // This selection model belongs to the view's present model; giving the view another model would
  // replace it and lose this connection.
  connect(Kml_->KmlTreeView->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
    if (Side_ == TSide::Kml) Update();
  });
  connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
    // A KML job reads the tree itself, so this blocks until no job runs; only then may the nodes
    // go.
    Pane_->Jobs().DropAll();
    // A side of -1 equals no real key (KML uses 0, the lists 1 and up), so a row of the new tree
    // with an old id is not taken for the one shown.
    Key_ = {-1, 0, 0, 0, 0};
  });
  connect(model, &QAbstractItemModel::modelReset, this, [this] {
    if (Side_ == TSide::Kml) Update(true);
  });

  // The GPX lists: the current node of the active list, and every change of
  // the records.
  connect(Lists_, &TGpxListsPane::CurrentNodeChanged, this, [this] {
    if (Side_ == TSide::Gpx) Update();
  });
  connect(Lists_, &TGpxListsPane::ActiveListChanged, this, [this] {
    if (Side_ == TSide::Gpx) Update();
  });
  for (TGpxListModel* list : {Lists_->WaypointsModel, Lists_->RoutesModel, Lists_->TracksModel}) {
    connect(list, &QAbstractItemModel::dataChanged, this, &TPreviewSource::ScheduleRefresh);
    connect(list, &QAbstractItemModel::rowsRemoved, this, &TPreviewSource::ScheduleRefresh);
    connect(list, &QAbstractItemModel::rowsInserted, this, &TPreviewSource::ScheduleRefresh);
    connect(list, &QAbstractItemModel::modelReset, this, &TPreviewSource::ScheduleRefresh);
  }
}

void TPreviewSource::ApplyTiles() {
#if MAROVEL_MAP_TILES
  // The map holds a plain pointer to the fetcher, so it must let go before the fetcher is deleted.
  Pane_->Map->SetTileSource(nullptr);
  delete Tiles_;
  Tiles_ = nullptr;
  if (Settings_.TileAddress.isEmpty()) return;
  TTileSettings tiles;
  tiles.Address = Settings_.TileAddress;
  tiles.CacheFolder =
      QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/tiles");
  // Widened before multiplying: 2048 megabytes are 2147483648 bytes, one more than a 32-bit int
  // holds.
  tiles.CacheLimit = static_cast<qint64>(Settings_.TileCacheMegabytes) * 1024 * 1024;
  Tiles_ = new TTileFetcher(tiles, this);
  connect(Tiles_, &TTileFetcher::TileArrived, Pane_->Map, qOverload<>(&QWidget::update));
  Pane_->Map->SetTileSource(Tiles_);
#endif
}

void TPreviewSource::AskTileAddress() {
  bool ok = false;
  const QString current =
      Settings_.TileAddress.isEmpty() ? QString::fromUtf8(kOsmTileAddress) : Settings_.TileAddress;
  const QString address = QInputDialog::getText(
      Pane_->window(), QStringLiteral("Map tiles"),
      QStringLiteral("Address of a tile server, with {z}, {x} and {y} (empty: no tiles):"),
      QLineEdit::Normal, current, &ok);
  // Cancelling keeps the present address, whereas accepting an empty one turns the tiles off.
  if (!ok) return;
  Settings_.TileAddress = address.trimmed();
  Settings_.Save();
  ApplyTiles();
}

void TPreviewSource::Toggle(bool shown) {
  Pane_->setVisible(shown);
  Settings_.Shown = shown;
  Settings_.Save();
  // Must follow setVisible, because Update prepares nothing for a hidden pane.
  if (shown) Update();
}

// Only the four trees can change the side. Any other widget, or null when the application loses
// the focus, leaves it as it is.
void TPreviewSource::FocusChanged(QWidget* now) {
  TSide side = Side_;
  if (now == Kml_->KmlTreeView) side = TSide::Kml;
  for (QTreeView* tree : {Lists_->WaypointsTree, Lists_->RoutesTree, Lists_->TracksTree})
    if (now == tree) side = TSide::Gpx;
  if (side == Side_) return;
  Side_ = side;
  Update();
}

void TPreviewSource::ScheduleRefresh() {
  // Changes made while the KML side is shown need no note: Key_ then holds no list key, so
  // returning to the lists prepares the record anew. Several signals in one go share a single
  // pending refresh.
  if (Side_ != TSide::Gpx || RefreshPending_) return;
  RefreshPending_ = true;
  // Once the change is complete (the views follow the lists first).
  QTimer::singleShot(0, this, [this] {
    // Cleared before Update, so that a later change can schedule another refresh.
    RefreshPending_ = false;
    if (Side_ == TSide::Gpx) Update(true);
  });
}

void TPreviewSource::Update(bool force) {
  // isHidden tells whether the pane itself was hidden; it stays false while only the window around
  // it is not on screen.
  if (Pane_->isHidden()) {
    Key_ = {-1, 0, 0, 0, 0};  // prepared afresh when shown
    return;
  }
  if (Side_ == TSide::Kml) {
    TKmlTreeModel* model = Kml_->KmlModel;
    const TKmlNodeRef ref = model->NodeRef(Kml_->KmlTreeView->currentIndex());
    const TKey key{0, model->Tree().ToId(ref), 0, 0, 0};
    if (key == Key_ && !force) return;
    Key_ = key;
    // The reference is copied but still points into the live tree, which is why a model reset has
    // to drop the jobs first.
    Pane_->Jobs().Start(
        [ref](const std::atomic<bool>& cancel) { return GatherKmlShape(ref, &cancel); });
    return;
  }
  const TGpxListKind list = Lists_->ActiveList();
  QTreeView* tree = Lists_->GpxTree(list);
  // The cast relies on each list's view having its TGpxListModel set directly, with no proxy model
  // between.
  auto* model = static_cast<TGpxListModel*>(tree->model());
  const TGpxNodeRef node = model->NodeRef(tree->currentIndex());
  const TKey key{1 + static_cast<int>(list), static_cast<uint64_t>(node.Item), node.Sub, node.Point,
                 node.Attribute};
  if (key == Key_ && !force) return;
  Key_ = key;
  TGpxLists& lists = Workspace_.Lists;
  if (node.IsNull()) {
    // An empty shape goes through a job as well, which drops the one still running and clears the
    // pane in the usual way.
    Pane_->Jobs().Start([](const std::atomic<bool>&) { return TPreviewShape{}; });
    return;
  }
  const auto item = static_cast<size_t>(node.Item);
  switch (list) {
    case TGpxListKind::Waypoints: {
      // Copied here, on the window's thread. The shared pointer lets the job's std::function be
      // copied without copying the record again.
      auto wpt = std::make_shared<TWpt>(lists.Waypoints[item]);
      Pane_->Jobs().Start([wpt](const std::atomic<bool>&) { return GatherWaypointShape(*wpt); });
      break;
    }
    case TGpxListKind::Routes: {
      // Only the points are copied, each as a new object, because copied pointers would still lead
      // to the points being edited.
      auto rte = std::make_shared<TRte>();
      for (const auto& point : lists.Routes[item].Points)
        rte->Points.push_back(std::make_unique<TRtePt>(*point));
      Pane_->Jobs().Start([rte, highlight = node.Sub](const std::atomic<bool>&) {
        return GatherRouteShape(*rte, highlight);
      });
      break;
    }
    case TGpxListKind::Tracks: {
      auto trk = std::make_shared<TTrk>();
      for (const auto& segment : lists.Tracks[item].Segments)
        trk->Segments.push_back(std::make_unique<TTrkSeg>(*segment));
      // The flag is passed on so that gathering a long track can stop early; the waypoint and
      // route jobs leave it to the preparation that follows.
      Pane_->Jobs().Start(
          [trk, segment = node.Sub, point = node.Point](const std::atomic<bool>& cancel) {
            return GatherTrackShape(*trk, segment, point, &cancel);
          });
      break;
    }
  }
}

bool TPreviewSource::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Pane_ && event->type() == QEvent::Show && !HeightApplied_) {
    // Sized once the splitter has its own size.
    HeightApplied_ = true;
    QTimer::singleShot(0, this, [this] {
      // The remembered height, or at first a little more than half of the
      // room the lists and the editor leave; within what both sides need.
      const int total = Splitter_->height() - Splitter_->handleWidth();
      const int topLeast = Splitter_->widget(0)->minimumSizeHint().height();
      // With 800 pixels in total and 200 needed above, the first height is 300 + 60 = 360.
      int height = Settings_.Height > 0 ? Settings_.Height : (total - topLeast) / 2 + 60;
      // The pane's minimum wins over the upper part's need: with 250 in total and 200 needed
      // above, the limit of 50 is raised to the minimum of 100.
      height = std::max(Pane_->minimumHeight(), std::min(height, total - topLeast));
      Splitter_->setSizes({total - height, height});
    });
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace marovel
