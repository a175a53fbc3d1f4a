// The item models over the GPX lists: checked by Qt's model tester while the
// lists change, against the core's own printing of the lists, and for what
// persistent indexes name once rows have moved.
#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QIcon>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QtTest>
#include <memory>
#include <string>
#include <vector>

#include "core/BuildKind.h"
#include "gpx/GpxListModel.h"
#include "kml/KmlTreePrint.h"
#include "widgets/Images.h"

using namespace marovel;

namespace {

using marovel::testing::kOptimized;
using marovel::testing::kSanitized;

const TRegionalFormats kFormats{"dd.MM.yyyy", "H:mm", "AM", "PM"};

TDateTimeZ At(int hour, int minute) {
  TDateTimeZ t;
  t.DateTime = EncodeDateTime({2010, 5, 28, hour, minute, 0, 0});
  t.TimeZone = 120;
  t.Exists = true;
  return t;
}

std::unique_ptr<TWpt> Wpt(const std::string& name, const std::string& lat) {
  auto wpt = std::make_unique<TWpt>();
  wpt->Name = name;
  wpt->SetLat(lat);
  wpt->SetLon("-70.1");
  wpt->Time = At(9, 30);
  wpt->Cmt = "two\nlines";
  return wpt;
}

// Points "P1".., with Lat "<route>.<n>".
std::unique_ptr<TRte> Route(const std::string& name, int points) {
  auto rte = std::make_unique<TRte>();
  rte->Name = name;
  for (int n = 1; n <= points; ++n) {
    auto pt = std::make_unique<TRtePt>();
    pt->Name = "P" + std::to_string(n);
    pt->SetLat(name + "." + std::to_string(n));
    rte->Points.push_back(std::move(pt));
  }
  return rte;
}

// Points with Lat "<segment>.<n>"; every other point has a time.
std::unique_ptr<TTrk> Track(const std::string& name, std::vector<int> points) {
  auto trk = std::make_unique<TTrk>();
  trk->Name = name;
  for (size_t s = 0; s < points.size(); ++s) {
    auto seg = std::make_unique<TTrkSeg>();
    for (int n = 1; n <= points[s]; ++n)
      seg->Append(std::to_string(s + 1) + "." + std::to_string(n), "7", "",
                  n % 2 ? At(10, n) : TDateTimeZ{});
    trk->Segments.push_back(std::move(seg));
  }
  return trk;
}

// The three models over one set of lists, following it through the observer,
// each watched by Qt's model tester.
struct TModels {
  TGpxLists Lists;
  TGpxListModel Waypoints{Lists, TGpxListKind::Waypoints};
  TGpxListModel Routes{Lists, TGpxListKind::Routes};
  TGpxListModel Tracks{Lists, TGpxListKind::Tracks};
  TGpxListsObserver Observer{{&Waypoints, &Routes, &Tracks}};
  std::vector<std::unique_ptr<QAbstractItemModelTester>> Testers;

  TModels() {
    Lists.SetObserver(&Observer);
    for (TGpxListModel* model : All()) {
      model->SetFormats(kFormats);
      Testers.push_back(std::make_unique<QAbstractItemModelTester>(
          model, QAbstractItemModelTester::FailureReportingMode::QtTest));
    }
  }
  std::vector<TGpxListModel*> All() { return {&Waypoints, &Routes, &Tracks}; }
};

// Which of the item pictures an index shows.
int ImageOf(const QModelIndex& index) {
  const qint64 key = index.data(Qt::DecorationRole).value<QIcon>().cacheKey();
  for (int i = 0; i < ItemImageCount; ++i)
    if (ItemImage(i).cacheKey() == key) return i;
  return -1;
}

// The model printed the way the core prints a list. An index that does not
// lead back to itself through parent() and NodeRef / IndexOf is marked.
void PrintModel(const TGpxListModel& model, const QModelIndex& parent, int depth,
                std::string& out) {
  for (int row = 0; row < model.rowCount(parent); ++row) {
    const QModelIndex index = model.index(row, 0, parent);
    out += std::string(2 * depth, ' ') + "[" + std::to_string(ImageOf(index)) + "] ";
    AppendEscapedCaption(out, index.data().toString().toStdString());
    out += "\n";
    if (model.parent(index) != parent || model.IndexOf(model.NodeRef(index)) != index)
      out += "^ lost its way\n";
    PrintModel(model, index, depth + 1, out);
  }
}

QString ModelsText(TModels& m) {
  std::string out;
  const char* const titles[] = {"Waypoints", "Routes", "Tracks"};
  for (TGpxListModel* model : m.All()) {
    out += titles[static_cast<int>(model->List())];
    out += "\n";
    PrintModel(*model, {}, 1, out);
  }
  return QString::fromStdString(out);
}

QString CoreText(const TGpxLists& lists) {
  return QString::fromStdString(GpxListsText(lists, kFormats));
}

// Whether one of the dataChanged signals caught by the spy covers the index.
bool Announced(const QSignalSpy& spy, const QModelIndex& index) {
  for (const QList<QVariant>& args : spy) {
    const auto first = args[0].value<QModelIndex>();
    const auto last = args[1].value<QModelIndex>();
    if (first.parent() == index.parent() && first.row() <= index.row() && index.row() <= last.row())
      return true;
  }
  return false;
}

// A persistent index on the attribute line `line` still names that line
// after `earlier` (a route point, segment or track point before the line's
// own) is removed, and names nothing once the line's own one is removed.
void FollowsItsLine(TGpxListModel& model, const TGpxNodeRef& line, const TGpxNodeRef& earlier) {
  const QPersistentModelIndex kept = model.IndexOf(line);
  QVERIFY(kept.isValid());
  const QString text = kept.data().toString();
  const QString owner = kept.parent().data().toString();

  model.RemoveBelowItem(earlier);
  TGpxNodeRef moved = line;
  --(earlier.Point >= 0 ? moved.Point : moved.Sub);
  QVERIFY(kept.isValid());
  QVERIFY(model.NodeRef(kept) == moved);
  QCOMPARE(kept.data().toString(), text);
  QCOMPARE(kept.parent().data().toString(), owner);

  TGpxNodeRef own = moved;
  own.Attribute = -1;
  if (earlier.Point < 0) own.Point = -1;
  model.RemoveBelowItem(own);
  QVERIFY(!kept.isValid());
}

}  // namespace

class TestGpxListModel : public QObject {
  Q_OBJECT
 private slots:
  void showsWhatTheListsHoldThroughEveryChange() {
    TModels m;
    std::vector<std::unique_ptr<QSignalSpy>> resets;
    for (TGpxListModel* model : m.All()) {
      resets.push_back(std::make_unique<QSignalSpy>(model, &QAbstractItemModel::modelReset));
      resets.push_back(std::make_unique<QSignalSpy>(model, &QAbstractItemModel::layoutChanged));
    }

    AddWaypointNode(m.Lists, Wpt("Refugio", "-33.1"));
    AddWaypointNode(m.Lists, Wpt("Paso", "-33.2"));
    AddWaypointNode(m.Lists, Wpt("Laguna", "-33.3"));
    AddRouteNode(m.Lists, Route("Ridge", 4));
    AddRouteNode(m.Lists, Route("Valley", 2));
    AddTrackNode(m.Lists, Track("Morning", {3, 4, 2}));
    AddTrackNode(m.Lists, Track("Evening", {2}));
    QCOMPARE(ModelsText(m), CoreText(m.Lists));

    m.Lists.Waypoints.Rename(1, "Paso alto");
    m.Lists.Waypoints.Remove(0);
    m.Lists.Routes.Remove(1);
    QCOMPARE(ModelsText(m), CoreText(m.Lists));
    QCOMPARE(m.Waypoints.index(0, 0).data().toString(), QString("Paso alto"));

    m.Routes.RemoveBelowItem({TGpxListKind::Routes, 0, 1});
    m.Tracks.RemoveBelowItem({TGpxListKind::Tracks, 0, 0});
    m.Tracks.RemoveBelowItem({TGpxListKind::Tracks, 0, 0, 1});
    QCOMPARE(ModelsText(m), CoreText(m.Lists));
    // Numbered captions stay with their nodes.
    const QModelIndex segment = m.Tracks.index(0, 0, m.Tracks.index(0, 0));
    QCOMPARE(segment.data().toString(), QString("Segment 2"));
    QCOMPARE(m.Tracks.index(1, 0, segment).data().toString(), QString("Point 3"));
    QCOMPARE(m.Routes.index(1, 0, m.Routes.index(0, 0)).data().toString(), QString("P3"));

    // Refs that name nothing give no index, and the model does not act on them.
    QVERIFY(!m.Tracks.IndexOf({TGpxListKind::Tracks, 0, 5}).isValid());
    QVERIFY(!m.Tracks.IndexOf({TGpxListKind::Routes, 0}).isValid());
    QVERIFY(!m.Waypoints.IndexOf({TGpxListKind::Waypoints, 0, 0}).isValid());
    m.Tracks.RemoveBelowItem({TGpxListKind::Tracks, 0});
    m.Tracks.RemoveBelowItem({TGpxListKind::Tracks, 0, 0, 0, 1});
    QCOMPARE(ModelsText(m), CoreText(m.Lists));

    FreeGpxItems(m.Lists, TFreeWhich::All);
    QCOMPARE(ModelsText(m), QString("Waypoints\nRoutes\nTracks\n"));
    AddTrackNode(m.Lists, Track("Again", {2}));
    QCOMPARE(ModelsText(m), CoreText(m.Lists));

    for (const auto& spy : resets) QCOMPARE(spy->count(), 0);
  }

  void persistentIndexesFollowTheirLines() {
    TModels m;
    AddRouteNode(m.Lists, Route("R", 5));
    AddTrackNode(m.Lists, Track("T", {6}));
    AddTrackNode(m.Lists, Track("U", {2, 3}));

    // Lat of route point 4, and of track point 4 and of point 2 of segment 2.
    FollowsItsLine(m.Routes, {TGpxListKind::Routes, 0, 3, -1, 0}, {TGpxListKind::Routes, 0, 1});
    if (QTest::currentTestFailed()) return;
    FollowsItsLine(m.Tracks, {TGpxListKind::Tracks, 0, 0, 3, 0}, {TGpxListKind::Tracks, 0, 0, 1});
    if (QTest::currentTestFailed()) return;
    FollowsItsLine(m.Tracks, {TGpxListKind::Tracks, 1, 1, 1, 0}, {TGpxListKind::Tracks, 1, 0});
    if (QTest::currentTestFailed()) return;
    QCOMPARE(ModelsText(m), CoreText(m.Lists));
  }

  void aNewRecordInAFreedOneIsANewNode() {
    // The allocator usually hands a freed block out again for the next
    // record of its size: the new nodes must not be taken for the old ones.
    TModels m;
    AddWaypointNode(m.Lists, Wpt("A", "1"));
    AddWaypointNode(m.Lists, Wpt("B", "2"));
    AddWaypointNode(m.Lists, Wpt("C", "3"));
    const QPersistentModelIndex bLat = m.Waypoints.index(0, 0, m.Waypoints.index(1, 0));
    const QPersistentModelIndex cLat = m.Waypoints.index(0, 0, m.Waypoints.index(2, 0));
    m.Lists.Waypoints.Remove(1);
    AddWaypointNode(m.Lists, Wpt("D", "4"));
    QVERIFY(!bLat.isValid());
    QCOMPARE(cLat.data().toString(), QString("Lat: 3"));
    QCOMPARE(cLat.parent().row(), 1);
    const QModelIndex dLat = m.Waypoints.index(0, 0, m.Waypoints.index(2, 0));
    QCOMPARE(dLat.data().toString(), QString("Lat: 4"));
    QCOMPARE(dLat.parent().data().toString(), QString("D"));

    // A route point or segment removed alone: its block goes to the point or
    // segment of the next route or track.
    AddRouteNode(m.Lists, Route("Old", 3));
    AddTrackNode(m.Lists, Track("Old", {2, 2}));
    QCOMPARE(ModelsText(m), CoreText(m.Lists));
    m.Routes.RemoveBelowItem({TGpxListKind::Routes, 0, 2});
    m.Tracks.RemoveBelowItem({TGpxListKind::Tracks, 0, 1});
    AddRouteNode(m.Lists, Route("New", 1));
    AddTrackNode(m.Lists, Track("New", {1}));
    QCOMPARE(ModelsText(m), CoreText(m.Lists));

    // Whole items removed: while other records hold their blocks, the points
    // and segments of the next ones take the blocks of the old points and
    // segments.
    m.Lists.Routes.Remove(0);
    m.Lists.Tracks.Remove(0);
    const auto spareRoute = std::make_unique<TRte>();
    const auto spareTrack = std::make_unique<TTrk>();
    AddRouteNode(m.Lists, Route("Newer", 3));
    AddTrackNode(m.Lists, Track("Newer", {2}));
    QCOMPARE(ModelsText(m), CoreText(m.Lists));
  }

  void findsNodesThatMovedFar() {
    // No view and no tester looks in between, so the nodes are looked for
    // only once they are many rows from where they were last seen.
    TGpxLists lists;
    TGpxListModel waypoints(lists, TGpxListKind::Waypoints);
    TGpxListModel routes(lists, TGpxListKind::Routes);
    TGpxListsObserver observer({&waypoints, &routes, nullptr});
    lists.SetObserver(&observer);
    for (int i = 1; i <= 30; ++i) AddWaypointNode(lists, Wpt("W" + std::to_string(i), "0"));
    AddRouteNode(lists, Route("R", 30));
    const QModelIndex lastWaypoint = waypoints.index(29, 0);
    QCOMPARE(waypoints.parent(waypoints.index(0, 0, lastWaypoint)), lastWaypoint);
    const QModelIndex lastPoint = routes.index(29, 0, routes.index(0, 0));
    QCOMPARE(routes.parent(routes.index(0, 0, lastPoint)), lastPoint);

    // Twice, so that what was learnt about the rows the first time is out
    // of date the second.
    for (const int row : {19, 9}) {
      for (int i = 0; i < 10; ++i) {
        lists.Waypoints.Remove(0);
        routes.RemoveBelowItem({TGpxListKind::Routes, 0, 0});
      }
      const QModelIndex wptLat = waypoints.IndexOf({TGpxListKind::Waypoints, row, -1, -1, 0});
      QCOMPARE(waypoints.parent(wptLat).row(), row);
      QCOMPARE(waypoints.parent(wptLat).data().toString(), QString("W30"));
      const QModelIndex rtePtLat = routes.IndexOf({TGpxListKind::Routes, 0, row, -1, 0});
      QCOMPARE(routes.parent(rtePtLat).row(), row);
      QCOMPARE(rtePtLat.data().toString(), QString("Lat: R.30"));
    }
  }

  void announcesChangedCaptions() {
    TModels m;
    AddWaypointNode(m.Lists, Wpt("A", "1"));
    AddWaypointNode(m.Lists, Wpt("B", "2"));
    AddTrackNode(m.Lists, Track("T", {2}));
    QSignalSpy waypointsChanged(&m.Waypoints, &QAbstractItemModel::dataChanged);
    QSignalSpy tracksChanged(&m.Tracks, &QAbstractItemModel::dataChanged);
    const QModelIndex b = m.Waypoints.index(1, 0);
    const QModelIndex bLat = m.Waypoints.index(0, 0, b);
    const QModelIndex bTime = m.Waypoints.index(3, 0, b);
    const QModelIndex segment = m.Tracks.index(0, 0, m.Tracks.index(0, 0));
    const QModelIndex pointTime = m.Tracks.index(3, 0, m.Tracks.index(0, 0, segment));
    QCOMPARE(bTime.data().toString(), QString("Time: 28.05.2010 9:30 GMT+2"));

    m.Lists.Waypoints[1].SetLat("2.5");
    m.Waypoints.NodeChanged({TGpxListKind::Waypoints, 1});
    QVERIFY(Announced(waypointsChanged, b));
    QVERIFY(Announced(waypointsChanged, bLat));
    QCOMPARE(bLat.data().toString(), QString("Lat: 2.5"));

    waypointsChanged.clear();
    m.Lists.Waypoints.Rename(0, "A2");
    QVERIFY(Announced(waypointsChanged, m.Waypoints.index(0, 0)));

    const TRegionalFormats us{"MM/dd/yyyy", "h:mm AP", "AM", "PM"};
    for (TGpxListModel* model : m.All()) model->SetFormats(us);
    QCOMPARE(bTime.data().toString(), QString("Time: 05/28/2010 9:30 AM GMT+2"));
    QVERIFY(Announced(waypointsChanged, bTime));
    QCOMPARE(pointTime.data().toString(), QString("Time: 05/28/2010 10:01 AM GMT+2"));
    QVERIFY(Announced(tracksChanged, pointTime));
  }

  void answersForAMillionPointsAtOnce() {
    const bool timed = kOptimized && !kSanitized;
    const size_t n = timed ? 1'000'000 : 20'000;
    TGpxLists lists;
    TGpxListModel model(lists, TGpxListKind::Tracks);
    TGpxListsObserver observer({nullptr, nullptr, &model});
    lists.SetObserver(&observer);
    auto trk = std::make_unique<TTrk>();
    trk->Name = "Long";
    trk->Segments.push_back(std::make_unique<TTrkSeg>());
    for (size_t i = 0; i < n; ++i) trk->Segments[0]->Append(std::to_string(i), "1", "2");
    AddTrackNode(lists, std::move(trk));

    const QModelIndex segment = model.index(0, 0, model.index(0, 0));
    // An early point goes, so that the rows and numbers of the last ones part.
    model.RemoveBelowItem({TGpxListKind::Tracks, 0, 0, 5});
    QElapsedTimer clock;
    clock.start();
    const int rows = model.rowCount(segment);
    QCOMPARE(size_t(rows), n - 1);
    for (int row = rows - 1000; row < rows; ++row) {
      const QModelIndex point = model.index(row, 0, segment);
      QCOMPARE(point.data().toString(), QString("Point %1").arg(row + 2));
      QCOMPARE(model.rowCount(point), kTrkPtAttributeCount);
      const QModelIndex lat = model.index(0, 0, point);
      QCOMPARE(lat.data().toString(), QString("Lat: %1").arg(row + 1));
      QCOMPARE(model.parent(lat), point);
      QCOMPARE(model.parent(point), segment);
    }
    const qint64 ms = clock.elapsed();
    if (timed) QVERIFY2(ms < 1000, qPrintable(QString("%1 ms").arg(ms)));
  }
};

QTEST_MAIN(TestGpxListModel)
#include "tst_gpxlistmodel.moc"
