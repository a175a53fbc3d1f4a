// The KML document reader: parses the text of a KML document and walks it
// into the KML tree.
#pragma once

#include <string>
#include <string_view>

#include "common/WorkFeedback.h"
#include "convert/Iso8601.h"
#include "kml/KmlTree.h"

namespace marovel {

// Result codes of ReadKmlDocument.
enum : int {
  KmlReadOk = 0,  // read (the tree may still be empty)
  // Not well-formed XML, a DOCTYPE, too deep, a start tag of more than 256
  // attributes, a name whose namespace declaration lies more than 256
  // declarations out, or a failure while walking.
  KmlReadNotReadable = 1,
  KmlReadNoContent = 3,  // the root element has no content
};

struct TKmlReadOptions {
  // Clock and zone used to read time stamps (ParseIso8601).
  TTimeContext TimeContext;
  // Deepest element nesting accepted; deeper documents are not readable.
  int MaxDepth = 1024;
  // The points of recorded tracks (gx:Track) are taken out of the text before
  // it is parsed and read from there, many times quicker than from the
  // parser's tree. False reads them from the tree; the result is the same.
  bool QuickTracks = true;
};

// Parses text (the whole document, UTF-8; an encoding named in the XML
// declaration is ignored) and appends its nodes to tree, which the caller has
// normally emptied with ReleaseKmlTree. Returns KmlReadOk, KmlReadNotReadable
// or KmlReadNoContent. When the walk fails half-way, the nodes made before the
// failure stay in the tree. Sets the busy cursor, disables the actions,
// shows the wait panel and processes events once before parsing; cursor and
// button are restored whatever happens.
int ReadKmlDocument(const std::string& text, TKmlTree& tree, const TKmlReadOptions& options = {},
                    IWorkFeedback& feedback = NoFeedback());
// The same for a text the caller gives away: it is emptied as soon as it is
// parsed, so that a big file's text and its walked tree are not held at once.
int ReadKmlDocument(std::string&& text, TKmlTree& tree, const TKmlReadOptions& options = {},
                    IWorkFeedback& feedback = NoFeedback());

// Releases every item and node of the tree (the tree is empty afterwards).
// Shows the wait panel and processes events once when the tree has more than
// 300 nodes.
void ReleaseKmlTree(TKmlTree& tree, IWorkFeedback& feedback = NoFeedback());

// ---- Coordinate text scans (exposed for tests) ----

// "lon,lat,alt" (blanks anywhere) -> position. "1,2" gives altitude "0",
// "1,2,3,4" altitude "34"; without a comma all three stay empty.
TCoord SplitCoordinate(std::string_view text);

// The clean-up of a path's coordinates text before it is cut into tuples:
// CR, LF and TAB become blanks, runs of blanks one blank, blanks next to a
// comma go, and after each blank every character up to the next "-" or digit
// goes. In place, one pass each.
void CleanCoordinateText(std::string& text);

// Takes the first tuple off the front of rest (the view is advanced) and
// returns its position. Sets complete to false when the text ended before the
// tuple's second number (a lone last number); such a tuple is not a point.
TCoord TakeCoordinateTuple(std::string_view& rest, bool& complete);

// The points of a path's coordinates text, after CleanCoordinateText, the
// way the reader keeps them; with zeroAltitude every altitude is "0".
std::vector<TCoord> SplitCoordinateList(std::string_view text, bool zeroAltitude);

// The position of a recorded track's "coord" text, "lon lat alt" (blanks or
// commas between the numbers). A number stays as written; a value that is
// not a run of number characters (0-9 + - . e) is empty. Without a third
// value the altitude is "0", without a second all three are empty.
TCoord SplitTrackCoordinate(std::string_view text);

// The time of a recorded track's "when" text, trimmed: what ParseIso8601
// gives, read without it for the form trackers write (yyyy-mm-ddThh:mm:ss,
// a fraction of one to three digits, then Z or +hh:mm or -hh:mm). A text
// that ParseIso8601 refuses, with an error or without a time, gives no time
// (Exists false).
TDateTimeZ ReadTrackWhen(std::string_view text, const TTimeContext& context);

}  // namespace marovel
