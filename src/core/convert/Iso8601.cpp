/*
 * Turns calendar dates, ISO 8601 texts and GMT offset texts into numbers and back. A moment is a
 * double that counts days from 30 December 1899 with the time of day as its fraction; a zone is a
 * count of minutes beside it. Parsing cuts a text into date, time and zone, checks each, and joins
 * them through EncodeDate, EncodeTime and CombineDateTime; formatting takes the double apart again
 * with DecodeDateTime. A TTimeContext supplies the current moment and offset wherever a text
 * leaves them out, so results are repeatable when the caller passes a fixed one.
 */
#include "convert/Iso8601.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string_view>
#include <vector>

#include "common/AsciiText.h"
#include "convert/TextNumbers.h"
#include "platform/LocalTime.h"

namespace marovel {

namespace {

constexpr int64_t kMsPerDay = 86400000;

// Days since 1 January 1970 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // Years are counted from March, so January and February belong to the year before and the leap
  // day falls at the very end of a year.
  y -= m <= 2;
  // An era is 400 years, or 146097 days. The shift by 399 makes the division round down for
  // negative years, which keeps yoe within 0 to 399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Day of the March-based year: the 153 and 5 reproduce the 31 and 30 day pattern of the months.
  // 1 January gives month index 10, so (1530 + 2) / 5 = 306.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 is the distance from 1 March of year 0 to 1 January 1970. For that last date era is 4
  // and doe 135080, so 584388 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil, with the same March-based years and 400-year eras.
void CivilFromDays(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Takes out the leap days that have passed within the era, so that a plain division by 365 gives
  // the year of the era.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  // mp counts from March as 0, so 0 to 9 are March to December and 10 and 11 are January and
  // February, which the next line moves to the following calendar year.
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

// 30 December 1899 counted from 1 January 1970.
constexpr int64_t kEpochOffset = -25569;

// Expects month in 1 to 12, since it indexes the table; IsValidDate checks the month before it
// calls this.
int DaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

int YearOf(double value) {
  return DecodeDateTime(value).Year;
}

// A number inside an ISO date or time: blanks before it are skipped, then
// digits are taken until a non-digit or until the value has reached 1000.
bool ReadIsoNumber(std::string_view s, size_t& pos, int& value, int* digits = nullptr) {
  while (pos < s.size() && s[pos] == ' ') ++pos;
  const size_t start = pos;
  int v = 0;
  // The limit is tested before each digit, so the value stays at or below 9999. "20100528" gives
  // 2010 and leaves "0528" unread, which is why ReadIsoDate turns down dates without dashes.
  while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9' && v < 1000) {
    v = v * 10 + (s[pos] - '0');
    ++pos;
  }
  if (pos == start) return false;
  value = v;
  if (digits) *digits = static_cast<int>(pos - start);
  return true;
}

// "yyyy-mm-dd" or "mm-dd" (of the current year); a further "-" and blanks may
// follow.
bool ReadIsoDate(std::string_view s, int currentYear, double& date) {
  size_t pos = 0;
  int first = 0, second = 0, third = 0, firstDigits = 0;
  if (!ReadIsoNumber(s, pos, first, &firstDigits)) return false;
  if (pos >= s.size() || s[pos] != '-') return false;
  ++pos;
  if (!ReadIsoNumber(s, pos, second)) return false;
  bool hasThird = false;
  if (pos < s.size() && s[pos] == '-') {
    // Reads ahead on a copy of the position, so that a "-" with no number after it is left for the
    // optional trailing dash below.
    size_t next = pos + 1;
    if (ReadIsoNumber(s, next, third)) {
      hasThird = true;
      pos = next;
    }
  }
  if (pos < s.size() && s[pos] == '-') ++pos;
  while (pos < s.size() && s[pos] == ' ') ++pos;
  if (pos != s.size()) return false;

  int year = currentYear, month = first, day = second;
  if (hasThird) {
    // The count of digits decides, not the value: "10-05-28" is a year within the window around
    // the current one, while "0010-05-28" is the year 10.
    year = firstDigits <= 2 ? WindowYear(first, currentYear) : first;
    month = second;
    day = third;
  }
  if (!IsValidDate(year, month, day)) return false;
  date = EncodeDate(year, month, day);
  return true;
}

// "hh[:mm[:ss[.fff]]]" with blanks allowed at the end.
bool ReadIsoTime(std::string_view s, double& time) {
  size_t pos = 0;
  int hour = 0, minute = 0, second = 0, ms = 0;
  if (!ReadIsoNumber(s, pos, hour)) return false;
  if (pos < s.size() && s[pos] == ':') {
    ++pos;
    if (!ReadIsoNumber(s, pos, minute)) return false;
    if (pos < s.size() && s[pos] == ':') {
      ++pos;
      if (!ReadIsoNumber(s, pos, second)) return false;
      if (pos < s.size() && s[pos] == '.') {
        ++pos;
        if (!ReadIsoNumber(s, pos, ms)) return false;
      }
    }
  }
  while (pos < s.size() && s[pos] == ' ') ++pos;
  // Text left over makes the whole time unreadable; it is not cut off and ignored.
  if (pos != s.size()) return false;
  if (hour >= 24 || minute >= 60 || second >= 60 || ms >= 1000) return false;
  time = EncodeTime(hour, minute, second, ms);
  return true;
}

// Reads the hours or minutes of a zone. A failure throws, and ParseIso8601 lets the exception
// through, unlike its other failures, which are reported by Exists.
int ZonePart(std::string_view text) {
  long long value = 0;
  if (!ParseWholeNumber(text, value))
    throw EConvertError("'" + std::string(text) + "' is not a valid integer value.");
  return static_cast<int>(value);
}

// Takes up to eight integers; a pattern that uses fewer ignores the rest. Eight values of 11
// characters, seven separators and the final null fill the 96 bytes exactly.
std::string Format(const char* pattern, int a, int b, int c, int d, int e, int f, int g = 0,
                   int h = 0) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, pattern, a, b, c, d, e, f, g, h);
  return buffer;
}

}  // namespace

// ---------------------------------------------------------------------------
// Day counts.

bool IsValidDate(int year, int month, int day) {
  // The order matters: the month must be known to be 1 to 12 before DaysInMonth uses it as an
  // index.
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= DaysInMonth(year, month);
}

double EncodeDate(int year, int month, int day) {
  // Subtracting the negative offset moves the zero day back to 1899: 1 January 1970 becomes 25569.
  // The date is not checked here, so callers run IsValidDate first where the input is free text.
  return static_cast<double>(DaysFromCivil(year, month, day) - kEpochOffset);
}

double EncodeTime(int hour, int minute, int second, int millisecond) {
  // 60LL makes the sum 64-bit. 06:00 is 21600000 ms, a quarter of a day, so the result is 0.25.
  const int64_t ms = ((hour * 60LL + minute) * 60 + second) * 1000 + millisecond;
  return static_cast<double>(ms) / kMsPerDay;
}

// Before day 0 the time is subtracted, so that truncation still yields the date: 29 December 1899
// at 06:00 is -1 - 0.25 = -1.25, not -0.75. The date must be a whole number.
double CombineDateTime(double date, double time) {
  return date >= 0 ? date + time : date - time;
}

double EncodeDateTime(const TDateTimeParts& p) {
  return CombineDateTime(EncodeDate(p.Year, p.Month, p.Day),
                         EncodeTime(p.Hour, p.Minute, p.Second, p.Millisecond));
}

// Truncation towards zero, not rounding down, matches the way CombineDateTime stores negative
// days: -1.25 belongs to day -1.
double DateOf(double value) {
  return std::trunc(value);
}

TDateTimeParts DecodeDateTime(double value) {
  static const double kMin = EncodeDate(1, 1, 1);
  static const double kMax = EncodeDate(9999, 12, 31);
  // NaN and the infinities decode as day 0, 30 December 1899 at 00:00; other values out of range
  // are held to the first or last date.
  if (!std::isfinite(value)) value = 0;
  // Times on the first day lie below kMin because they are subtracted from it, hence the margin of
  // one day.
  if (value < kMin - 1) value = kMin;
  if (value >= kMax + 1) value = kMax;

  auto [day, ms] = SplitDayAndTime(value);
  if (day > static_cast<int64_t>(kMax)) {  // rounded past the last day
    day = static_cast<int64_t>(kMax);
    ms = kMsPerDay - 1;
  }

  TDateTimeParts parts;
  // Adding the offset turns the day back into a count from 1 January 1970, as CivilFromDays
  // expects.
  CivilFromDays(day + kEpochOffset, parts.Year, parts.Month, parts.Day);
  parts.Millisecond = static_cast<int>(ms % 1000);
  ms /= 1000;
  parts.Second = static_cast<int>(ms % 60);
  ms /= 60;
  parts.Minute = static_cast<int>(ms % 60);
  parts.Hour = static_cast<int>(ms / 60);
  return parts;
}

// ---------------------------------------------------------------------------
// The computer's clock and zone.

int LocalUtcOffset() {
  // The offset is the one in force at this moment, in minutes; 0 when the local time cannot be
  // had.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  long offset = 0;
  if (!LocalTimeAt(now, local, offset)) return 0;
  return static_cast<int>(offset / 60);
}

TTimeContext SystemTimeContext() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  // Taken from the same clock reading as the seconds, so both parts describe one moment.
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
  TTimeContext context;
  long offset = 0;
  if (!LocalTimeAt(seconds, local, offset)) return context;
  TDateTimeParts parts;
  parts.Year = local.tm_year + 1900;
  parts.Month = local.tm_mon + 1;
  parts.Day = local.tm_mday;
  parts.Hour = local.tm_hour;
  parts.Minute = local.tm_min;
  // A leap second may be reported as 60; it is held to 59 to stay within the minute.
  parts.Second = local.tm_sec > 59 ? 59 : local.tm_sec;
  parts.Millisecond = static_cast<int>(ms < 0 ? 0 : ms);
  context.Now = EncodeDateTime(parts);
  context.UtcOffset = static_cast<int16_t>(offset / 60);
  return context;
}

// ---------------------------------------------------------------------------
// ISO 8601.

TDateTimeZ ParseIso8601(const std::string& text, const TTimeContext& context) {
  TDateTimeZ result;
  // These defaults are what a caller sees on an early return: an empty text or unreadable date
  // gives the context's moment with Exists false.
  result.DateTime = context.Now;
  result.TimeZone = context.UtcOffset;
  result.Exists = false;
  if (text.empty()) return result;

  // Lower case lets "T" and "Z" be found in either case.
  const std::string lower = AsciiLowerCase(text);
  const std::string_view all(lower);

  const size_t t = all.find('t');
  const std::string_view datePart = all.substr(0, t);
  const std::string_view rest =
      t == std::string_view::npos ? std::string_view() : all.substr(t + 1);

  if (!datePart.empty()) {
    double date = 0;
    // The context's year completes a date without a year and places a two-digit one.
    if (!ReadIsoDate(datePart, YearOf(context.Now), date)) return result;
    result.DateTime = date;
  }
  // With nothing before the "t", the date stays that of the context, so "T12:30Z" means 12:30 on
  // the context's day.
  const double day = DateOf(result.DateTime);
  // A date without a time keeps its day in DateTime, but Exists stays false.
  if (rest.empty()) {
    result.DateTime = day;
    return result;
  }

  // The date has already been cut off, so a "-" found here can be the sign of the offset and not a
  // date separator.
  size_t zone = rest.find('z');
  if (zone == std::string_view::npos) zone = rest.find('+');
  if (zone == std::string_view::npos) zone = rest.find('-');
  const std::string_view timePart = rest.substr(0, zone);
  const std::string_view zoneText =
      zone == std::string_view::npos ? std::string_view() : rest.substr(zone);

  result.DateTime = day;
  double time = 0;
  if (!ReadIsoTime(timePart, time)) return result;
  result.DateTime = CombineDateTime(day, time);

  // Six characters are the form "+05:30", with hours at 1 and minutes at 4: 5 * 60 + 30 = 330. The
  // sign is applied to the sum, so "-05:30" gives -330. A time without a zone keeps the context's
  // offset.
  if (zoneText.size() == 6) {
    const int hours = ZonePart(zoneText.substr(1, 2));
    const int minutes = ZonePart(zoneText.substr(4, 2));
    const int offset = hours * 60 + minutes;
    result.TimeZone = static_cast<int16_t>(zoneText[0] == '-' ? -offset : offset);
  } else if (zoneText == "z") {
    result.TimeZone = 0;
  }
  result.Exists = true;
  return result;
}

TDateTimeZ ParseIso8601(const std::string& text) {
  return ParseIso8601(text, SystemTimeContext());
}

namespace {

// Two digits of v (0 to 99).
char* PutTwoDigits(char* out, int v) {
  out[0] = static_cast<char>('0' + v / 10);
  out[1] = static_cast<char>('0' + v % 10);
  return out + 2;
}

}  // namespace

// Milliseconds are dropped, not rounded. A zone of 0 is written as "Z", and a value that does not
// exist gives an empty text.
std::string FormatIso8601(const TDateTimeZ& value) {
  if (!value.Exists) return {};
  const TDateTimeParts p = DecodeDateTime(value.DateTime);
  const int zone = value.TimeZone;
  // The usual values written by hand, the same as the formats below write
  // them.
  const auto inRange = [](int v) { return v >= 0 && v <= 99; };
  if (p.Year >= 0 && p.Year <= 9999 && inRange(p.Month) && inRange(p.Day) && inRange(p.Hour) &&
      inRange(p.Minute) && inRange(p.Second) && zone > -100 * 60 && zone < 100 * 60) {
    // The longest text, with an offset, takes 25 characters; no final null is needed because the
    // string is built from two pointers.
    char text[32];
    char* out = PutTwoDigits(text, p.Year / 100);
    out = PutTwoDigits(out, p.Year % 100);
    *out++ = '-';
    out = PutTwoDigits(out, p.Month);
    *out++ = '-';
    out = PutTwoDigits(out, p.Day);
    *out++ = 'T';
    out = PutTwoDigits(out, p.Hour);
    *out++ = ':';
    out = PutTwoDigits(out, p.Minute);
    *out++ = ':';
    out = PutTwoDigits(out, p.Second);
    if (zone == 0) {
      *out++ = 'Z';
    } else {
      const int offset = zone > 0 ? zone : -zone;
      *out++ = zone > 0 ? '+' : '-';
      out = PutTwoDigits(out, offset / 60);
      *out++ = ':';
      out = PutTwoDigits(out, offset % 60);
    }
    return std::string(text, out);
  }
  if (zone > 0)
    return Format("%04d-%02d-%02dT%02d:%02d:%02d+%02d:%02d", p.Year, p.Month, p.Day, p.Hour,
                  p.Minute, p.Second, zone / 60, zone % 60);
  if (zone < 0)
    return Format("%04d-%02d-%02dT%02d:%02d:%02d-%02d:%02d", p.Year, p.Month, p.Day, p.Hour,
                  p.Minute, p.Second, -zone / 60, -zone % 60);
  return Format("%04d-%02d-%02dT%02d:%02d:%02dZ", p.Year, p.Month, p.Day, p.Hour, p.Minute,
                p.Second);
}

// XML Schema date-times, which GPX uses, allow offsets up to 14:00. A larger one is rewritten as
// the same instant at 14:00 with the same sign: 10:00 at +15:00 becomes 09:00+14:00.
std::string FormatGpxDateTime(const TDateTimeZ& value) {
  constexpr int kMaxZone = 14 * 60;
  if (!value.Exists || (value.TimeZone >= -kMaxZone && value.TimeZone <= kMaxZone))
    return FormatIso8601(value);
  if (!std::isfinite(value.DateTime)) return {};
  // The wall-clock time in milliseconds counted straight on from day 0 (day
  // counts before it carry their time of day as a positive fraction).
  const double day = std::trunc(value.DateTime);
  // A plain running count lets the shift of zone cross midnight, and day 0, by simple addition.
  const int64_t wall = static_cast<int64_t>(day) * kMsPerDay +
                       std::llround(std::fabs(value.DateTime - day) * kMsPerDay);
  static const int64_t kFirst = static_cast<int64_t>(EncodeDate(1, 1, 1)) * kMsPerDay;
  static const int64_t kEnd = (static_cast<int64_t>(EncodeDate(9999, 12, 31)) + 1) * kMsPerDay;
  // The same instant at another offset, when its wall-clock time lies in the
  // years 1 to 9999.
  auto at = [&](int zone) -> std::string {
    const int64_t ms = wall + static_cast<int64_t>(zone - value.TimeZone) * 60000;
    if (ms < kFirst || ms >= kEnd) return {};
    // Rounds down for negative counts: -1 ms falls on day -1 with 86399999 ms of that day gone,
    // which CombineDateTime then stores in its own form.
    const int64_t days = (ms >= 0 ? ms : ms - (kMsPerDay - 1)) / kMsPerDay;
    const double time = static_cast<double>(ms - days * kMsPerDay) / kMsPerDay;
    return FormatIso8601(
        {CombineDateTime(static_cast<double>(days), time), static_cast<int16_t>(zone), true});
  };
  std::string text = at(value.TimeZone > 0 ? kMaxZone : -kMaxZone);
  // UTC is the second choice; the result is empty when neither offset gives a date within range.
  if (text.empty()) text = at(0);
  return text;
}

// Places a year of 0 to 99 in the hundred years that start 50 years before the current one. For
// 2024 the pivot is 1974: 80 becomes 1980, while 10 becomes 1910 and then 2010.
int WindowYear(int year, int currentYear) {
  const int pivot = currentYear - 50;
  int result = year + (pivot / 100) * 100;
  if (result < pivot) result += 100;
  return result;
}

// ---------------------------------------------------------------------------
// GMT offsets.

std::string FormatGmtOffset(int16_t minutes) {
  if (minutes == 0) return "GMT";
  // The sign is written separately from the magnitude, since -30 minutes has 0 hours and would
  // lose it: the text is "GMT-0:30".
  const int magnitude = minutes < 0 ? -static_cast<int>(minutes) : minutes;
  const char* sign = minutes > 0 ? "+" : "-";
  const int h = magnitude / 60, m = magnitude % 60;
  char buffer[32];
  if (m != 0)
    std::snprintf(buffer, sizeof buffer, "GMT%s%d:%02d", sign, h, m);
  else
    std::snprintf(buffer, sizeof buffer, "GMT%s%d", sign, h);
  return buffer;
}

// Reads what FormatGmtOffset writes, in minutes. A text without "GMT", or with nothing after it,
// counts as 0; anything else that is not a number throws EConvertError.
int ParseGmtOffset(const std::string& text) {
  const size_t gmt = text.find("GMT");
  if (gmt == std::string::npos) return 0;
  const std::string_view rest = TrimControl(std::string_view(text).substr(gmt + 3));
  if (rest.empty()) return 0;

  auto whole = [](std::string_view part) {
    long long value = 0;
    if (!ParseWholeNumber(part, value))
      throw EConvertError("'" + std::string(part) + "' is not a valid integer value.");
    return value;
  };
  long long result = 0;
  const size_t colon = rest.find(':');
  if (colon != std::string_view::npos) {
    const std::string_view hoursText = rest.substr(0, colon);
    const long long hours = whole(hoursText);
    const long long minutes = whole(rest.substr(colon + 1));
    // The sign comes from the text, not from the number, because "-0" reads as 0: "-0:30" gives 0
    // * 60 - 30 = -30, and "-5:30" gives -300 - 30 = -330.
    result =
        !hoursText.empty() && hoursText[0] == '-' ? hours * 60 - minutes : hours * 60 + minutes;
  } else {
    result = whole(rest) * 60;
  }
  if (result < INT_MIN || result > INT_MAX)
    throw EConvertError("'" + std::string(rest) + "' is not a valid time zone offset.");
  return static_cast<int>(result);
}

}  // namespace marovel
