// The shape of what is selected: a row of the KML tree, or a record of the
// GPX lists.
//
// KML: a point node is a dot; a path (a line, a polygon's ring, a track) is a
// line; a multi-geometry, a folder and a document give everything inside
// them. A path point row, or one of its leaf lines, gives its whole path with
// that point highlighted; a point's leaf line gives the point.
//
// GPX: a waypoint is a dot, a route a line through its points, a track one
// line per segment; a route point, a segment, a track point or an attribute
// line gives its whole record, with the point (if any) highlighted.
//
// Gathering a million points takes a good part of a second; whoever runs it
// away from the window's thread passes a flag that, once set, ends it early
// (the shape is then incomplete and to be thrown away).
#pragma once

#include <atomic>

#include "gpx/GpxItems.h"
#include "kml/KmlTree.h"
#include "preview/PreviewShape.h"

namespace marovel {

TPreviewShape GatherKmlShape(TKmlNodeRef ref, const std::atomic<bool>* cancel = nullptr);

// The GPX records; highlight names the point to highlight: a route point's
// row, or for a track the segment's row and the point's row (-1: none).
TPreviewShape GatherWaypointShape(const TWpt& wpt);
TPreviewShape GatherRouteShape(const TRte& rte, int64_t highlight = -1);
TPreviewShape GatherTrackShape(const TTrk& trk, int64_t segment = -1, int64_t point = -1,
                               const std::atomic<bool>* cancel = nullptr);

}  // namespace marovel
