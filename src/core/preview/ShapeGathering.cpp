/*
 * Collects the positions of a KML node or a GPX record into one flat list of points, with lines
 * and dots as positions in that list. Points go through AddPoint, which drops an unreadable
 * position; EndLine then turns what was appended since a line's start into a run. KML nodes are
 * walked recursively, GPX records row by row. KML and track gathering stop early once the cancel
 * flag is seen set.
 */
#include "preview/ShapeGathering.h"

namespace marovel {
namespace {

bool Cancelled(const std::atomic<bool>* cancel) {
  return cancel != nullptr && cancel->load(std::memory_order_relaxed);
}

// Appends the point when its position is readable; false when it is not.
bool AddPoint(TPreviewShape& shape, std::string_view lat, std::string_view lon,
              std::string_view alt, const TDateTimeZ& time) {
  TShapePoint p;
  // Nothing is appended unless both read, so positions in Points can fall behind the rows of the
  // source.
  if (!ReadLatitude(lat, p.Lat) || !ReadLongitude(lon, p.Lon)) return false;
  p.Alt = ReadAltitude(alt);
  p.Time = TimeSeconds(time);
  shape.Points.push_back(p);
  return true;
}

void AddDot(TPreviewShape& shape, std::string_view lat, std::string_view lon, std::string_view alt,
            const TDateTimeZ& time, bool highlight) {
  if (!AddPoint(shape, lat, lon, alt, time)) return;
  shape.Dots.push_back(shape.Points.size() - 1);
  if (highlight) shape.Highlight = shape.Points.size() - 1;
}

// Closes the line begun at first (a line needs a point at least).
void EndLine(TPreviewShape& shape, size_t first) {
  // An empty run would break later code: UnwrappedLongitudes reads the point at first without a
  // check.
  if (shape.Points.size() > first) shape.Lines.emplace_back(first, shape.Points.size());
}

void AddPath(TPreviewShape& shape, const TPathPoints& points, size_t highlight,
             const std::atomic<bool>* cancel) {
  const size_t first = shape.Points.size();
  shape.Points.reserve(first + points.size());
  for (size_t i = 0; i < points.size(); ++i) {
    // Looked at every 65536 rows, from row 0; returning here leaves the points without a line.
    if ((i & 0xFFFF) == 0 && Cancelled(cancel)) return;
    const TPathPoints::TTexts t = points.Texts(i);
    // The row is compared but the position stored: row 5 after two dropped rows is position 3 when
    // the shape began empty. An unreadable row sets no highlight.
    if (AddPoint(shape, t.Lat, t.Lon, t.Alt, points.Time(i)) && i == highlight)
      shape.Highlight = shape.Points.size() - 1;
  }
  EndLine(shape, first);
}

void AddKmlNode(TPreviewShape& shape, const TKmlNode& node, size_t highlight,
                const std::atomic<bool>* cancel) {
  if (Cancelled(cancel)) return;
  const TKmlItem* item = node.Data();
  if (item != nullptr && item->Kind == KndPoint) {
    AddDot(shape, item->Point.Lat(), item->Point.Lon(), item->Point.Alt(), item->Time.TimeWhen,
           false);
    return;
  }
  if (const TPathPoints* points = node.PathPoints()) {
    AddPath(shape, *points, highlight, cancel);
    return;
  }
  // The highlight belongs to the selected node's own path, so children get none.
  for (size_t i = 0; i < node.RealChildCount(); ++i)
    AddKmlNode(shape, *node.RealChild(i), TKmlNodeRef::NoPoint, cancel);
}

}  // namespace

TPreviewShape GatherKmlShape(TKmlNodeRef ref, const std::atomic<bool>* cancel) {
  TPreviewShape shape;
  if (ref.IsNull()) return shape;
  // A path point and the leaf lines under it show the whole path; the leaf
  // lines of a point node show the point.
  AddKmlNode(shape, *ref.Node, ref.Point, cancel);
  return shape;
}

TPreviewShape GatherWaypointShape(const TWpt& wpt) {
  TPreviewShape shape;
  AddDot(shape, wpt.Lat(), wpt.Lon(), wpt.Ele(), wpt.Time, false);
  return shape;
}

TPreviewShape GatherRouteShape(const TRte& rte, int64_t highlight) {
  TPreviewShape shape;
  for (size_t i = 0; i < rte.Points.size(); ++i) {
    const TRtePt& p = *rte.Points[i];
    // The signed comparison keeps -1 from matching a row.
    if (AddPoint(shape, p.Lat(), p.Lon(), p.Ele(), p.Time) && static_cast<int64_t>(i) == highlight)
      shape.Highlight = shape.Points.size() - 1;
  }
  EndLine(shape, 0);
  return shape;
}

TPreviewShape GatherTrackShape(const TTrk& trk, int64_t segment, int64_t point,
                               const std::atomic<bool>* cancel) {
  TPreviewShape shape;
  for (size_t s = 0; s < trk.Segments.size(); ++s) {
    const TTrkSeg& seg = *trk.Segments[s];
    const size_t first = shape.Points.size();
    shape.Points.reserve(first + seg.size());
    // Other segments can have the same point row, so the segment must match too.
    const bool highlightHere = static_cast<int64_t>(s) == segment;
    for (size_t i = 0; i < seg.size(); ++i) {
      if ((i & 0xFFFF) == 0 && Cancelled(cancel)) return shape;
      if (AddPoint(shape, seg.Lat(i), seg.Lon(i), seg.Ele(i), seg.Time(i)) && highlightHere &&
          static_cast<int64_t>(i) == point)
        shape.Highlight = shape.Points.size() - 1;
    }
    EndLine(shape, first);
  }
  return shape;
}

}  // namespace marovel
