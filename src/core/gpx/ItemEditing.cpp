/*
 * Reads, changes and counts the records behind the nodes of the GPX tree. A node reference is a
 * set of indices that may no longer fit the lists, so ItemFields, ApplyItemEdits and NodeToDelete
 * first check it with Exists and then replace an attribute line by its parent record. KindOf sorts
 * the record into a kind, and a switch on that kind picks the fields to show or to store. Nothing
 * is kept between calls; of the functions here that take the lists, only ApplyItemEdits changes
 * them.
 */
#include "gpx/ItemEditing.h"

#include <cstdint>

namespace marovel {

namespace {

// Size is one past the last position: with size 3, 0 to 2 pass, while -1 and 3 fail.
bool InRange(int64_t index, size_t size) {
  return index >= 0 && static_cast<uint64_t>(index) < size;
}

// For indices that InRange has accepted; a negative one would wrap to a huge position.
size_t At(int64_t index) {
  return static_cast<size_t>(index);
}

// True when every position of the ref names an existing node of its list.
bool Exists(const TGpxLists& lists, const TGpxNodeRef& ref) {
  switch (ref.List) {
    case TGpxListKind::Waypoints:
      // A negative Sub, Point or Attribute means that the level is not used. Attribute has only an
      // upper bound here, so both the waypoint itself and its attribute lines pass.
      return InRange(ref.Item, lists.Waypoints.size()) && ref.Sub < 0 && ref.Point < 0 &&
             ref.Attribute < kWptAttributeCount;
    case TGpxListKind::Routes: {
      if (!InRange(ref.Item, lists.Routes.size()) || ref.Point >= 0) return false;
      if (ref.Sub < 0) return ref.Attribute < 0;
      return InRange(ref.Sub, lists.Routes[At(ref.Item)].Points.size()) &&
             ref.Attribute < kWptAttributeCount;
    }
    case TGpxListKind::Tracks: {
      if (!InRange(ref.Item, lists.Tracks.size())) return false;
      if (ref.Sub < 0) return ref.Point < 0 && ref.Attribute < 0;
      const TTrk& track = lists.Tracks[At(ref.Item)];
      if (!InRange(ref.Sub, track.Segments.size())) return false;
      if (ref.Point < 0) return ref.Attribute < 0;
      return InRange(ref.Point, track.Segments[At(ref.Sub)]->size()) &&
             ref.Attribute < kTrkPtAttributeCount;
    }
  }
  return false;
}

// The depth decides: a track ref with Item 2 alone is a Track, with Sub 0 a Segment, with Point 5
// as well a TrackPoint. Attribute is not looked at.
TEditedKind KindOf(const TGpxNodeRef& record) {
  switch (record.List) {
    case TGpxListKind::Waypoints:
      return TEditedKind::Waypoint;
    case TGpxListKind::Routes:
      return record.Sub < 0 ? TEditedKind::Route : TEditedKind::RoutePoint;
    case TGpxListKind::Tracks:
      if (record.Sub < 0) return TEditedKind::Track;
      return record.Point < 0 ? TEditedKind::Segment : TEditedKind::TrackPoint;
  }
  return TEditedKind::None;
}

// Without the cast, bytes from 0x80 up would be negative where char is signed and pass as <= 0x20,
// so the ends of UTF-8 texts could be cut off.
bool IsTrimmed(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u <= 0x20 || u == 0x7f;
}

void FillPointFields(const TWpt& wpt, const TRegionalFormats& formats, TItemFields& fields) {
  fields.HasName = fields.HasTime = fields.HasDescCmt = true;
  fields.Name = wpt.Name;
  fields.Time = FormatDisplayDateTime(wpt.Time, formats);
  fields.Desc = wpt.Desc;
  fields.Cmt = wpt.Cmt;
}

// The time the field's text gives: none for an empty text; the old time,
// with kept set, for a text that cannot be read (a typing slip must not lose
// the time).
TDateTimeZ EditedTime(const TDateTimeZ& old, const std::string& text,
                      const TRegionalFormats& formats, const TTimeContext& context, bool& kept) {
  TDateTimeZ time = old;
  if (text.empty()) {
    // Only Exists is cleared; the old date and zone stay in the value.
    time.Exists = false;
    return time;
  }
  const TDateTimeZ typed = ParseTypedDateTime(text, formats, context);
  if (typed.Exists) return typed;
  // Set here and never cleared, so the caller must start it at false, as TApplyOutcome does.
  kept = true;
  return time;
}

// Description, comment and time of a waypoint or route point.
void ApplyPointFields(TWpt& wpt, const TItemEdits& edits, const TRegionalFormats& formats,
                      const TTimeContext& context, bool& timeKept) {
  // A text that stays the same stays shared.
  const std::string cmt = TrimEditText(edits.Cmt);
  if (wpt.Cmt != cmt) wpt.Cmt = cmt;
  const std::string desc = TrimEditText(edits.Desc);
  if (wpt.Desc != desc) wpt.Desc = desc;
  wpt.Time = EditedTime(wpt.Time, edits.Time, formats, context, timeKept);
}

}  // namespace

std::string TrimEditText(const std::string& text) {
  size_t first = 0;
  size_t last = text.size();
  while (first < last && IsTrimmed(text[first])) ++first;
  while (last > first && IsTrimmed(text[last - 1])) --last;
  // For "  a b " first stops at 2 and last at 5, giving "a b"; inner blanks stay. A text of blanks
  // only ends with first equal to last and gives an empty string.
  return text.substr(first, last - first);
}

TItemFields ItemFields(const TGpxLists& lists, const TGpxNodeRef& node,
                       const TRegionalFormats& formats) {
  TItemFields fields;
  if (node.IsNull() || !Exists(lists, node)) return fields;
  const TGpxNodeRef record = node.IsAttribute() ? Parent(node) : node;
  fields.Record = record;
  fields.Kind = KindOf(record);
  fields.CanDelete = true;
  const size_t item = At(record.Item);
  switch (fields.Kind) {
    case TEditedKind::Waypoint:
      FillPointFields(lists.Waypoints[item], formats, fields);
      break;
    case TEditedKind::Route:
      fields.HasName = true;
      fields.Name = lists.Routes[item].Name;
      break;
    case TEditedKind::RoutePoint:
      FillPointFields(*lists.Routes[item].Points[At(record.Sub)], formats, fields);
      break;
    case TEditedKind::Track:
      fields.HasName = true;
      fields.Name = lists.Tracks[item].Name;
      break;
    case TEditedKind::TrackPoint:
      fields.HasTime = true;
      fields.Time = FormatDisplayDateTime(
          lists.Tracks[item].Segments[At(record.Sub)]->Time(At(record.Point)), formats);
      break;
    case TEditedKind::Segment:
    case TEditedKind::None:
      break;
  }
  return fields;
}

TApplyOutcome ApplyItemEdits(TGpxLists& lists, const TGpxNodeRef& node, const TItemEdits& edits,
                             const TRegionalFormats& formats, const TTimeContext& context) {
  TApplyOutcome outcome;
  if (node.IsNull() || !Exists(lists, node)) return outcome;
  const TGpxNodeRef record = node.IsAttribute() ? Parent(node) : node;
  const TEditedKind kind = KindOf(record);
  // A segment has no field to store; Record stays null, which tells the caller that there are no
  // captions to redraw.
  if (kind == TEditedKind::Segment) return outcome;
  outcome.Record = record;
  outcome.SelectRecord = kind == TEditedKind::Waypoint || kind == TEditedKind::RoutePoint ||
                         kind == TEditedKind::TrackPoint;
  const size_t item = At(record.Item);
  const std::string name = TrimEditText(edits.Name);

  // Renames through `rename` when the trimmed name differs from `current`.
  auto applyName = [&](const std::string& current, auto unique, auto rename) {
    // Compared before unique runs, so a name left alone is neither made unique nor stored again.
    if (name == current) return;
    outcome.Renamed = true;
    outcome.Name = unique(name);
    rename(outcome.Name);
  };

  switch (kind) {
    case TEditedKind::Waypoint: {
      applyName(
          lists.Waypoints[item].Name,
          [&](const std::string& n) { return UniqueWaypointName(lists, n); },
          [&](const std::string& n) { lists.Waypoints.Rename(item, n); });
      // The item is looked up again by its index after the rename, which relies on Rename leaving
      // it at that position.
      ApplyPointFields(lists.Waypoints[item], edits, formats, context, outcome.TimeKept);
      break;
    }
    case TEditedKind::Route:
      applyName(
          lists.Routes[item].Name, [&](const std::string& n) { return UniqueRouteName(lists, n); },
          [&](const std::string& n) { lists.Routes.Rename(item, n); });
      break;
    case TEditedKind::RoutePoint: {
      TRte& route = lists.Routes[item];
      TRtePt& point = *route.Points[At(record.Sub)];
      applyName(
          point.Name, [&](const std::string& n) { return UniqueChildName(route, n); },
          [&](const std::string& n) { point.Name = n; });
      ApplyPointFields(point, edits, formats, context, outcome.TimeKept);
      break;
    }
    case TEditedKind::Track:
      applyName(
          lists.Tracks[item].Name, [&](const std::string& n) { return UniqueTrackName(lists, n); },
          [&](const std::string& n) { lists.Tracks.Rename(item, n); });
      break;
    case TEditedKind::TrackPoint: {
      TTrkSeg& segment = *lists.Tracks[item].Segments[At(record.Sub)];
      const auto point = At(record.Point);
      // An unreadable text stores the old time again, with TimeKept set.
      segment.SetTime(
          point, EditedTime(segment.Time(point), edits.Time, formats, context, outcome.TimeKept));
      break;
    }
    case TEditedKind::Segment:
    case TEditedKind::None:
      break;
  }
  return outcome;
}

std::string UnreadableTimeMessage(const std::string& text) {
  return "Date/Time \"" + text + "\" cannot be read, the item keeps its time.";
}

// For the only point of a track's only segment, target climbs from the point to the segment to the
// track; with a second segment it stops at the first one's node. A negative Sub marks an item of
// the list itself, where the climb ends.
TGpxNodeRef NodeToDelete(const TGpxLists& lists, const TGpxNodeRef& node) {
  if (node.IsNull() || !Exists(lists, node)) return {};
  TGpxNodeRef target = node.IsAttribute() ? Parent(node) : node;
  // Going up while the parent would be left without children.
  while (target.Sub >= 0 && ChildCount(lists, Parent(target)) == 1) target = Parent(target);
  return target;
}

// A waypoint, route point or track point counts as one node plus its attribute lines, so a route
// with 2 points gives 1 + 2 * (1 + kWptAttributeCount).
size_t ListNodeCount(const TGpxLists& lists, TGpxListKind list) {
  switch (list) {
    case TGpxListKind::Waypoints:
      return lists.Waypoints.size() * (1 + kWptAttributeCount);
    case TGpxListKind::Routes: {
      size_t n = 0;
      for (const auto& rte : lists.Routes.Items())
        n += 1 + rte->Points.size() * (1 + kWptAttributeCount);
      return n;
    }
    case TGpxListKind::Tracks: {
      size_t n = 0;
      for (const auto& trk : lists.Tracks.Items()) {
        // The track and its segments come first, then the points: two segments of 5 points each
        // give 3 + 10 * (1 + kTrkPtAttributeCount).
        n += 1 + trk->Segments.size();
        for (const auto& seg : trk->Segments) n += seg->size() * (1 + kTrkPtAttributeCount);
      }
      return n;
    }
  }
  return 0;
}

}  // namespace marovel
