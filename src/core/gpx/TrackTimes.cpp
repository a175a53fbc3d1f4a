/*
 * Builds a time's text from digits in the caller's buffer, keeping the last date's text from one
 * call to the next.
 */
#include "gpx/TrackTimes.h"

#include <cstring>

namespace marovel {

char* TTrackTimes::Append(char* out, const TDateTimeZ& time) {
  static const double kFirstDay = EncodeDate(1, 1, 1);
  static const double kLastDay = EncodeDate(9999, 12, 31);
  constexpr int kMaxZone = 14 * 60;
  const int zone = time.TimeZone;
  const double value = time.DateTime;
  // Written as a negated range so that NaN, for which both comparisons are false, also takes the
  // general formatter.
  if (!(value >= kFirstDay && value < kLastDay) || zone < -kMaxZone || zone > kMaxZone)
    return AppendText(out, FormatGpxDateTime(time));
  const auto [day, ms] = SplitDayAndTime(value);
  if (day != Day_) {
    const TDateTimeParts p = DecodeDateTime(static_cast<double>(day));
    char* d = Digits(Date_, p.Year, 4);
    *d++ = '-';
    d = Digits(d, p.Month, 2);
    *d++ = '-';
    d = Digits(d, p.Day, 2);
    *d = 'T';
    Day_ = day;
  }
  std::memcpy(out, Date_, sizeof Date_);
  out += sizeof Date_;
  // Milliseconds are cut off, not rounded: 45296789 ms gives 45296 s, written as 12:34:56.
  const int seconds = static_cast<int>(ms / 1000);
  out = Digits(out, seconds / 3600, 2);
  *out++ = ':';
  out = Digits(out, seconds / 60 % 60, 2);
  *out++ = ':';
  out = Digits(out, seconds % 60, 2);
  if (zone == 0) {
    *out++ = 'Z';
    return out;
  }
  *out++ = zone > 0 ? '+' : '-';
  // The sign is already written, so only the size is split: -330 becomes "-05:30".
  const int minutes = zone > 0 ? zone : -zone;
  out = Digits(out, minutes / 60, 2);
  *out++ = ':';
  return Digits(out, minutes % 60, 2);
}

}  // namespace marovel
