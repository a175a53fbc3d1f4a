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
  char* Append(char* out, const TDateTimeZ& time);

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
