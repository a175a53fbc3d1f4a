// The KML tree's actions: one table of the menu entries (caption, command-line
// name, the kinds they are shown for, the command they run), and the rules of
// dragging a tree node onto a GPX list. The window's menu, its drop handlers
// and marovel-cli all read them from here.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "gpx/ConvertCommands.h"

namespace marovel {

enum class TTreeAction : uint8_t {
  Expand,
  Contract,
  Count,
  AddWay,
  AddAllWay,
  AddAllWayAsRte,
  AddAllWayAsTrk,
  AddFolAsRte,
  AddFolAsTrk,
  AddAllWayOnFol,
  AddTrk,
  AddTrkAsRte,
  AddAllWayOnTrk,
  AddSegAsRte,
  AddSegAsTrk,
  AddAllWayOnSeg,
  AddEverything,
};

// The conversion command an entry runs.
using TConvertCommand = TFinishedOn (*)(TConvertContext&, TKmlNodeRef);

// Bit of a kind in TTreeActionInfo::Kinds.
constexpr uint8_t KindBit(TKind kind) {
  return static_cast<uint8_t>(1u << kind);
}

struct TTreeActionInfo {
  TTreeAction Action;
  const char* MenuItem;  // the menu entry's object name
  const char* Caption;   // the menu entry's text
  const char* CliName;   // the marovel-cli action; null when it has none
  int Image;             // picture of the menu entry
  bool SeparatorBefore;  // a divider stands above the entry
  // The kinds of selected item the entry is shown for; 0 for the three tree
  // entries, shown whenever the tree has nodes.
  uint8_t Kinds;
  // The command, or null for the three tree entries.
  TConvertCommand Command;
  // The command runs on the selected node's parent (nothing without one).
  bool OnParent;
};

// The menu, in order.
extern const std::array<TTreeActionInfo, 17> kTreeActions;

const TTreeActionInfo& TreeActionInfo(TTreeAction action);
// The entry of a marovel-cli action name, or null.
const TTreeActionInfo* FindCliAction(std::string_view name);

// Whether the menu shows the entry, for a tree with or without nodes and the
// item of the selected node (null: nothing selected, or a node without item).
// "Add everything" is shown here for every folder: only the node tells
// whether it is a top-level one.
bool TreeActionVisible(const TTreeActionInfo& info, bool treeHasNodes, const TKmlItem* selected);

// The kind of the node's item, or -1 for a node without one. A path point's
// kind is known by its row; no item is made for it.
int NodeKind(TKmlNodeRef node);
// TreeActionVisible and DropAccepted for a node of the tree.
bool TreeActionVisible(const TTreeActionInfo& info, const TKmlTree& tree, TKmlNodeRef selected);
bool DropAccepted(TKmlNodeRef dragged);

// Runs an adding entry on the selected node; answers the list it finished on.
// The three tree entries are not run here.
TFinishedOn RunTreeAction(const TTreeActionInfo& info, TConvertContext& c, TKmlNodeRef selected);

// ---- Drag and drop ----

// Whether the GPX lists accept a drag of this KML node (the caller checks
// that the drag comes from the KML tree).
bool DropAccepted(const TKmlItem* dragged);

// What dropping the node on any GPX list does: the command that fits its
// kind, or the message that it has no waypoints. Call only for accepted
// drags.
TFinishedOn DropKmlNode(TConvertContext& c, TKmlNodeRef node);

// The content text of the drop messages.
extern const char* const kDropMessageContent;

}  // namespace marovel
