// Recorded tracks, past the XML tree.
//
// A recorded track holds two elements per point, a "when" and a "coord"
// (Google Earth writes all its whens, then all its coords). Built into the
// parser's tree, a track of a million points is four million nodes and
// several hundred megabytes, and parsing them takes many times as long as
// the same points in one coordinates text. So before parsing, a scan lifts
// the when and coord children out of the tracks and reads them on the way;
// each track keeps one comment in their place that names what was read. The
// walk takes a track's points from there when it finds that comment, and
// reads its children otherwise; both roads read the texts alike
// (TTrackPoints).
//
// Only what the parser reads as plain text, unchanged, is lifted: a child
// without attributes whose content is printable ASCII without markup, "]"
// or CR (references to TAB, LF, CR or printable ASCII aside, read as the
// parser reads them, and comments of such bytes between texts, which the
// walk leaves out as well), closed by its own end tag, within the depth
// limit and the bounds of MarkupWithinBounds, with a declared prefix. A track
// with any other when or coord child is left whole (its content is scanned
// once more, without lifting), and so is a track inside a track or inside an
// element whose text the walk reads (a name, a description, coordinates, a
// when...), as the track's texts are part of that text. A text that
// holds the comment's words anywhere is not scanned at all, so no comment of
// a file can pass for one.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/Iso8601.h"
#include "kml/LiftedPoints.h"

namespace marovel {

// Lifts the when and coord children of the tracks of text (see above),
// reading them into lifted, and writes the rest of the text to out. False,
// with both empty, when nothing was lifted: the text is then parsed as it
// is. maxDepth is the reader's depth limit, context the time context of the
// reading.
bool LiftTrackPoints(std::string_view text, int maxDepth, const TTimeContext& context,
                     std::string& out, TLiftedPoints& lifted);

// The pieces of the lifting that the lifting of a text read a piece at a
// time (TTrackLifter) shares.

// The bytes a lifted text may hold.
inline constexpr std::array<bool, 256> kLiftableBytes = [] {
  std::array<bool, 256> table{};
  for (int c = 0x20; c < 0x7F; ++c) table[c] = true;
  table['<'] = table['&'] = table[']'] = false;
  table['\t'] = table['\n'] = true;
  return table;
}();

// Whether a start tag of local name, with prefix (empty: none) bound to uri
// (none: undeclared, or written with a reference), opens a recorded track
// whose points may be lifted: a track without prefix or in the KML or the
// Google extension namespace.
bool NamesLiftableTrack(std::string_view local, std::string_view prefix,
                        std::optional<std::string_view> uri);

// The first byte from p on that may not be lifted ("<" and "&" among them),
// or end.
const char* PlainRunEnd(const char* p, const char* end);

// The reference at p ("&" ...) when it stands for a character a plain text
// may hold (TAB, LF, CR or printable ASCII): that character in c, and where
// the reference ends. Null for any other reference, for one the parser
// would refuse, and for one whose ";" does not come within 12 bytes of p
// (or before end).
const char* ReadLiftableReference(const char* p, const char* end, char& c);

}  // namespace marovel
