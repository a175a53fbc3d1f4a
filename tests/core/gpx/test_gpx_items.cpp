#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/BuildKind.h"
#include "core/GpxBuilders.h"
#include "gpx/GpxItems.h"

namespace marovel {
namespace {

using testing::Rte;
using testing::Trk;
using testing::Wpt;

// ---------------------------------------------------------------------------
// Helpers

// The unique name by the plain rule, without any index: try the name, then
// name (1), name (2), ..., looking through every name of the level again from
// the first after each hit, ASCII letters compared without case.
std::string LiteralUniqueName(const std::vector<std::string>& names, const std::string& name) {
  auto lower = [](std::string s) {
    for (char& ch : s)
      if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return s;
  };
  std::string candidate = name;
  std::string lowered = lower(candidate);
  int counter = 1;
  for (size_t i = 0; i < names.size();) {
    if (names[i].size() == lowered.size() && lower(names[i]) == lowered) {
      candidate = name + " (" + std::to_string(counter) + ")";
      lowered = lower(candidate);
      ++counter;
      i = 0;
    } else {
      ++i;
    }
  }
  return candidate;
}

TDateTimeZ At(int year, int month, int day, int hour, int minute, int16_t zone) {
  TDateTimeZ t;
  t.DateTime = EncodeDateTime({year, month, day, hour, minute, 0, 0});
  t.TimeZone = zone;
  t.Exists = true;
  return t;
}

// ---------------------------------------------------------------------------
// Unique names

struct UniqueCase {
  std::vector<std::string> added;     // names given, in turn
  std::vector<std::string> expected;  // names the items get
};

// Each name is made unique against the items before it and appended, in each
// of the three lists (the one rule serves all of them).
TEST(GpxUniqueNames, TableOfCases) {
  const UniqueCase cases[] = {
      {{"Home", "home", "HOME"}, {"Home", "home (1)", "HOME (2)"}},
      {{"A (1)", "A", "A"}, {"A (1)", "A", "A (2)"}},
      {{"A (1)", "A (1)"}, {"A (1)", "A (1) (1)"}},
      {{"a", "a", "a (1)"}, {"a", "a (1)", "a (1) (1)"}},
      {{"x", "x (2)", "x", "x"}, {"x", "x (2)", "x (1)", "x (3)"}},
      {{"b (01)", "b", "b"}, {"b (01)", "b", "b (1)"}},
      {{"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89", "\xC3\xA9T\xC3\xA9"},
       {"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89", "\xC3\xA9T\xC3\xA9 (1)"}},  // only ASCII folds
      {{"", "", ""}, {"", " (1)", " (2)"}},
      {{"Trip", "trip (1)", "TRIP"}, {"Trip", "trip (1)", "TRIP (2)"}},
  };
  for (const UniqueCase& c : cases) {
    TGpxLists lists;
    std::vector<std::string> wpts, rtes, trks;
    for (const std::string& name : c.added) {
      std::string w = UniqueWaypointName(lists, name);
      AddWaypointNode(lists, Wpt(w));
      wpts.push_back(w);
      std::string r = UniqueRouteName(lists, name);
      AddRouteNode(lists, Rte(r, {}));
      rtes.push_back(r);
      std::string t = UniqueTrackName(lists, name);
      AddTrackNode(lists, Trk(t, {}));
      trks.push_back(t);
    }
    EXPECT_EQ(wpts, c.expected) << c.added[0];
    EXPECT_EQ(rtes, c.expected) << c.added[0];
    EXPECT_EQ(trks, c.expected) << c.added[0];
    for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(lists.Waypoints[i].Name, wpts[i]);
  }
}

TEST(GpxUniqueNames, RoutePointsAreMadeUniqueWithinTheirRoute) {
  TGpxLists lists;
  AddRouteNode(lists, Rte("R", {"P", "P", "p", "Q"}));
  AddRouteNode(lists, Rte("S", {"P", "P"}));
  const TRte& r = lists.Routes[0];
  ASSERT_EQ(r.Points.size(), 4u);
  EXPECT_EQ(r.Points[0]->Name, "P");
  EXPECT_EQ(r.Points[1]->Name, "P (1)");
  EXPECT_EQ(r.Points[2]->Name, "p (2)");
  EXPECT_EQ(r.Points[3]->Name, "Q");
  // Another route's points do not count.
  EXPECT_EQ(lists.Routes[1].Points[1]->Name, "P (1)");
  EXPECT_EQ(UniqueChildName(r, "p"), "p (3)");
  EXPECT_EQ(UniqueChildName(r, "q (1)"), "q (1)");
  EXPECT_EQ(UniqueChildName(TRte{}, "P"), "P");
  // Route names are not point names.
  EXPECT_EQ(UniqueRouteName(lists, "P"), "P");
}

// The list's index against the literal rule on random histories of adding,
// renaming and removing, with names that look like numbered ones.
TEST(GpxUniqueNames, ListAgreesWithTheLiteralRuleOnRandomHistories) {
  const std::vector<std::string> alphabet = {
      "a",    "A",     "a (1)",  "A (1)", "a (2)",    "a (3)",   "A (1) (1)", "a (1) (1)",
      "b",    "b (0)", "b (01)", "b (1)", "b (2)",    " (1)",    "",          "a (10)",
      "a (1", "a 1)",  "a  (1)", "B (1)", "\xC3\xA0", "\xC3\x80"};
  for (unsigned seed = 1; seed <= 20; ++seed) {
    std::mt19937 rng(seed);
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    TGpxList<TWpt> list(TGpxListKind::Waypoints);
    std::vector<std::string> model;
    for (int step = 0; step < 300; ++step) {
      const std::string& name = alphabet[pick(alphabet.size())];
      const size_t op = pick(10);
      if (op < 5 || model.empty()) {  // add, made unique first
        const std::string unique = list.UniqueName(name);
        ASSERT_EQ(unique, LiteralUniqueName(model, name)) << "seed " << seed << " step " << step;
        list.Append(Wpt(unique));
        model.push_back(unique);
      } else if (op < 7) {  // rename to a unique name
        const size_t row = pick(model.size());
        const std::string unique = list.UniqueName(name);
        ASSERT_EQ(unique, LiteralUniqueName(model, name)) << "seed " << seed << " step " << step;
        list.Rename(row, unique);
        model[row] = unique;
      } else if (op < 8) {  // rename to any name, duplicates allowed
        const size_t row = pick(model.size());
        list.Rename(row, name);
        model[row] = name;
      } else {  // remove
        const size_t row = pick(model.size());
        list.Remove(row);
        model.erase(model.begin() + static_cast<std::ptrdiff_t>(row));
      }
      ASSERT_EQ(list.size(), model.size());
      for (const std::string& probe : alphabet)
        ASSERT_EQ(list.UniqueName(probe), LiteralUniqueName(model, probe))
            << "seed " << seed << " step " << step << " probe '" << probe << "'";
    }
  }
}

using marovel::testing::kOptimized;
using marovel::testing::kSanitized;

TEST(GpxUniqueNames, HundredThousandWaypointsAreNamedQuickly) {
  constexpr size_t n = 100000;
  TGpxLists lists;
  auto seconds = [](auto work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  const double same = seconds([&] {
    for (size_t i = 0; i < n; ++i)
      AddWaypointNode(lists, Wpt(UniqueWaypointName(lists, "Waypoint")));
  });
  const double distinct = seconds([&] {
    for (size_t i = 0; i < n; ++i)
      AddWaypointNode(lists, Wpt(UniqueWaypointName(lists, "W" + std::to_string(i))));
  });

  ASSERT_EQ(lists.Waypoints.size(), 2 * n);
  EXPECT_EQ(lists.Waypoints[0].Name, "Waypoint");
  bool sameNames = true;
  for (size_t i = 1; i < n && sameNames; ++i)
    sameNames = lists.Waypoints[i].Name == "Waypoint (" + std::to_string(i) + ")";
  for (size_t i = 0; i < n && sameNames; ++i)
    sameNames = lists.Waypoints[n + i].Name == "W" + std::to_string(i);
  EXPECT_TRUE(sameNames);
  EXPECT_EQ(UniqueWaypointName(lists, "WAYPOINT"), "WAYPOINT (100000)");
  EXPECT_EQ(UniqueWaypointName(lists, "w7"), "w7 (1)");

  // Each takes a fraction of a second, and a naming that looks through the
  // level again for every name takes minutes. The bound leaves room for a
  // machine busy with other tests, and more under the sanitizers and without
  // optimisation.
  const double bound = kSanitized || !kOptimized ? 20.0 : 3.0;
  EXPECT_LT(same, bound);
  EXPECT_LT(distinct, bound);
  RecordProperty("one_name_ms", static_cast<int>(same * 1000));
  RecordProperty("distinct_names_ms", static_cast<int>(distinct * 1000));
}

// ---------------------------------------------------------------------------
// The lists as trees

const TRegionalFormats kFormats{};  // yyyy-MM-dd HH:mm

// A waypoint's position is one text, often shared with the KML item it was
// made from: each setter changes its own field only, and only in this record.
TEST(GpxWaypointPosition, SettersChangeOneFieldOfThisRecordOnly) {
  TWpt w;
  EXPECT_TRUE(w.Position().empty());
  w.SetLon("-3.7");
  EXPECT_EQ(w.Lat(), "");
  EXPECT_EQ(w.Lon(), "-3.7");
  EXPECT_EQ(w.Ele(), "");
  w.SetEle("12.5");
  w.SetLat("40.4");
  EXPECT_EQ(w.Lat(), "40.4");
  EXPECT_EQ(w.Lon(), "-3.7");
  EXPECT_EQ(w.Ele(), "12.5");

  TWpt copy;
  copy.SharePosition(w.Position());
  EXPECT_TRUE(copy.Position().SharesWith(w.Position()));
  copy.SetEle("");
  EXPECT_EQ(copy.Ele(), "");
  EXPECT_EQ(copy.Lat(), "40.4");
  EXPECT_EQ(w.Ele(), "12.5");  // the record it shared with keeps its text
  copy.SetLat("");
  copy.SetLon("");
  EXPECT_TRUE(copy.Position().empty());
}

TEST(GpxTrees, PrintedLayoutOfTheThreeLists) {
  TGpxLists lists;
  auto w = Wpt("Home");
  w->SetLat("37.42");
  w->SetLon("-122.08");
  w->SetEle("12.5");
  w->Time = At(2010, 5, 28, 14, 2, 120);
  w->Desc = "d";
  w->Cmt = "c";
  AddWaypointNode(lists, std::move(w));
  auto bare = Wpt("Bare");
  bare->Time = At(2001, 2, 3, 4, 5, 0);
  bare->Time.Exists = false;  // a value without Exists is no time
  AddWaypointNode(lists, std::move(bare));
  AddWaypointNode(lists, nullptr);

  auto r = Rte("Trip", {"A", "a"});
  r->Points[0]->SetLat("1");
  r->Points[1]->Time = At(2010, 5, 28, 0, 5, 0);
  AddRouteNode(lists, std::move(r));
  AddRouteNode(lists, nullptr);

  auto t = Trk("Walk", {3, 3});
  t->Segments[1]->Remove(2);
  t->Segments[1]->Append("", "", "7", At(2010, 5, 28, 12, 0, -210));
  AddTrackNode(lists, std::move(t));
  AddTrackNode(lists, nullptr);

  const std::string trkPt =
      "        [8] Lat: \n"
      "        [8] Lon: \n"
      "        [8] Ele: \n"
      "        [9] Time:\n";
  const std::string expected =
      "Waypoints\n"
      "  [2] Home\n"
      "    [8] Lat: 37.42\n"
      "    [8] Lon: -122.08\n"
      "    [8] Ele: 12.5\n"
      "    [8] Time: 2010-05-28 14:02 GMT+2\n"
      "    [8] Desc: d\n"
      "    [9] Cmt: c\n"
      "  [2] Bare\n"
      "    [8] Lat: \n"
      "    [8] Lon: \n"
      "    [8] Ele: \n"
      "    [8] Time:\n"
      "    [8] Desc: \n"
      "    [9] Cmt: \n"
      "Routes\n"
      "  [3] Trip\n"
      "    [5] A\n"
      "      [8] Lat: 1\n"
      "      [8] Lon: \n"
      "      [8] Ele: \n"
      "      [8] Time:\n"
      "      [8] Desc: \n"
      "      [9] Cmt: \n"
      "    [5] a (1)\n"
      "      [8] Lat: \n"
      "      [8] Lon: \n"
      "      [8] Ele: \n"
      "      [8] Time: 2010-05-28 00:05 GMT\n"
      "      [8] Desc: \n"
      "      [9] Cmt: \n"
      "Tracks\n"
      "  [4] Walk\n"
      "    [6] Segment 1\n"
      "      [5] Point 1\n" +
      trkPt + "      [5] Point 2\n" + trkPt + "      [5] Point 3\n" + trkPt +
      "    [6] Segment 2\n"
      "      [5] Point 1\n" +
      trkPt + "      [5] Point 2\n" + trkPt +
      "      [5] Point 3\n"
      "        [8] Lat: \n"
      "        [8] Lon: \n"
      "        [8] Ele: 7\n"
      "        [9] Time: 2010-05-28 12:00 GMT-3:30\n";
  EXPECT_EQ(GpxListsText(lists, kFormats), expected);
  EXPECT_EQ(GpxListsText(TGpxLists{}, kFormats), "Waypoints\nRoutes\nTracks\n");
}

// Texts taken as written (a KML snippet keeps its line breaks) must not
// break the one line of their node.
TEST(GpxTrees, PrintedCaptionsStayOnOneLine) {
  TGpxLists lists;
  auto w = Wpt("Two\nlines");
  w->Cmt = "a\nb";
  w->Desc = "c\rd\te";
  AddWaypointNode(lists, std::move(w));
  EXPECT_EQ(GpxListsText(lists, kFormats),
            "Waypoints\n"
            "  [2] Two\\nlines\n"
            "    [8] Lat: \n"
            "    [8] Lon: \n"
            "    [8] Ele: \n"
            "    [8] Time:\n"
            "    [8] Desc: c\\rd\\te\n"
            "    [9] Cmt: a\\nb\n"
            "Routes\n"
            "Tracks\n");
  EXPECT_EQ(Caption(lists, {TGpxListKind::Waypoints, 0, -1, -1, 5}, kFormats), "Cmt: a\nb");
}

// Walks every node from the top through Child() and checks that Parent(),
// Row(), CountSiblings(), TopLevelNode() and Level() agree with the walk.
void CheckNavigation(const TGpxLists& lists, const TGpxNodeRef& parent, int depth, size_t& nodes) {
  const size_t count = ChildCount(lists, parent);
  for (size_t row = 0; row < count; ++row) {
    const TGpxNodeRef child = Child(parent, row);
    ++nodes;
    ASSERT_FALSE(child.IsNull());
    EXPECT_EQ(child.List, parent.List);
    EXPECT_EQ(Parent(child), parent);
    EXPECT_EQ(Row(child), row);
    EXPECT_EQ(child.Level(), depth);
    EXPECT_EQ(CountSiblings(lists, child), count);
    TGpxNodeRef top;
    top.List = child.List;
    top.Item = static_cast<int64_t>(row);
    if (depth > 0) top = TopLevelNode(parent);
    EXPECT_EQ(TopLevelNode(child), top);
    EXPECT_EQ(TopLevelNode(child).Level(), 0);
    EXPECT_EQ(child.IsAttribute(), ImageIndex(child) >= 8);
    if (child.IsAttribute()) {
      EXPECT_EQ(ChildCount(lists, child), 0u);
    }
    CheckNavigation(lists, child, depth + 1, nodes);
  }
}

TEST(GpxTrees, NavigationAgreesWithThePrintedTree) {
  TGpxLists lists;
  AddWaypointNode(lists, Wpt("W1"));
  AddWaypointNode(lists, Wpt("W2"));
  AddRouteNode(lists, Rte("R1", {"a", "b", "c"}));
  AddRouteNode(lists, Rte("R2", {}));
  AddTrackNode(lists, Trk("T1", {3, 0, 2}));
  AddTrackNode(lists, Trk("T2", {}));

  size_t nodes = 0;
  for (TGpxListKind list : {TGpxListKind::Waypoints, TGpxListKind::Routes, TGpxListKind::Tracks}) {
    TGpxNodeRef root;
    root.List = list;
    EXPECT_EQ(CountSiblings(lists, root), TopLevelCount(lists, list));  // the tree alone
    CheckNavigation(lists, root, 0, nodes);
  }
  EXPECT_EQ(nodes, lists.NodeCount());
  EXPECT_EQ(nodes, 2u * 7 + (1 + 3 * 7) + 1 + (1 + 3 + 5 * 5) + 1);
  const std::string text = GpxListsText(lists, kFormats);
  EXPECT_EQ(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')), nodes + 3);

  // Pictures by role: the last attribute line of each record has its own.
  TGpxNodeRef seg{TGpxListKind::Tracks, 0, 0};
  EXPECT_EQ(ImageIndex(seg), 6);
  EXPECT_EQ(ImageIndex(Child(Child(seg, 1), 3)), 9);
  EXPECT_EQ(ImageIndex(Child(Child(seg, 1), 2)), 8);
  TGpxNodeRef rtePt{TGpxListKind::Routes, 0, 2};
  EXPECT_EQ(Caption(lists, rtePt, kFormats), "c");
  EXPECT_EQ(ImageIndex(Child(rtePt, 5)), 9);
  EXPECT_EQ(ImageIndex(Child(rtePt, 4)), 8);
  EXPECT_EQ(TopLevelNode(Child(rtePt, 5)), (TGpxNodeRef{TGpxListKind::Routes, 0}));
}

// Segments and track points keep the number they were given when the track
// was added; appending numbers them afresh from 1.
TEST(GpxTrees, TrackNumbersAreGivenOnAddAndKept) {
  TGpxLists lists;
  auto t = Trk("T", {2, 3});
  t->Segments[0]->Number = 9;
  AddTrackNode(lists, std::move(t));
  AddTrackNode(lists, Trk("U", {1}));
  TTrk& trk = lists.Tracks[0];
  EXPECT_EQ(trk.Segments[0]->Number, 1u);
  EXPECT_EQ(trk.Segments[1]->PointNumber(0), 1u);
  EXPECT_EQ(trk.Segments[1]->PointNumber(2), 3u);

  // What the editor does: take out the first segment and a point of the
  // second, rename and remove items around the track.
  trk.Segments.erase(trk.Segments.begin());
  trk.Segments[0]->Remove(0);
  EXPECT_EQ(trk.Segments[0]->PointNumber(0), 2u);
  EXPECT_EQ(trk.Segments[0]->RowOfNumber(3), 1u);
  EXPECT_EQ(trk.Segments[0]->RowOfNumber(1), SIZE_MAX);
  lists.Tracks.Rename(0, "Renamed");
  AddTrackNode(lists, Trk("V", {1}));
  lists.Tracks.Remove(1);
  const std::string text = GpxListsText(lists, kFormats);
  const std::string tracks = text.substr(text.find("Tracks\n"));
  const std::string head =
      "Tracks\n"
      "  [4] Renamed\n"
      "    [6] Segment 2\n"
      "      [5] Point 2\n"
      "        [8] Lat: \n";
  EXPECT_EQ(tracks.substr(0, head.size()), head);
  EXPECT_NE(tracks.find("      [5] Point 3\n"), std::string::npos);
  EXPECT_NE(tracks.find("  [4] V\n    [6] Segment 1\n      [5] Point 1\n"), std::string::npos);
  EXPECT_EQ(tracks.find("Point 1\n"), tracks.rfind("Point 1\n"));
  EXPECT_EQ(UniqueTrackName(lists, "renamed"), "renamed (1)");
  EXPECT_EQ(UniqueTrackName(lists, "T"), "T");
  EXPECT_EQ(UniqueTrackName(lists, "U"), "U");  // removed
}

class RecordingObserver : public IGpxListObserver {
 public:
  std::vector<std::string> Log;
  void BeginAppend(TGpxListKind l, size_t first, size_t count) override {
    Log.push_back(Name(l) + " +" + std::to_string(first) + "," + std::to_string(count));
  }
  void BeginRemove(TGpxListKind l, size_t first, size_t count) override {
    Log.push_back(Name(l) + " -" + std::to_string(first) + "," + std::to_string(count));
  }
  void Renamed(TGpxListKind l, size_t row) override {
    Log.push_back(Name(l) + " ~" + std::to_string(row));
  }

 private:
  static std::string Name(TGpxListKind l) {
    return l == TGpxListKind::Waypoints ? "w" : l == TGpxListKind::Routes ? "r" : "t";
  }
};

TEST(GpxTrees, FreeingChosenListsLeavesTheOthers) {
  TGpxLists lists;
  RecordingObserver observer;
  lists.SetObserver(&observer);
  auto fill = [&] {
    AddWaypointNode(lists, Wpt(UniqueWaypointName(lists, "W")));
    AddWaypointNode(lists, Wpt(UniqueWaypointName(lists, "W")));
    AddRouteNode(lists, Rte(UniqueRouteName(lists, "R"), {"p", "q"}));
    AddTrackNode(lists, Trk(UniqueTrackName(lists, "T"), {2}));
  };
  fill();
  const struct {
    TFreeWhich which;
    size_t w, r, t;
    const char* log;  // what the observer hears
  } cases[] = {
      {TFreeWhich::Routes, 2, 0, 1, "r -0,1"},
      {TFreeWhich::Waypoints, 0, 0, 1, "w -0,2"},
      {TFreeWhich::Routes, 0, 0, 1, ""},  // already empty: nothing to tell
      {TFreeWhich::Tracks, 0, 0, 0, "t -0,1"},
  };
  observer.Log.clear();
  for (const auto& c : cases) {
    FreeGpxItems(lists, c.which);
    EXPECT_EQ(lists.Waypoints.size(), c.w);
    EXPECT_EQ(lists.Routes.size(), c.r);
    EXPECT_EQ(lists.Tracks.size(), c.t);
    EXPECT_EQ(observer.Log.empty() ? "" : observer.Log.back(), c.log);
    observer.Log.clear();
  }
  // The names of freed items are free again; the list fills as at first.
  fill();
  EXPECT_EQ(lists.Waypoints[1].Name, "W (1)");
  EXPECT_EQ(lists.Routes[0].Name, "R");
  EXPECT_EQ(observer.Log, (std::vector<std::string>{"w +0,1", "w +1,1", "r +0,1", "t +0,1"}));
  lists.Waypoints.Rename(1, "X");
  EXPECT_EQ(observer.Log.back(), "w ~1");
  EXPECT_EQ(UniqueWaypointName(lists, "w"), "w (1)");
  FreeGpxItems(lists, TFreeWhich::All);
  EXPECT_EQ(lists.NodeCount(), 0u);
  EXPECT_EQ(UniqueWaypointName(lists, "W"), "W");
  EXPECT_EQ(UniqueRouteName(lists, "R"), "R");
  EXPECT_EQ(UniqueTrackName(lists, "T"), "T");
}

// A segment keeps its points compactly: the texts as given, a time only
// where one was set, numbers that survive removals, and a point found again
// by its number.
TEST(GpxTrackSegment, PointsKeepTextsTimesAndNumbers) {
  TTrkSeg seg;
  seg.Append("1", "2", "");
  seg.Append("12,5", "", "-7", At(2010, 5, 28, 14, 2, 120));
  seg.Append(std::string_view("a\0b", 3), "x", "y");  // a text ends at a NUL
  seg.Append("5", "6", "7");
  ASSERT_EQ(seg.size(), 4u);
  EXPECT_EQ(seg.Lat(1), "12,5");
  EXPECT_EQ(seg.Lon(1), "");
  EXPECT_EQ(seg.Ele(1), "-7");
  EXPECT_EQ(seg.Lat(2), "a");
  EXPECT_FALSE(seg.Time(0).Exists);
  EXPECT_TRUE(seg.Time(1).Exists);
  EXPECT_EQ(seg.Time(1).TimeZone, 120);
  EXPECT_FALSE(seg.Time(3).Exists);

  seg.SetTime(3, At(2011, 1, 1, 0, 0, 0));
  seg.SetTime(1, TDateTimeZ{});
  EXPECT_TRUE(seg.Time(3).Exists);
  EXPECT_FALSE(seg.Time(1).Exists);

  seg.Remove(0);
  seg.Remove(1);  // the point numbered 3
  ASSERT_EQ(seg.size(), 2u);
  EXPECT_EQ(seg.PointNumber(0), 2u);
  EXPECT_EQ(seg.PointNumber(1), 4u);
  EXPECT_EQ(seg.Lat(1), "5");
  EXPECT_TRUE(seg.Time(1).Exists);
  EXPECT_EQ(seg.RowOfNumber(4), 1u);
  EXPECT_EQ(seg.RowOfNumber(3), SIZE_MAX);
  EXPECT_EQ(seg.RowOfNumber(5), SIZE_MAX);
  seg.Append("8", "9", "");
  EXPECT_EQ(seg.PointNumber(2), 5u);
  EXPECT_FALSE(seg.Time(2).Exists);
  seg.Renumber();
  EXPECT_EQ(seg.PointNumber(2), 3u);
  EXPECT_EQ(seg.RowOfNumber(3), 2u);
}

}  // namespace
}  // namespace marovel
