#include "kml/KmlCoordinates.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "common/Prefault.h"
#include "convert/TextNumbers.h"

namespace marovel {

namespace {

// Whether any of the eight bytes of word is below 0x21 (blank, TAB, CR and
// LF are). Never false when one is; now and then true when none is.
constexpr bool MayHoldBlank(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHigh = 0x8080808080808080ull;
  return ((word - 0x21 * kOnes) & ~word & kHigh) != 0;
}

// The number run of t starting at i: its end, and whether it holds an "e".
size_t NumberRunEnd(std::string_view t, size_t i, bool& hasE) {
  uint8_t seen = 0;
  for (; i < t.size(); ++i) {
    const uint8_t c = CoordinateCharClass(t[i]);
    if (c == CoordNotNumber) break;
    seen |= c;
  }
  hasE = (seen & CoordExponent) != 0;
  return i;
}

// Where the parts of a plain tuple stand in a text.
struct TPlainTuple {
  size_t Lon = 0, LonEnd = 0, LatEnd = 0, AltEnd = 0;  // AltEnd 0: "lon,lat" only
  size_t Next = 0;                                     // where the next tuple starts
};

// The common tuples "lon,lat,alt" and "lon,lat" (followed by a blank and a
// number, or by the end) with plain numbers at the front of t, found without
// the general road below; false when the tuple is anything else. Gives what
// the general road gives for these tuples.
bool FindPlainTuple(std::string_view t, TPlainTuple& p) {
  const size_t n = t.size();
  size_t i = 0;
  while (i < n && static_cast<unsigned char>(t[i]) <= ' ') ++i;
  bool e1 = false, e2 = false, e3 = false;
  const size_t lonEnd = NumberRunEnd(t, i, e1);
  if (lonEnd == i || e1 || lonEnd == n || t[lonEnd] != ',') return false;
  const size_t latEnd = NumberRunEnd(t, lonEnd + 1, e2);
  if (latEnd == lonEnd + 1 || e2) return false;
  p.Lon = i;
  p.LonEnd = lonEnd;
  p.LatEnd = latEnd;
  if (latEnd < n && t[latEnd] == ',') {
    const size_t altEnd = NumberRunEnd(t, latEnd + 1, e3);
    if (altEnd == latEnd + 1 || e3) return false;
    p.AltEnd = altEnd;
    p.Next = altEnd < n ? altEnd + 1 : n;
    return true;
  }
  if (latEnd == n || (t[latEnd] == ' ' && latEnd + 1 < n && IsNumberChar(t[latEnd + 1]))) {
    p.AltEnd = 0;
    p.Next = latEnd < n ? latEnd + 1 : n;
    return true;
  }
  return false;
}

bool TakePlainTuple(std::string_view& rest, TCoord& out) {
  TPlainTuple p;
  if (!FindPlainTuple(rest, p)) return false;
  out.Lon.assign(rest.substr(p.Lon, p.LonEnd - p.Lon));
  out.Lat.assign(rest.substr(p.LonEnd + 1, p.LatEnd - p.LonEnd - 1));
  if (p.AltEnd)
    out.Alt.assign(rest.substr(p.LatEnd + 1, p.AltEnd - p.LatEnd - 1));
  else
    out.Alt.assign(1, '0');
  rest.remove_prefix(p.Next);
  return true;
}

// Takes the first tuple off rest into out; false for a lone last number.
// Any tuple: the pieces are put together as text and split again.
bool TakeGeneralTuple(std::string_view& rest, TCoord& out, std::string& u, std::string& scratch) {
  const std::string_view t = rest;
  const size_t n = t.size();
  size_t i = 0;
  u.clear();
  auto number = [&]() {
    size_t start = i;
    while (i < n && IsNumberChar(t[i])) ++i;
    return t.substr(start, i - start);
  };
  auto skipOthers = [&]() {
    while (i < n && !IsNumberChar(t[i])) ++i;
  };
  auto appendPiece = [&](std::string_view piece, bool withSeparator) {
    if (piece.find('e') != std::string_view::npos)
      u += '0';
    else
      u += piece;
    if (withSeparator) u += ", ";
  };

  while (i < n && static_cast<unsigned char>(t[i]) <= ' ') ++i;
  std::string_view first = number();
  if (!first.empty()) appendPiece(first, true);
  skipOthers();
  std::string_view second = number();
  // After skipOthers the text is at a number character or at its end, so a
  // missing second number means the text ran out: a lone last number.
  const bool complete = !second.empty();
  if (!second.empty()) appendPiece(second, true);

  bool blank = true, comma = false;
  if (i < n) {
    blank = false;
    size_t start = i;
    skipOthers();
    for (char c : t.substr(start, i - start)) {
      if (c == ' ') blank = true;
      if (c == ',') comma = true;
    }
  }
  if (comma) {
    std::string_view third = number();
    if (!third.empty()) {
      appendPiece(third, false);
      if (i < n) ++i;
    }
  } else if (blank) {
    u += '0';
  }
  rest = t.substr(i);
  SplitCoordinateInto(TrimControl(u), out, scratch);
  return complete;
}

}  // namespace

// The coordinates clean-up in one pass from text to out, which may be
// text.data() itself (the output never overtakes the input). Two stages run
// together: the first turns CR, LF and TAB into blanks, folds runs of blanks
// into one and drops blanks beside a comma; the second drops everything after
// a blank up to the next "-" or digit. A blank of the first stage is held back
// until the next character shows whether a comma takes its place. Returns the
// length written.
size_t CleanCoordinatesInto(std::string_view text, char* out) {
  size_t w = 0;
  char last = 0;             // last character of the first stage (0: none yet)
  bool heldBlank = false;    // first stage: a blank not passed on yet
  bool afterBlank = false;   // second stage: dropping up to a "-" or digit
  auto pass = [&](char c) {  // the second stage
    if (afterBlank) {
      if (c != '-' && (c < '0' || c > '9')) return;
      afterBlank = false;
    }
    out[w++] = c;
    if (c == ' ') afterBlank = true;
  };
  const size_t n = text.size();
  for (size_t r = 0; r < n;) {
    if (!heldBlank && !afterBlank) {
      // Between blanks both stages pass every other character on as it is
      // (commas included): copy such runs without the stages, eight bytes at
      // a time while none of them can be a blank.
      while (r + 8 <= n) {
        uint64_t word;
        std::memcpy(&word, text.data() + r, 8);
        if (MayHoldBlank(word)) break;
        std::memcpy(out + w, &word, 8);
        r += 8;
        w += 8;
        last = text[r - 1];
      }
      for (; r < n; ++r) {
        const char c = text[r];
        if (c == ' ' || c == '\r' || c == '\n' || c == '\t') break;
        out[w++] = c;
        last = c;
      }
      if (r == n) break;
    }
    char c = text[r++];
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
    if (c == ' ') {
      if (last == ' ' || last == ',') continue;
      heldBlank = true;
    } else if (c == ',' && heldBlank) {
      heldBlank = false;  // the comma takes the blank's place
      pass(c);
    } else {
      if (heldBlank) {
        heldBlank = false;
        pass(' ');
      }
      pass(c);
    }
    last = c;
  }
  if (heldBlank) pass(' ');
  return w;
}

void SplitCoordinateInto(std::string_view text, TCoord& out, std::string& scratch) {
  scratch.clear();
  for (char c : text)
    if (c != ' ') scratch.push_back(c);
  std::string_view t = scratch;
  size_t comma = t.find(',');
  if (comma == std::string_view::npos) {
    out.Lat.clear();
    out.Lon.clear();
    out.Alt.clear();
    return;
  }
  out.Lon.assign(t.substr(0, comma));
  t.remove_prefix(comma + 1);
  comma = t.find(',');
  if (comma == std::string_view::npos) {
    out.Lat.assign(t);
    out.Alt.assign(1, '0');
    return;
  }
  out.Lat.assign(t.substr(0, comma));
  out.Alt.clear();
  for (char c : t.substr(comma + 1))
    if (c != ',') out.Alt.push_back(c);
}

bool TakeTupleInto(std::string_view& rest, TCoord& out, std::string& u, std::string& scratch) {
  return TakePlainTuple(rest, out) || TakeGeneralTuple(rest, out, u, scratch);
}

// The points of a coordinates text, cleaned and cut into tuples, into points
// (which must be empty). The cleaned text is kept as the points' text: plain
// tuples are read where they stand, any other is appended in its split form.
void ReadPathPoints(std::string_view raw, bool zero, TPathPoints& points, std::string* spare) {
  // A spare buffer big enough and not much bigger (its memory is already in
  // use) takes the cleaned text; otherwise a new one.
  std::string cleaned;
  if (spare && raw.size() <= spare->size() && raw.size() >= spare->size() / 2) {
    cleaned = std::move(*spare);
    std::string().swap(*spare);
    cleaned.resize(raw.size());
  } else {
    // With room for the blank SetText appends, so that the text is not
    // copied into a buffer twice its size.
    cleaned.reserve(raw.size() + 1);
    PrefaultForWriting(cleaned.data(), cleaned.capacity());
    cleaned.resize(raw.size());
  }
  const size_t end = CleanCoordinatesInto(raw, cleaned.data());
  cleaned.resize(end);
  // At most one tuple per blank, and one more.
  points.Reserve(static_cast<size_t>(std::count(cleaned.begin(), cleaned.end(), ' ')) + 1);
  points.SetText(std::move(cleaned));
  // Positions, not views: appending may move the text.
  TCoord position;
  std::string u, scratch;
  for (size_t at = 0; at < end;) {
    std::string_view rest(points.Text().data() + at, end - at);
    TPlainTuple p;
    if (FindPlainTuple(rest, p)) {
      points.AddInPlace(at + p.Lon);
      at += p.Next;
      continue;
    }
    const bool complete = TakeGeneralTuple(rest, position, u, scratch);
    at = end - rest.size();
    if (complete) points.AddCopy(position.Lon, position.Lat, position.Alt);
  }
  points.SetZeroAltitude(zero);
}

}  // namespace marovel
