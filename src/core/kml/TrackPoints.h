// The points of recorded tracks (gx:Track): their "when" and "coord" texts
// read into the points of a path, whether the walk finds them in the parsed
// document or the lifting finds them in its text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "convert/Iso8601.h"
#include "kml/KmlTree.h"

namespace marovel {

// The date of the last "when" of a track that ReadTrackWhen read without
// ParseIso8601: its text and its day count. Tracks hold many times of one
// day in a row.
struct TTrackDay {
  char Date[10] = {};
  double Day = 0;
  bool Set = false;
};

// The time of a recorded track's "when" text, trimmed: what ParseIso8601
// gives, read without it for the form trackers write (yyyy-mm-ddThh:mm:ss,
// a fraction of one to three digits, then Z or +hh:mm or -hh:mm). A text
// that ParseIso8601 refuses, with an error or without a time, gives no time
// (Exists false). With last, the date is taken from there when the text
// starts with it, and the text's own is left there.
TDateTimeZ ReadTrackWhen(std::string_view text, const TTimeContext& context,
                         TTrackDay* last = nullptr);

// Writes the position of a recorded track's "coord" text, "lon lat alt"
// (blanks or commas between the numbers), as "lon,lat,alt " at out, a point
// that TPathPoints reads in place, and answers where it ends: at most
// text.size() + 3 bytes. A number stays as written; a value that is not a
// run of number characters (0-9 + - . e, or E, written e) is empty. Without a third value the
// altitude is "0", without a second all three are empty.
char* WriteTrackCoordinate(std::string_view text, char* out);

// The points of a recorded track, from its when and coord children in
// order: the coords' positions as the text of a path's points (see
// WriteTrackCoordinate) with where each starts, and the whens' times (see
// ReadTrackWhen).
class TTrackPoints {
 public:
  explicit TTrackPoints(const TTimeContext& context) : Context_(&context) {}

  // Room for the children of a track of about `bytes` bytes, with the hint
  // for huge pages (a page fault for each of a million points' small pages
  // is much of a load on a virtual machine; the room is only an estimate, so
  // it is not mapped ahead). Real files take some ninety bytes a point, a
  // third of them for its coord; more points make room for themselves.
  void Reserve(size_t bytes);
  // Gives back room far beyond what the points took.
  void Trim();

  void AddWhen(std::string_view text) { AddTime(ReadTrackWhen(text, *Context_, &Day_)); }
  void AddTime(const TDateTimeZ& time) {
    Times_.push_back(time);
    AnyTime_ = AnyTime_ || time.Exists;
  }

  // A when's text of the form trackers write read straight from the
  // document at p: the "<" that ends it, with its time in t. Null for any
  // other text, which then goes the general road.
  const char* ScanPlainWhen(const char* p, const char* end, TDateTimeZ& t);

  void AddCoord(std::string_view text);

  // A point as WriteTrackCoordinate writes it.
  void AddPoint(std::string_view point) {
    if (Points_.size() + point.size() >= UINT32_MAX) throw std::bad_alloc();
    Starts_.push_back(static_cast<uint32_t>(Points_.size()));
    Points_ += point;
  }

  // A coord's text of the common form (three number runs with one blank
  // between them, as in WriteTrackCoordinate) read straight from the
  // document at p: the "<" that ends it, with its point written at out (up
  // to outEnd, at most kPlainPoint bytes). Null for any other text, which
  // then goes the general road; this one reads each byte once.
  static constexpr size_t kPlainPoint = 128;
  static const char* ScanPlainCoord(const char* p, const char* end, char* out, char*& outEnd);

  // Gives the points to a path: a point per coord, with the time of the
  // when of the same position; whens past the last coord are passed over.
  void MoveTo(TPathPoints& points, bool zeroAltitude);

 private:
  const TTimeContext* Context_;
  std::string Points_;
  std::vector<uint32_t> Starts_;
  std::vector<TDateTimeZ> Times_;  // one per when, Exists false where it has none
  bool AnyTime_ = false;
  TTrackDay Day_;
};

}  // namespace marovel
