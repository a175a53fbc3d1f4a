// Time stamps with the zone offset they were written with, read from and
// written to ISO 8601 (the user's regional form: DisplayDateTime.h).
#pragma once

#include <cmath>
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

// The value as a GPX file writes it, a valid xs:dateTime or nothing: ISO
// 8601 with its own offset, unless that offset lies beyond the +-14:00 that
// xs:dateTime allows (a KML may hold +82:00). Such a time is written as the
// same instant at the nearest offset allowed (+14:00 or -14:00) or, when
// that falls outside the years 1 to 9999, in UTC; when even that falls
// outside them, it is not written at all (empty). Empty when the value does
// not exist.
std::string FormatGpxDateTime(const TDateTimeZ& value);

// ---------------------------------------------------------------------------
// Offsets as "GMT" texts.

// 0 gives "GMT", 120 "GMT+2", -210 "GMT-3:30", -45 "GMT-0:45".
std::string FormatGmtOffset(int16_t minutes);

// Reads the offset after the first "GMT" of the text (0 without "GMT" or
// without anything after it). Throws EConvertError when the hours or minutes
// are not whole numbers.
int ParseGmtOffset(const std::string& text);

// ---------------------------------------------------------------------------
// Date-time values as day counts.

// The calendar fields of a date-time value.
struct TDateTimeParts {
  int Year = 1899;
  int Month = 12;
  int Day = 30;
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
  int Millisecond = 0;
};

// True for a real date of the proleptic Gregorian calendar in years 1 to 9999.
bool IsValidDate(int year, int month, int day);

// Day count of a valid date (30 December 1899 is 0).
double EncodeDate(int year, int month, int day);

// Fraction of a day of a time of day (hour 0-23, minute and second 0-59,
// millisecond 0-999).
double EncodeTime(int hour, int minute, int second, int millisecond);

// Joins a day count and a time of day: added to days from 0 on, subtracted
// from days before it (so day -1 at 06:00 is -1.25).
double CombineDateTime(double date, double time);

// The value for the given fields; the date must be valid.
double EncodeDateTime(const TDateTimeParts& parts);

// The day alone (00:00 of the value's day).
double DateOf(double value);

// A year written with one or two digits, moved into the hundred years that
// begin fifty years before currentYear.
int WindowYear(int year, int currentYear);

// Splits a value into its fields, rounded to the nearest millisecond. Values
// outside the years 1 to 9999 are clamped into them.
TDateTimeParts DecodeDateTime(double value);

// A finite value as its whole day count and the milliseconds into that day,
// rounded to the nearest millisecond (a time that rounds to the day's end is
// the next day's start), as DecodeDateTime splits it.
struct TDayAndTime {
  int64_t Day = 0;
  int64_t Ms = 0;
};
inline TDayAndTime SplitDayAndTime(double value) {
  constexpr int64_t kMsPerDay = 86400000;
  const double whole = std::trunc(value);
  TDayAndTime split{static_cast<int64_t>(whole),
                    std::llround(std::fabs(value - whole) * kMsPerDay)};
  if (split.Ms >= kMsPerDay) {
    split.Ms -= kMsPerDay;
    ++split.Day;
  }
  return split;
}

}  // namespace marovel
