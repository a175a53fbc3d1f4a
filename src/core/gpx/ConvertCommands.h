// The conversion commands: KML items of the tree turned into waypoints,
// routes and tracks of the GPX lists. Both fronts run them: the window from
// the tree's menu and from drops on the lists, marovel-cli from its command
// line.
//
// A command answers the list it finished on; the window then makes that
// list's tab the active one and refreshes the counts. A command that found
// nothing to convert shows its message, changes nothing and answers
// TFinishedOn::Nothing.
//
// HtmlToText may throw EConvertError while a point's text is built. The
// command then ends at once with that error: the record under construction is
// dropped, waypoints added one by one before it stay in the list, and the
// caller does not refresh.
#pragma once

#include <string>

#include "common/TaskMessage.h"
#include "common/WorkFeedback.h"
#include "gpx/GpxItems.h"
#include "kml/KmlTree.h"

namespace marovel {

enum class TFinishedOn : uint8_t {
  Nothing,    // nothing added
  Waypoints,  // the waypoint list got new items
  Routes,
  Tracks,
};

// What the commands work on and report to.
struct TConvertContext {
  TGpxLists& Lists;
  ITaskMessages& Messages;
  IWorkFeedback& Feedback;
  // The node the user selected (or dragged). Its caption names what has no
  // name of its own; the menu runs some commands on its parent.
  TKmlNodeRef Selected;
};

// ---- Item rules ----

// TimeWhen, else TimeBegin, else TimeEnd, else no time.
TDateTimeZ ItemTime(const TKmlItem& item);
// Snippet, then a blank and HtmlToText(Description) when that is not empty.
// Without a snippet, and when the conversion changes nothing, it is the
// item's own description text.
TSharedText ItemText(const TKmlItem& item);
// True for KndPoint and KndRtePoint items.
bool IsPointItem(const TKmlItem* item);

// ---- The seven commands ----

// One waypoint from a point node.
TFinishedOn AddWaypoint(TConvertContext& c, TKmlNodeRef node);
// One waypoint per point child of any node.
TFinishedOn AddFolderWaypoints(TConvertContext& c, TKmlNodeRef folderNode);
// One route of the point children (at least two).
TFinishedOn AddFolderWaysAsRoute(TConvertContext& c, TKmlNodeRef folderNode);
// One track with one segment of the point children (or of a leading path's).
TFinishedOn AddFolderWaysAsTrack(TConvertContext& c, TKmlNodeRef folderNode);
// One track with one segment per path of a multi-geometry placemark.
TFinishedOn AddTrkSegWaysAsTrack(TConvertContext& c, TKmlNodeRef nodeSelected);
// One route of every point of every path of a multi-geometry placemark.
TFinishedOn AddTrkSegWaysAsRoute(TConvertContext& c, TKmlNodeRef nodeSelected);
// One waypoint per point of every path of a multi-geometry placemark.
TFinishedOn AddTrkSegAllWays(TConvertContext& c, TKmlNodeRef nodeSelected);

// ---- Counting ----

// The point items among node and everything below it; with a null node, in
// the whole tree.
size_t CountPointItems(const TKmlTree& tree, TKmlNodeRef node);
// "Count waypoints": n + " waypoints", or "No items to count" on an empty tree;
// the wait panel above 300 nodes.
void CountWaypointsCommand(const TKmlTree& tree, TKmlNodeRef selected, ITaskMessages& messages,
                           IWorkFeedback& feedback);

}  // namespace marovel
