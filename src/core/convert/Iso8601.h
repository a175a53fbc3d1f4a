// Time stamps with the zone offset they were written with, read from and
// written to ISO 8601, and shown in the user's regional form.
#pragma once

#include <cstdint>
#include <string>

#include "common/ConvertError.h"

namespace marovel {

// A wall-clock date and time together with the offset of its zone.
struct TDateTimeZ {
  // Days since 30 December 1899 (negative before it); the fraction, taken
  // without its sign, is the time of day.
  double DateTime = 0.0;
  // Offset of the zone from UTC in minutes, positive east of Greenwich.
  int16_t TimeZone = 0;
  // False when the record holds no time.
  bool Exists = false;
};

// What reading a time needs of the world: the current local date and time and
// the current offset of the computer's zone. Tests fix both.
struct TTimeContext {
  double Now = 0.0;
  int16_t UtcOffset = 0;
};

// The current local date-time and offset of this computer.
TTimeContext SystemTimeContext();

// Minutes east of UTC of the computer's zone right now (daylight-aware).
int LocalUtcOffset();

// Reads ISO 8601 text. Throws EConvertError on a six-character zone that is
// not numeric.
TDateTimeZ ParseIso8601(const std::string& text, const TTimeContext& context);
TDateTimeZ ParseIso8601(const std::string& text);  // with SystemTimeContext()

// Writes the value as ISO 8601 with its own offset; empty when it does not exist.
std::string FormatIso8601(const TDateTimeZ& value);

}  // namespace marovel
