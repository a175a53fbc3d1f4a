// The coordinates texts of KML: a point's "lon,lat,alt", and a path's list
// of tuples, cleaned and cut into points.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "kml/KmlTree.h"

namespace marovel {

// 0-9 + - . and e: the characters of a number in a coordinates text.
inline bool IsNumberChar(char c) {
  return CoordinateCharClass(c) != CoordNotNumber;
}

// The clean-up of a path's coordinates text before it is cut into tuples,
// from text to out, which may be text.data() itself (the output never
// overtakes the input): CR, LF and TAB become blanks, runs of blanks one
// blank, blanks next to a comma go, and after each blank every character up
// to the next "-" or digit goes. One pass; returns the length written.
size_t CleanCoordinatesInto(std::string_view text, char* out);

// "lon,lat,alt" (blanks anywhere) -> position. "1,2" gives altitude "0",
// "1,2,3,4" altitude "34"; without a comma all three stay empty. scratch is
// working room.
void SplitCoordinateInto(std::string_view text, TCoord& out, std::string& scratch);

// Takes the first tuple of a cleaned coordinates text off the front of rest
// (the view is advanced) into out. False when the text ended before the
// tuple's second number (a lone last number); such a tuple is not a point.
// u and scratch are working room.
bool TakeTupleInto(std::string_view& rest, TCoord& out, std::string& u, std::string& scratch);

// The points of a coordinates text, cleaned and cut into tuples, into points
// (which must be empty); with zero every altitude is "0". The cleaned text is
// kept as the points' text: plain tuples are read where they stand, any other
// is appended in its split form. spare: memory that may be taken for the
// cleaned text, or null.
void ReadPathPoints(std::string_view raw, bool zero, TPathPoints& points,
                    std::string* spare = nullptr);

}  // namespace marovel
