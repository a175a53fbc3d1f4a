#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/GpxBuilders.h"
#include "gpx/GpxItems.h"
#include "gpx/ItemEditing.h"

namespace marovel {
namespace {

const TRegionalFormats kFormats{};  // yyyy-MM-dd HH:mm
const TTimeContext kContext{EncodeDateTime({2020, 1, 2, 3, 4, 0, 0}), 60};

// A waypoint with a description, a comment and a time.
std::unique_ptr<TWpt> Wpt(const std::string& name) {
  auto wpt = testing::Wpt(name);
  wpt->Desc = "desc of " + name;
  wpt->Cmt = "cmt of " + name;
  wpt->Time = ParseDisplayDateTime("2010-05-28 14:02 GMT+2", kFormats, kContext);
  return wpt;
}

using testing::Rte;
using testing::Trk;

// Waypoints Home, Summit; routes R1 (A, B) and R2 (A); tracks T1 (one
// segment of 2 points, one of 1) and T2 (one segment of 1 point).
struct Lists {
  TGpxLists lists;
  Lists() {
    AddWaypointNode(lists, Wpt("Home"));
    AddWaypointNode(lists, Wpt("Summit"));
    AddRouteNode(lists, Rte("R1", {"A", "B"}));
    AddRouteNode(lists, Rte("R2", {"A"}));
    AddTrackNode(lists, Trk("T1", {2, 1}));
    AddTrackNode(lists, Trk("T2", {1}));
  }
};

TGpxNodeRef Node(TGpxListKind list, int64_t item, int64_t sub = -1, int64_t point = -1,
                 int attribute = -1) {
  return {list, item, sub, point, attribute};
}
constexpr auto W = TGpxListKind::Waypoints;
constexpr auto R = TGpxListKind::Routes;
constexpr auto T = TGpxListKind::Tracks;

// What each kind of node offers the editor, attribute lines standing for
// their record.
TEST(ItemFields, ByKindOfNode) {
  struct Row {
    TGpxNodeRef node;
    TEditedKind kind;
    bool name, time, descCmt, canDelete;
    std::string nameText;
    TGpxNodeRef record;
  };
  const Row rows[] = {
      {Node(W, 1), TEditedKind::Waypoint, true, true, true, true, "Summit", Node(W, 1)},
      {Node(W, 0, -1, -1, 2), TEditedKind::Waypoint, true, true, true, true, "Home", Node(W, 0)},
      {Node(R, 0), TEditedKind::Route, true, false, false, true, "R1", Node(R, 0)},
      {Node(R, 0, 1), TEditedKind::RoutePoint, true, true, true, true, "B", Node(R, 0, 1)},
      {Node(R, 0, 1, -1, 5), TEditedKind::RoutePoint, true, true, true, true, "B", Node(R, 0, 1)},
      {Node(T, 1), TEditedKind::Track, true, false, false, true, "T2", Node(T, 1)},
      {Node(T, 0, 1), TEditedKind::Segment, false, false, false, true, "", Node(T, 0, 1)},
      {Node(T, 0, 0, 1), TEditedKind::TrackPoint, false, true, false, true, "", Node(T, 0, 0, 1)},
      {Node(T, 0, 0, 1, 3), TEditedKind::TrackPoint, false, true, false, true, "",
       Node(T, 0, 0, 1)},
      {TGpxNodeRef{}, TEditedKind::None, false, false, false, false, "", TGpxNodeRef{}},
      {Node(W, 7), TEditedKind::None, false, false, false, false, "", TGpxNodeRef{}},  // gone
  };
  Lists l;
  for (const Row& r : rows) {
    const TItemFields f = ItemFields(l.lists, r.node, kFormats);
    SCOPED_TRACE(static_cast<int>(r.kind));
    EXPECT_EQ(f.Kind, r.kind);
    EXPECT_EQ(f.HasName, r.name);
    EXPECT_EQ(f.HasTime, r.time);
    EXPECT_EQ(f.HasDescCmt, r.descCmt);
    EXPECT_EQ(f.CanDelete, r.canDelete);
    EXPECT_EQ(f.Name, r.nameText);
    EXPECT_EQ(f.Record, r.record);
  }
  const TItemFields home = ItemFields(l.lists, Node(W, 0), kFormats);
  EXPECT_EQ(home.Time, "2010-05-28 14:02 GMT+2");
  EXPECT_EQ(home.Desc, "desc of Home");
  EXPECT_EQ(home.Cmt, "cmt of Home");
}

// Names go through the unique-name rule of their level when they differ
// from the stored one, letter case counting.
TEST(ApplyItemEdits, NamesByLevel) {
  struct Row {
    TGpxNodeRef node;
    std::string typed;
    bool renamed;
    std::string stored;
  };
  const Row rows[] = {
      {Node(W, 1), "Home", true, "Home (1)"},
      {Node(W, 1), "Summit", false, "Summit"},
      {Node(W, 1), "SUMMIT", true, "SUMMIT (1)"},  // its own old name counts
      {Node(W, 1), "  \tPeak \x01", true, "Peak"},
      {Node(W, 1, -1, -1, 0), "", true, ""},  // from an attribute line; empty is a name
      {Node(R, 1), "R1", true, "R1 (1)"},
      {Node(R, 1, 0), "B", true, "B"},      // points of another route do not count
      {Node(R, 0, 0), "b", true, "b (1)"},  // B is a point of the same route
      {Node(T, 1), "t1", true, "t1 (1)"},
  };
  for (const Row& r : rows) {
    Lists l;
    const TItemFields before = ItemFields(l.lists, r.node, kFormats);
    TItemEdits edits{r.typed, before.Time, before.Desc, before.Cmt};
    const TApplyOutcome out = ApplyItemEdits(l.lists, r.node, edits, kFormats, kContext);
    SCOPED_TRACE(r.typed);
    EXPECT_EQ(out.Renamed, r.renamed);
    EXPECT_EQ(ItemFields(l.lists, r.node, kFormats).Name, r.stored);
    if (r.renamed) {
      EXPECT_EQ(out.Name, r.stored);
    }
    EXPECT_EQ(out.Record, before.Record);
  }
  // A renamed waypoint frees its old name and takes the new one.
  Lists l;
  ApplyItemEdits(l.lists, Node(W, 0), {"Base", "", "", ""}, kFormats, kContext);
  EXPECT_EQ(UniqueWaypointName(l.lists, "Home"), "Home");
  EXPECT_EQ(UniqueWaypointName(l.lists, "base"), "base (1)");
}

// Description and comment are stored trimmed; the time is read through the
// display form or ISO 8601, an empty text removing it; an unreadable one
// leaves the time as it was and says so.
TEST(ApplyItemEdits, TimesAndTexts) {
  struct Row {
    std::string typed;
    bool exists;
    std::string shown;  // the display form afterwards
    bool kept;
  };
  const std::string old = "2010-05-28 14:02 GMT+2";
  const Row rows[] = {
      {"", false, "", false},
      {"not a time", true, old, true},
      {"2011-02-03 04:05", true, "2011-02-03 04:05 GMT", false},  // no offset: UTC
      {"2011-02-03 04:05 GMT-3:30", true, "2011-02-03 04:05 GMT-3:30", false},
      {"2011-02-03T04:05:06+01:00", true, "2011-02-03 04:05 GMT+1", false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.typed);
    Lists l;
    const TApplyOutcome applied = ApplyItemEdits(
        l.lists, Node(W, 0, -1, -1, 4), {"Home", r.typed, " d \n", "\tc"}, kFormats, kContext);
    EXPECT_EQ(applied.TimeKept, r.kept);
    const TWpt& wpt = l.lists.Waypoints[0];
    EXPECT_EQ(wpt.Time.Exists, r.exists);
    EXPECT_EQ(FormatDisplayDateTime(wpt.Time, kFormats), r.shown);
    EXPECT_EQ(wpt.Desc, "d");
    EXPECT_EQ(wpt.Cmt, "c");
    EXPECT_EQ(WptAttributeCaption(wpt, 3, kFormats), r.exists ? "Time: " + r.shown : "Time:");

    // A track point takes only the time; its name, if typed, is ignored.
    TTrkSeg& segment = *l.lists.Tracks[0].Segments[0];
    segment.SetTime(1, ParseDisplayDateTime(old, kFormats, kContext));
    const TGpxNodeRef point = Node(T, 0, 0, 1, 2);
    const TApplyOutcome out =
        ApplyItemEdits(l.lists, point, {"x", r.typed, "y", "z"}, kFormats, kContext);
    EXPECT_FALSE(out.Renamed);
    EXPECT_TRUE(out.SelectRecord);
    EXPECT_EQ(out.TimeKept, r.kept);
    EXPECT_EQ(out.Record, Node(T, 0, 0, 1));
    EXPECT_EQ(FormatDisplayDateTime(segment.Time(1), kFormats), r.shown);
    EXPECT_FALSE(segment.Time(0).Exists);
    EXPECT_EQ(l.lists.Tracks[0].Name, "T1");
  }
  EXPECT_EQ(UnreadableTimeMessage("2016-05-28 1000"),
            "Date/Time \"2016-05-28 1000\" cannot be read, the item keeps its time.");
  // A segment has nothing to apply.
  Lists l;
  EXPECT_TRUE(ApplyItemEdits(l.lists, Node(T, 0, 1), {"x", "", "", ""}, kFormats, kContext)
                  .Record.IsNull());
}

// The node whose removal deletes the selected one: a route, segment or track
// left without children goes with it.
TEST(NodeToDelete, CascadesUpwards) {
  struct Row {
    TGpxNodeRef selected;
    TGpxNodeRef removed;
  };
  const Row rows[] = {
      {Node(W, 1, -1, -1, 2), Node(W, 1)},    // Ele line: the waypoint
      {Node(R, 0, 1, -1, 0), Node(R, 0, 1)},  // a point of a route with two
      {Node(R, 1, 0), Node(R, 1)},            // the only point: the route
      {Node(R, 1, 0, -1, 3), Node(R, 1)},
      {Node(T, 0, 0, 1, 0), Node(T, 0, 0, 1)},  // a segment keeps a point
      {Node(T, 0, 1, 0), Node(T, 0, 1)},        // last point: the segment
      {Node(T, 0, 1), Node(T, 0, 1)},           // the track keeps a segment
      {Node(T, 1, 0, 0, 3), Node(T, 1)},        // last point of the last segment
      {Node(T, 1), Node(T, 1)},
      {TGpxNodeRef{}, TGpxNodeRef{}},
  };
  Lists l;
  for (const Row& r : rows) EXPECT_EQ(NodeToDelete(l.lists, r.selected), r.removed);
}

TEST(ListNodeCount, CountsEveryLine) {
  Lists l;
  EXPECT_EQ(ListNodeCount(l.lists, W), 2u * 7);
  EXPECT_EQ(ListNodeCount(l.lists, R), 2u + 3 * 7);
  EXPECT_EQ(ListNodeCount(l.lists, T), 2u + 3 + 4 * 5);
  EXPECT_EQ(ListNodeCount(l.lists, W) + ListNodeCount(l.lists, R) + ListNodeCount(l.lists, T),
            l.lists.NodeCount());
}

}  // namespace
}  // namespace marovel
