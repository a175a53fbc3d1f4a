/*
 * Decides which menu entries fit a KML tree node and runs the command of a chosen entry or of a
 * drop. A table row pairs a mask of item kinds with a command: visibility tests the bit of the
 * node's kind in that mask, and running calls the command on the node or its parent. A drop does
 * not use the table but picks its command by a switch on the kind. Both ways store the node in the
 * context's Selected before a command runs and pass on the command's answer.
 */
#include "gpx/TreeActions.h"

#include "gpx/ConvertAll.h"

namespace marovel {

namespace {

constexpr uint8_t kFolder = KindBit(KndFolder);
// Both point kinds share this mask, so an entry that carries it is shown for either.
constexpr uint8_t kPoint = KindBit(KndPoint) | KindBit(KndRtePoint);
constexpr uint8_t kTrack = KindBit(KndRouteSegments);
constexpr uint8_t kSegment = KindBit(KndRoutePoints);
// Documents, and folders at the top of the tree.
constexpr uint8_t kContainer = KindBit(KndDocument) | KindBit(KndFolder);

}  // namespace

// clang-format off
const std::array<TTreeActionInfo, 17> kTreeActions = {{
  {TTreeAction::Expand,         "UtilsExpand",           "Expand items",                      nullptr,                             0, false, 0,        nullptr,               false},
  {TTreeAction::Contract,       "UtilsContract",         "Contract items",                    nullptr,                             1, false, 0,        nullptr,               false},
  {TTreeAction::Count,          "UtilsCount",            "Count waypoints",                   "count-waypoints",                   2, false, 0,        nullptr,               false},
  {TTreeAction::AddWay,         "UtilsAddWayBt",         "Add this Waypoint",                 "add-this-waypoint",                 3, true,  kPoint,   AddWaypoint,           false},
  {TTreeAction::AddAllWay,      "UtilsAddAllWayBt",      "Add all Waypoints",                 "add-all-waypoints",                 3, false, kPoint,   AddFolderWaypoints,    true},
  {TTreeAction::AddAllWayAsRte, "UtilsAddAllWayAsRteBt", "Add all Waypoints as a Route",      "add-all-waypoints-as-a-route",      4, false, kPoint,   AddFolderWaysAsRoute,  true},
  {TTreeAction::AddAllWayAsTrk, "UtilsAddAllWayAsTrkBt", "Add all Waypoints as a Track",      "add-all-waypoints-as-a-track",      5, false, kPoint,   AddFolderWaysAsTrack,  true},
  {TTreeAction::AddFolAsRte,    "UtilsAddFolAsRteBt",    "Add this Folder as a Route",        "add-this-folder-as-a-route",        4, true,  kFolder,  AddFolderWaysAsRoute,  false},
  {TTreeAction::AddFolAsTrk,    "UtilsAddFolAsTrkBt",    "Add this Folder as a Track",        "add-this-folder-as-a-track",        5, false, kFolder,  AddFolderWaysAsTrack,  false},
  {TTreeAction::AddAllWayOnFol, "UtilsAddAllWayOnFolBt", "Add all Waypoints on this Folder",  "add-all-waypoints-on-this-folder",  3, false, kFolder,  AddFolderWaypoints,    false},
  {TTreeAction::AddTrk,         "UtilsAddTrkBt",         "Add this Track",                    "add-this-track",                    5, true,  kTrack,   AddTrkSegWaysAsTrack,  false},
  {TTreeAction::AddTrkAsRte,    "UtilsAddTrkAsRteBt",    "Add this Track as a Route",         "add-this-track-as-a-route",         4, false, kTrack,   AddTrkSegWaysAsRoute,  false},
  {TTreeAction::AddAllWayOnTrk, "UtilsAddAllWayOnTrkBt", "Add all Waypoints on this Track",   "add-all-waypoints-on-this-track",   3, false, kTrack,   AddTrkSegAllWays,      false},
  {TTreeAction::AddSegAsRte,    "UtilsAddSegAsRteBt",    "Add this Segment as a Route",       "add-this-segment-as-a-route",       4, true,  kSegment, AddFolderWaysAsRoute,  false},
  {TTreeAction::AddSegAsTrk,    "UtilsAddSegAsTrkBt",    "Add this Segment as a Track",       "add-this-segment-as-a-track",       5, false, kSegment, AddFolderWaysAsTrack,  false},
  {TTreeAction::AddAllWayOnSeg, "UtilsAddAllWayOnSegBt", "Add all Waypoints on this Segment", "add-all-waypoints-on-this-segment", 3, false, kSegment, AddFolderWaypoints,    false},
  {TTreeAction::AddEverything,  "UtilsAddEverythingBt",  "Add everything",                    "add-everything",                    5, true,  kContainer, AddEverything,       false},
}};
// clang-format on

const TTreeActionInfo& TreeActionInfo(TTreeAction action) {
  // The action's value is the row's index, so the rows must stay in the order of TTreeAction; a
  // new action needs its row at the same place.
  return kTreeActions[static_cast<size_t>(action)];
}

// The match is exact and case-sensitive. Expand and Contract have a null CliName, which must be
// tested before the comparison, since a null pointer cannot be compared as a string.
const TTreeActionInfo* FindCliAction(std::string_view name) {
  for (const TTreeActionInfo& info : kTreeActions)
    if (info.CliName && name == info.CliName) return &info;
  return nullptr;
}

bool TreeActionVisible(const TTreeActionInfo& info, bool treeHasNodes, const TKmlItem* selected) {
  if (!treeHasNodes) return false;
  if (info.Kinds == 0) return true;
  // The mask has eight bits, so a kind of 8 or more can have none in it and is refused before the
  // shift.
  return selected && selected->Kind < 8 && (info.Kinds & KindBit(selected->Kind)) != 0;
}

// Null nodes and leaves are sorted out first, because the last step reads through node.Node. Path
// points are answered before that step as well, so the item is not asked for.
int NodeKind(TKmlNodeRef node) {
  if (node.IsNull() || node.IsLeaf()) return -1;
  if (node.IsPathPoint()) return KndRtePoint;
  const TKmlItem* item = node.Node->Data();
  return item ? item->Kind : -1;
}

// Takes the kind from NodeKind instead of from an item, so path points, which have no item, still
// get the entries for points.
bool TreeActionVisible(const TTreeActionInfo& info, const TKmlTree& tree, TKmlNodeRef selected) {
  if (tree.Empty()) return false;
  if (info.Kinds == 0) return true;
  const int kind = NodeKind(selected);
  // The mask alone would let any folder through; a folder with a parent is turned away here, while
  // documents are left to the mask.
  if (info.Action == TTreeAction::AddEverything && kind == KndFolder && !Parent(selected).IsNull())
    return false;
  return kind >= 0 && kind < 8 && (info.Kinds & KindBit(static_cast<TKind>(kind))) != 0;
}

bool DropAccepted(TKmlNodeRef dragged) {
  if (dragged.IsPathPoint()) return true;
  return !dragged.IsNull() && !dragged.IsLeaf() && DropAccepted(dragged.Node->Data());
}

// An entry without a command leaves the context untouched. Otherwise Selected is the node the user
// chose, even when the command is given its parent: "add-all-waypoints" on a point runs
// AddFolderWaypoints on the node that holds the point, with the point itself as Selected. Selected
// stays set when there is no parent and nothing runs.
TFinishedOn RunTreeAction(const TTreeActionInfo& info, TConvertContext& c, TKmlNodeRef selected) {
  if (!info.Command) return TFinishedOn::Nothing;
  c.Selected = selected;
  TKmlNodeRef node = selected;
  if (info.OnParent) {
    node = Parent(selected);
    if (node.IsNull()) return TFinishedOn::Nothing;
  }
  return info.Command(c, node);
}

// The kinds accepted here are the ones DropKmlNode has a case for. Keep the two switches in step:
// a kind added only here would be accepted as a drag and then do nothing when dropped.
bool DropAccepted(const TKmlItem* dragged) {
  if (!dragged) return false;
  switch (dragged->Kind) {
    case KndFolder:
    case KndPoint:
    case KndRouteSegments:
    case KndRoutePoints:
    case KndRtePoint:
      return true;
    default:
      return false;
  }
}

const char* const kDropMessageContent = "Please verify and try it again...";

namespace {

// Answers Nothing so that a caller can show the message and leave in one return statement.
TFinishedOn DropNotice(TConvertContext& c, const std::string& text) {
  c.Messages.ShowTaskMessage("", text, kDropMessageContent, IconInformation, ButtonOk);
  return TFinishedOn::Nothing;
}

}  // namespace

TFinishedOn DropKmlNode(TConvertContext& c, TKmlNodeRef node) {
  c.Selected = node;
  // Only the presence of children is asked, not their kind, so a folder that holds nothing but
  // other folders gets no notice here and goes on to its command.
  const bool hasChildren = ChildCount(node) > 0;
  switch (NodeKind(node)) {
    case KndFolder:
      if (!hasChildren)
        return DropNotice(c, "Folder \"" + Caption(node) + "\" does not have waypoints.");
      // The same command as the menu's "Add this Folder as a Route"; a dropped track or segment
      // becomes a track instead.
      return AddFolderWaysAsRoute(c, node);
    case KndPoint:
    case KndRtePoint:
      return AddWaypoint(c, node);
    case KndRouteSegments:
      if (!hasChildren)
        return DropNotice(c, "Track \"" + Caption(node) + "\" does not have waypoints.");
      return AddTrkSegWaysAsTrack(c, node);
    case KndRoutePoints:
      if (!hasChildren)
        return DropNotice(c, "Track \"" + Caption(node) + "\" does not have waypoints.");
      return AddFolderWaysAsTrack(c, node);
    default:
      // Reached for documents and for nodes without a kind (-1), with Selected already changed.
      return TFinishedOn::Nothing;
  }
}

}  // namespace marovel
