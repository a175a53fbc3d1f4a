// The times of track points as the GPX document writes them, straight into
// its buffer.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "convert/Iso8601.h"

namespace marovel {

// Track points' times as FormatGpxDateTime writes them, straight into the buffer: a
// track's million times are written without FormatIso8601's formatting when
// their date lies in the years 1 to 9999 and their offset within +-14:00,
// and through FormatGpxDateTime otherwise. Points follow each other within a day, so
// the calendar date is worked out once a day; the day and the time of day
// are those of DecodeDateTime.
class TTrackTimes {
 public:
  // At most 25 bytes.
  char* Append(char* out, const TDateTimeZ& time) {
    static const double kFirstDay = EncodeDate(1, 1, 1);
    static const double kLastDay = EncodeDate(9999, 12, 31);
    constexpr int kMaxZone = 14 * 60;
    const int zone = time.TimeZone;
    const double value = time.DateTime;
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
    const int minutes = zone > 0 ? zone : -zone;
    out = Digits(out, minutes / 60, 2);
    *out++ = ':';
    return Digits(out, minutes % 60, 2);
  }

 private:
  static char* AppendText(char* out, std::string_view s) {
    std::memcpy(out, s.data(), s.size());
    return out + s.size();
  }
  // The value with `digits` decimal digits, zeros in front.
  static char* Digits(char* out, int value, int digits) {
    for (int i = digits - 1; i >= 0; --i) {
      out[i] = static_cast<char>('0' + value % 10);
      value /= 10;
    }
    return out + digits;
  }

  int64_t Day_ = INT64_MIN;  // the day whose date Date_ holds
  char Date_[11] = {};       // "yyyy-mm-ddT"
};

}  // namespace marovel
