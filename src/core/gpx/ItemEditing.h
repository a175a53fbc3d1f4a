// The rules of the item editor under the GPX lists: what a selected node
// offers for editing, how the edited texts go into its record, and what
// "Delete this item" takes away. The window shows the fields, asks for
// confirmation and carries out the removal through its views.
#pragma once

#include <cstddef>
#include <string>

#include "convert/DisplayDateTime.h"
#include "convert/Iso8601.h"
#include "gpx/GpxItems.h"

namespace marovel {

// What the editor sees in a node. An attribute line stands for its record.
enum class TEditedKind { None, Waypoint, Route, RoutePoint, Track, Segment, TrackPoint };

// The fields a selected node offers, with their texts from the record.
struct TItemFields {
  TEditedKind Kind = TEditedKind::None;
  TGpxNodeRef Record;  // the node of the record (an attribute line's parent)
  bool HasName = false;
  bool HasTime = false;     // with "now" and "clear"
  bool HasDescCmt = false;  // description and comment, each with "clear"
  bool CanDelete = false;
  std::string Name;
  std::string Time;  // display form, empty without a time
  std::string Desc;
  std::string Cmt;
};

// The node as the editor treats it; a null or vanished ref offers nothing.
TItemFields ItemFields(const TGpxLists& lists, const TGpxNodeRef& node,
                       const TRegionalFormats& formats);

// The texts of the editor's fields, as typed.
struct TItemEdits {
  std::string Name;
  std::string Time;
  std::string Desc;
  std::string Cmt;
};

// What applying changed.
struct TApplyOutcome {
  TGpxNodeRef Record;    // the node whose captions to redraw; null when none
  bool Renamed = false;  // Name holds the stored name
  std::string Name;
  bool SelectRecord = false;  // expand and select the record's node
  // The time's text could not be read: the record keeps the time it had.
  bool TimeKept = false;
};

// Leading and trailing blanks and control characters removed.
std::string TrimEditText(const std::string& text);

// Writes the edited texts into the record of the node, as far as its kind
// has them: a name that differs from the stored one (letter case counting)
// goes through the unique-name operation of its level; description and
// comment are stored trimmed; an empty time text removes the time, any other
// becomes the time it reads as (ParseTypedDateTime), and one that cannot be
// read leaves the time as it was (TimeKept). Items are renamed through their
// list, so that views hear of it.
TApplyOutcome ApplyItemEdits(TGpxLists& lists, const TGpxNodeRef& node, const TItemEdits& edits,
                             const TRegionalFormats& formats, const TTimeContext& context);

// The message for a time text that cannot be read, shown with "Please verify
// and try it again..." (kDropMessageContent) as content and the information
// icon: the text quoted, and that the item keeps its time.
std::string UnreadableTimeMessage(const std::string& text);

// The node whose removal deletes the selected one: its record's node, or the
// route, segment or track that would be left empty without it. Null when
// nothing is selected.
TGpxNodeRef NodeToDelete(const TGpxLists& lists, const TGpxNodeRef& node);

// Every node of one list's tree, attribute lines included.
size_t ListNodeCount(const TGpxLists& lists, TGpxListKind list);

}  // namespace marovel
