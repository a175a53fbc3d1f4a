#include "kml/TrackPoints.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "common/ConvertError.h"
#include "common/Prefault.h"
#include "convert/TextNumbers.h"
#include "kml/KmlCoordinates.h"

namespace marovel {

namespace {

// The time of a "when" text of the form trackers write (see ReadTrackWhen),
// as ParseIso8601 reads it; false for any other text. The date comes from
// last when the text starts with it, and is left there.
bool ReadQuickWhen(std::string_view s, TTrackDay* last, TDateTimeZ& t) {
  if (s.size() < 20) return false;
  // count digits at s[at...] as a number.
  auto digits = [&s](size_t at, size_t count, int& value) {
    if (at + count > s.size()) return false;
    value = 0;
    for (size_t i = at; i < at + count; ++i) {
      if (s[i] < '0' || s[i] > '9') return false;
      value = value * 10 + (s[i] - '0');
    }
    return true;
  };
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
  // The date of the last time is not read again.
  const bool sameDay =
      last && last->Set && std::memcmp(s.data(), last->Date, sizeof last->Date) == 0;
  if (!(sameDay || (digits(0, 4, year) && s[4] == '-' && digits(5, 2, month) && s[7] == '-' &&
                    digits(8, 2, day))) ||
      !(s[10] == 'T' || s[10] == 't') || !digits(11, 2, hour) || s[13] != ':' ||
      !digits(14, 2, minute) || s[16] != ':' || !digits(17, 2, second))
    return false;
  size_t pos = 19;
  if (pos < s.size() && s[pos] == '.') {
    size_t end = pos + 1;
    while (end < s.size() && s[end] >= '0' && s[end] <= '9') ++end;
    if (end - pos - 1 < 1 || end - pos - 1 > 3 || !digits(pos + 1, end - pos - 1, ms)) return false;
    pos = end;
  }
  int zone = 0;
  const std::string_view rest = s.substr(pos);
  int zoneHours = 0, zoneMinutes = 0;
  if (rest == "Z" || rest == "z") {
    zone = 0;
  } else if (rest.size() == 6 && (rest[0] == '+' || rest[0] == '-') &&
             digits(pos + 1, 2, zoneHours) && rest[3] == ':' && digits(pos + 4, 2, zoneMinutes)) {
    zone = zoneHours * 60 + zoneMinutes;
    if (rest[0] == '-') zone = -zone;
  } else {
    return false;
  }
  if (!(sameDay || IsValidDate(year, month, day)) || hour >= 24 || minute >= 60 || second >= 60)
    return false;
  double date = 0;
  if (sameDay) {
    date = last->Day;
  } else {
    date = EncodeDate(year, month, day);
    if (last) {
      std::memcpy(last->Date, s.data(), sizeof last->Date);
      last->Day = date;
      last->Set = true;
    }
  }
  // EncodeTime and CombineDateTime, as every time of a track goes through here.
  const int64_t msOfDay = ((hour * 60LL + minute) * 60 + second) * 1000 + ms;
  const double time = static_cast<double>(msOfDay) / 86400000;
  t.DateTime = date >= 0 ? date + time : date - time;
  t.TimeZone = static_cast<int16_t>(zone);
  t.Exists = true;
  return true;
}

// The common form of a coord text, three number runs with one blank between
// them, read from p on and written at out with commas for the blanks. Stops
// at the first byte of another kind, at end, or when out reaches limit, and
// answers where it stopped, with out advanced; three tells whether what was
// read is three number runs. Both roads of a coord read it through here.
const char* ScanNumberRuns(const char* p, const char* end, char*& out, const char* limit,
                           bool& three) {
  size_t blanks = 0;
  bool afterBlank = true;  // at the start, a blank is not taken either
  for (; p != end && out != limit; ++p) {
    const char c = *p;
    if (IsNumberChar(c)) {
      *out++ = c;
      afterBlank = false;
    } else if (c == ' ' && !afterBlank) {
      *out++ = ',';
      ++blanks;
      afterBlank = true;
    } else {
      break;
    }
  }
  three = blanks == 2 && !afterBlank;
  return p;
}

}  // namespace

TDateTimeZ ReadTrackWhen(std::string_view text, const TTimeContext& context, TTrackDay* last) {
  const std::string_view s = TrimControl(text);
  TDateTimeZ t;
  if (ReadQuickWhen(s, last, t)) return t;
  try {
    t = ParseIso8601(std::string(s), context);
    if (t.Exists) return t;
  } catch (const EConvertError&) {
    // a time that cannot be read: none
  }
  return {};
}

char* WriteTrackCoordinate(std::string_view text, char* out) {
  // The common form first, written as it is read.
  const char* const end = text.data() + text.size();
  char* w = out;
  bool three = false;
  if (ScanNumberRuns(text.data(), end, w, out + text.size(), three) == end && three) {
    *w++ = ' ';
    return w;
  }
  std::string_view values[3];
  size_t count = 0;
  const size_t n = text.size();
  auto separator = [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == ','; };
  for (size_t i = 0; count < 3;) {
    while (i < n && separator(text[i])) ++i;
    if (i == n) break;
    const size_t start = i;
    bool number = true;
    // An exponent may be written "E" as well as "e".
    for (; i < n && !separator(text[i]); ++i)
      number = number && (IsNumberChar(text[i]) || text[i] == 'E');
    values[count++] = number ? text.substr(start, i - start) : std::string_view();
  }
  if (count < 2) values[0] = values[1] = {};
  if (count == 2) values[2] = "0";
  // An exponent written "E" is written "e", as a path's texts hold it.
  for (size_t v = 0; v < 3; ++v) {
    for (char c : values[v]) *out++ = c == 'E' ? 'e' : c;
    *out++ = v < 2 ? ',' : ' ';
  }
  return out;
}

void TTrackPoints::Reserve(size_t bytes) {
  Points_.reserve(bytes / 3 + 64);
  HintHugePages(Points_.data(), Points_.capacity());
  Starts_.reserve(bytes / 64 + 16);
  HintHugePages(Starts_.data(), Starts_.capacity() * sizeof(uint32_t));
  Times_.reserve(bytes / 64 + 16);
  HintHugePages(Times_.data(), Times_.capacity() * sizeof(TDateTimeZ));
}

void TTrackPoints::Trim() {
  if (Points_.capacity() > 2 * Points_.size() + 4096) Points_.shrink_to_fit();
  if (Starts_.capacity() > 2 * Starts_.size() + 1024) Starts_.shrink_to_fit();
  if (Times_.capacity() > 2 * Times_.size() + 1024) Times_.shrink_to_fit();
}

const char* TTrackPoints::ScanPlainWhen(const char* p, const char* end, TDateTimeZ& t) {
  const char* lt = static_cast<const char*>(
      std::memchr(p, '<', std::min<size_t>(static_cast<size_t>(end - p), 40)));
  if (!lt || !ReadQuickWhen({p, static_cast<size_t>(lt - p)}, &Day_, t)) return nullptr;
  return lt;
}

void TTrackPoints::AddCoord(std::string_view text) {
  char buffer[256];
  if (text.size() + 3 <= sizeof buffer) {
    AddPoint({buffer, static_cast<size_t>(WriteTrackCoordinate(text, buffer) - buffer)});
    return;
  }
  std::string point(text.size() + 3, '\0');
  point.resize(static_cast<size_t>(WriteTrackCoordinate(text, point.data()) - point.data()));
  AddPoint(point);
}

const char* TTrackPoints::ScanPlainCoord(const char* p, const char* end, char* out, char*& outEnd) {
  char* w = out;
  bool three = false;
  p = ScanNumberRuns(p, end, w, out + kPlainPoint - 1, three);
  if (p == end || *p != '<' || !three) return nullptr;
  *w++ = ' ';
  outEnd = w;
  return p;
}

void TTrackPoints::MoveTo(TPathPoints& points, bool zeroAltitude) {
  const size_t n = Starts_.size();
  points.SetText(std::move(Points_));
  points.Reserve(n);
  for (uint32_t start : Starts_) points.AddInPlace(start);
  points.SetZeroAltitude(zeroAltitude);
  if (!AnyTime_) return;
  if (Times_.size() > n) {
    Times_.resize(n);
    if (std::none_of(Times_.begin(), Times_.end(), [](const TDateTimeZ& t) { return t.Exists; }))
      return;
  }
  Times_.resize(n);
  points.SetTimes(std::move(Times_));
}

}  // namespace marovel
