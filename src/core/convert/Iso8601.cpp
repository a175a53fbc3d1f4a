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

namespace marovel {

namespace {

constexpr int64_t kMsPerDay = 86400000;

// Days since 1 January 1970 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

// 30 December 1899 counted from 1 January 1970.
constexpr int64_t kEpochOffset = -25569;

int DaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// A year written with one or two digits, moved into the hundred years that
// begin fifty years before the current one.
int WindowYear(int year, int currentYear) {
  const int pivot = currentYear - 50;
  int result = year + (pivot / 100) * 100;
  if (result < pivot) result += 100;
  return result;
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
  if (pos != s.size()) return false;
  if (hour >= 24 || minute >= 60 || second >= 60 || ms >= 1000) return false;
  time = EncodeTime(hour, minute, second, ms);
  return true;
}

int ZonePart(std::string_view text) {
  long long value = 0;
  if (!ParseWholeNumber(text, value))
    throw EConvertError("'" + std::string(text) + "' is not a valid integer value.");
  return static_cast<int>(value);
}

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
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= DaysInMonth(year, month);
}

double EncodeDate(int year, int month, int day) {
  return static_cast<double>(DaysFromCivil(year, month, day) - kEpochOffset);
}

double EncodeTime(int hour, int minute, int second, int millisecond) {
  const int64_t ms = ((hour * 60LL + minute) * 60 + second) * 1000 + millisecond;
  return static_cast<double>(ms) / kMsPerDay;
}

double CombineDateTime(double date, double time) {
  return date >= 0 ? date + time : date - time;
}

double EncodeDateTime(const TDateTimeParts& p) {
  return CombineDateTime(EncodeDate(p.Year, p.Month, p.Day),
                         EncodeTime(p.Hour, p.Minute, p.Second, p.Millisecond));
}

double DateOf(double value) {
  return std::trunc(value);
}

TDateTimeParts DecodeDateTime(double value) {
  static const double kMin = EncodeDate(1, 1, 1);
  static const double kMax = EncodeDate(9999, 12, 31);
  if (!std::isfinite(value)) value = 0;
  if (value < kMin - 1) value = kMin;
  if (value >= kMax + 1) value = kMax;

  auto [day, ms] = SplitDayAndTime(value);
  if (day > static_cast<int64_t>(kMax)) {  // rounded past the last day
    day = static_cast<int64_t>(kMax);
    ms = kMsPerDay - 1;
  }

  TDateTimeParts parts;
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
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (!localtime_r(&now, &local)) return 0;
  return static_cast<int>(local.tm_gmtoff / 60);
}

TTimeContext SystemTimeContext() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
  TTimeContext context;
  if (!localtime_r(&seconds, &local)) return context;
  TDateTimeParts parts;
  parts.Year = local.tm_year + 1900;
  parts.Month = local.tm_mon + 1;
  parts.Day = local.tm_mday;
  parts.Hour = local.tm_hour;
  parts.Minute = local.tm_min;
  parts.Second = local.tm_sec > 59 ? 59 : local.tm_sec;
  parts.Millisecond = static_cast<int>(ms < 0 ? 0 : ms);
  context.Now = EncodeDateTime(parts);
  context.UtcOffset = static_cast<int16_t>(local.tm_gmtoff / 60);
  return context;
}

// ---------------------------------------------------------------------------
// ISO 8601.

TDateTimeZ ParseIso8601(const std::string& text, const TTimeContext& context) {
  TDateTimeZ result;
  result.DateTime = context.Now;
  result.TimeZone = context.UtcOffset;
  result.Exists = false;
  if (text.empty()) return result;

  const std::string lower = AsciiLowerCase(text);
  const std::string_view all(lower);

  const size_t t = all.find('t');
  const std::string_view datePart = all.substr(0, t);
  const std::string_view rest =
      t == std::string_view::npos ? std::string_view() : all.substr(t + 1);

  if (!datePart.empty()) {
    double date = 0;
    if (!ReadIsoDate(datePart, YearOf(context.Now), date)) return result;
    result.DateTime = date;
  }
  const double day = DateOf(result.DateTime);
  if (rest.empty()) {
    result.DateTime = day;
    return result;
  }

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

std::string FormatIso8601(const TDateTimeZ& value) {
  if (!value.Exists) return {};
  const TDateTimeParts p = DecodeDateTime(value.DateTime);
  const int zone = value.TimeZone;
  if (zone > 0)
    return Format("%04d-%02d-%02dT%02d:%02d:%02d+%02d:%02d", p.Year, p.Month, p.Day, p.Hour,
                  p.Minute, p.Second, zone / 60, zone % 60);
  if (zone < 0)
    return Format("%04d-%02d-%02dT%02d:%02d:%02d-%02d:%02d", p.Year, p.Month, p.Day, p.Hour,
                  p.Minute, p.Second, -zone / 60, -zone % 60);
  return Format("%04d-%02d-%02dT%02d:%02d:%02dZ", p.Year, p.Month, p.Day, p.Hour, p.Minute,
                p.Second);
}

std::string FormatGpxDateTime(const TDateTimeZ& value) {
  constexpr int kMaxZone = 14 * 60;
  if (!value.Exists || (value.TimeZone >= -kMaxZone && value.TimeZone <= kMaxZone) ||
      !std::isfinite(value.DateTime))
    return FormatIso8601(value);
  // The wall-clock time in milliseconds counted straight on from day 0 (day
  // counts before it carry their time of day as a positive fraction).
  const double day = std::trunc(value.DateTime);
  const int64_t wall = static_cast<int64_t>(day) * kMsPerDay +
                       std::llround(std::fabs(value.DateTime - day) * kMsPerDay);
  static const int64_t kFirst = static_cast<int64_t>(EncodeDate(1, 1, 1)) * kMsPerDay;
  static const int64_t kEnd = (static_cast<int64_t>(EncodeDate(9999, 12, 31)) + 1) * kMsPerDay;
  // The same instant at another offset, when its wall-clock time lies in the
  // years 1 to 9999.
  auto at = [&](int zone) -> std::string {
    const int64_t ms = wall + static_cast<int64_t>(zone - value.TimeZone) * 60000;
    if (ms < kFirst || ms >= kEnd) return {};
    const int64_t days = (ms >= 0 ? ms : ms - (kMsPerDay - 1)) / kMsPerDay;
    const double time = static_cast<double>(ms - days * kMsPerDay) / kMsPerDay;
    return FormatIso8601(
        {CombineDateTime(static_cast<double>(days), time), static_cast<int16_t>(zone), true});
  };
  std::string text = at(0);
  if (text.empty()) text = at(value.TimeZone > 0 ? kMaxZone : -kMaxZone);
  return text.empty() ? FormatIso8601(value) : text;
}

// ---------------------------------------------------------------------------
// GMT offsets.

std::string FormatGmtOffset(int16_t minutes) {
  if (minutes == 0) return "GMT";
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
    result =
        !hoursText.empty() && hoursText[0] == '-' ? hours * 60 - minutes : hours * 60 + minutes;
  } else {
    result = whole(rest) * 60;
  }
  if (result < INT_MIN || result > INT_MAX)
    throw EConvertError("'" + std::string(rest) + "' is not a valid time zone offset.");
  return static_cast<int>(result);
}

// ---------------------------------------------------------------------------
// Regional display form.

namespace {

// One element of a regional pattern: a field (Letter with its repeat Count),
// the AM/PM designator (Letter 'A' upper case, 'a' lower case), or literal
// text (Letter 0).
struct TPatternToken {
  char Letter = 0;
  int Count = 0;
  std::string Literal;
};

bool IsFieldLetter(char c) {
  return c == 'd' || c == 'M' || c == 'y' || c == 'h' || c == 'H' || c == 'm' || c == 's';
}

std::vector<TPatternToken> Tokenize(std::string_view pattern) {
  std::vector<TPatternToken> tokens;
  auto literal = [&](std::string_view text) {
    if (tokens.empty() || tokens.back().Letter != 0) tokens.emplace_back();
    tokens.back().Literal += text;
  };
  size_t i = 0;
  while (i < pattern.size()) {
    const char c = pattern[i];
    if (IsFieldLetter(c)) {
      size_t j = i;
      while (j < pattern.size() && pattern[j] == c) ++j;
      tokens.push_back({c, static_cast<int>(j - i), {}});
      i = j;
    } else if (c == 'A' || c == 'a') {
      tokens.push_back({c, 1, {}});
      ++i;
      if (i < pattern.size() && (pattern[i] == 'P' || pattern[i] == 'p')) ++i;
    } else if (c == '\'') {
      ++i;
      if (i < pattern.size() && pattern[i] == '\'') {  // '' is a quote
        literal("'");
        ++i;
        continue;
      }
      while (i < pattern.size()) {
        if (pattern[i] == '\'') {
          if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
            literal("'");
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        literal(pattern.substr(i, 1));
        ++i;
      }
    } else {
      literal(pattern.substr(i, 1));
      ++i;
    }
  }
  return tokens;
}

bool HasDesignator(const std::vector<TPatternToken>& tokens) {
  for (const TPatternToken& t : tokens)
    if (t.Letter == 'A' || t.Letter == 'a') return true;
  return false;
}

std::string AsciiCase(std::string text, bool upper) {
  for (char& c : text) {
    if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (!upper) c = AsciiLower(c);
  }
  return text;
}

void AppendNumber(std::string& out, int value, int minDigits) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%0*d", minDigits, value);
  out += buffer;
}

std::string FormatPattern(std::string_view pattern, const TDateTimeParts& p,
                          const TRegionalFormats& formats) {
  const std::vector<TPatternToken> tokens = Tokenize(pattern);
  const bool twelveHour = HasDesignator(tokens);
  std::string out;
  for (const TPatternToken& t : tokens) {
    const int pad = t.Count >= 2 ? 2 : 1;
    switch (t.Letter) {
      case 0:
        out += t.Literal;
        break;
      case 'd':
        AppendNumber(out, p.Day, pad);
        break;
      case 'M':
        AppendNumber(out, p.Month, pad);
        break;
      case 'y':
        if (t.Count <= 2)
          AppendNumber(out, p.Year % 100, 2);
        else
          AppendNumber(out, p.Year, 4);
        break;
      case 'h':
        if (twelveHour) {
          AppendNumber(out, p.Hour % 12 == 0 ? 12 : p.Hour % 12, pad);
          break;
        }
        [[fallthrough]];
      case 'H':
        AppendNumber(out, p.Hour, pad);
        break;
      case 'm':
        AppendNumber(out, p.Minute, pad);
        break;
      case 's':
        AppendNumber(out, p.Second, pad);
        break;
      case 'A':
      case 'a':
        out +=
            AsciiCase(p.Hour < 12 ? formats.AmDesignator : formats.PmDesignator, t.Letter == 'A');
        break;
    }
  }
  return out;
}

// Length of the blank at s[pos] (ASCII blank or tab, no-break space, thin and
// narrow no-break spaces), 0 when there is none.
size_t BlankLength(std::string_view s, size_t pos) {
  if (pos >= s.size()) return 0;
  if (s[pos] == ' ' || s[pos] == '\t') return 1;
  const std::string_view rest = s.substr(pos);
  if (rest.starts_with("\xC2\xA0")) return 2;
  if (rest.starts_with("\xE2\x80\xAF") || rest.starts_with("\xE2\x80\x89")) return 3;
  return 0;
}

void SkipBlanks(std::string_view s, size_t& pos) {
  while (size_t n = BlankLength(s, pos)) pos += n;
}

bool ReadDigits(std::string_view s, size_t& pos, int maxDigits, int& value, int& digits) {
  SkipBlanks(s, pos);
  const size_t start = pos;
  int v = 0;
  while (pos < s.size() && pos - start < static_cast<size_t>(maxDigits) && s[pos] >= '0' &&
         s[pos] <= '9') {
    v = v * 10 + (s[pos] - '0');
    ++pos;
  }
  digits = static_cast<int>(pos - start);
  value = v;
  return digits > 0;
}

// Literal text of the pattern: blanks in it match any run of blanks (or
// none), every other character must be there, blanks before it allowed.
bool MatchLiteral(std::string_view literal, std::string_view s, size_t& pos) {
  size_t i = 0;
  while (i < literal.size()) {
    if (const size_t n = BlankLength(literal, i)) {
      i += n;
      SkipBlanks(s, pos);
      continue;
    }
    SkipBlanks(s, pos);
    if (pos >= s.size() || s[pos] != literal[i]) return false;
    ++pos;
    ++i;
  }
  return true;
}

bool MatchDesignator(std::string_view s, size_t& pos, const std::string& designator) {
  if (designator.empty() || s.size() - pos < designator.size()) return false;
  if (AsciiCase(std::string(s.substr(pos, designator.size())), true) != AsciiCase(designator, true))
    return false;
  pos += designator.size();
  return true;
}

struct TReadFields {
  int Year = -1, YearDigits = 4, Month = -1, Day = -1;
  int Hour = 0, Minute = 0, Second = 0;
  int Designator = 0;  // 0 none, 1 AM, 2 PM
  // The hour came from an "h" field; an "H" hour is 24-hour whatever
  // designator stands beside it, as FormatPattern writes it.
  bool TwelveHour = false;
};

bool MatchPattern(const std::vector<TPatternToken>& tokens, std::string_view s, size_t& pos,
                  const TRegionalFormats& formats, TReadFields& f) {
  // Seconds the pattern does not show are looked for only after a minute that
  // is its last number, so that they are never taken from a field after it.
  bool hasSeconds = false;
  bool numberAfterMinute = false;
  std::string timeSeparator = ":";
  for (size_t k = 0; k < tokens.size(); ++k) {
    if (tokens[k].Letter == 's') hasSeconds = true;
    if (IsFieldLetter(tokens[k].Letter) && k > 0 &&
        std::any_of(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(k),
                    [](const TPatternToken& t) { return t.Letter == 'm'; }))
      numberAfterMinute = true;
    if (tokens[k].Letter == 'm' && k > 0 && tokens[k - 1].Letter == 0) {
      const std::string_view sep = TrimControl(tokens[k - 1].Literal);
      if (!sep.empty()) timeSeparator = sep;
    }
  }
  // Seconds the pattern shows right after the minute, behind a separator,
  // may be left out with their separator, as a time is often typed.
  bool secondsLeftOut = false;
  for (const TPatternToken& t : tokens) {
    const auto k = static_cast<size_t>(&t - tokens.data());
    int digits = 0;
    switch (t.Letter) {
      case 0:
        if (k > 0 && tokens[k - 1].Letter == 'm' && k + 1 < tokens.size() &&
            tokens[k + 1].Letter == 's') {
          size_t next = pos;
          int second = 0;
          if (!MatchLiteral(t.Literal, s, next) || !ReadDigits(s, next, 2, second, digits)) {
            secondsLeftOut = true;
            break;
          }
        }
        if (!MatchLiteral(t.Literal, s, pos)) return false;
        break;
      case 'd':
        if (!ReadDigits(s, pos, 2, f.Day, digits)) return false;
        break;
      case 'M':
        if (!ReadDigits(s, pos, 2, f.Month, digits)) return false;
        break;
      case 'y': {
        // A year run directly into the next number has its written width.
        const bool runsOn = &t != &tokens.back() && IsFieldLetter((&t)[1].Letter);
        if (!ReadDigits(s, pos, runsOn && t.Count <= 2 ? 2 : 4, f.Year, f.YearDigits)) return false;
        break;
      }
      case 'h':
      case 'H':
        if (!ReadDigits(s, pos, 2, f.Hour, digits)) return false;
        f.TwelveHour = t.Letter == 'h';
        break;
      case 'm':
        if (!ReadDigits(s, pos, 2, f.Minute, digits)) return false;
        if (!hasSeconds && !numberAfterMinute) {  // seconds may follow even when not shown
          size_t next = pos;
          if (MatchLiteral(timeSeparator, s, next) && ReadDigits(s, next, 2, f.Second, digits))
            pos = next;
        }
        break;
      case 's':
        if (secondsLeftOut) break;
        if (!ReadDigits(s, pos, 2, f.Second, digits)) return false;
        break;
      case 'A':
      case 'a': {
        SkipBlanks(s, pos);
        if (MatchDesignator(s, pos, formats.PmDesignator) || MatchDesignator(s, pos, "PM"))
          f.Designator = 2;
        else if (MatchDesignator(s, pos, formats.AmDesignator) || MatchDesignator(s, pos, "AM"))
          f.Designator = 1;
        break;  // a time without its designator is read as 24-hour
      }
    }
  }
  return true;
}

// Reads a date and time written in the regional short formats.
bool ReadRegionalDateTime(std::string_view s, const TRegionalFormats& formats,
                          const TTimeContext& context, double& value) {
  const TDateTimeParts today = DecodeDateTime(context.Now);
  TReadFields f;
  size_t pos = 0;
  if (!MatchPattern(Tokenize(formats.ShortDateFormat), s, pos, formats, f)) return false;
  SkipBlanks(s, pos);
  if (pos < s.size()) {
    if (!MatchPattern(Tokenize(formats.ShortTimeFormat), s, pos, formats, f)) return false;
    SkipBlanks(s, pos);
    if (pos != s.size()) return false;
  }

  int year = f.Year < 0 ? today.Year : f.Year;
  if (f.Year >= 0 && f.YearDigits <= 2) year = WindowYear(f.Year, today.Year);
  const int month = f.Month < 0 ? today.Month : f.Month;
  const int day = f.Day < 0 ? today.Day : f.Day;
  if (!IsValidDate(year, month, day)) return false;

  int hour = f.Hour;
  if (f.Designator != 0 && f.TwelveHour) {
    if (hour < 1 || hour > 12) return false;
    hour = hour % 12 + (f.Designator == 2 ? 12 : 0);
  }
  if (hour > 23 || f.Minute > 59 || f.Second > 59) return false;
  value = CombineDateTime(EncodeDate(year, month, day), EncodeTime(hour, f.Minute, f.Second, 0));
  return true;
}

}  // namespace

namespace {

// Collects the field letters of the pattern (outside quotes) into `seen`.
// False when a letter is not one of `allowed` or is repeated more than twice
// (a year: other than two or four times). False too when a one-letter number
// field is followed directly by another number field ("Hm", "dMM"): what it
// writes could not be cut apart again; and when a field comes twice (h and H
// are one field).
bool PatternLetters(std::string_view pattern, std::string_view allowed, std::string& seen) {
  bool quoted = false;
  std::string fields;
  bool openWidthBefore = false;  // the character before was a one-letter number field
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    const bool afterOpenWidth = openWidthBefore;
    openWidthBefore = false;
    if (c == '\'') {
      quoted = !quoted;
      continue;
    }
    if (quoted || !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) continue;
    if (allowed.find(c) == std::string_view::npos) return false;
    size_t run = 1;
    while (i + 1 < pattern.size() && pattern[i + 1] == c) ++run, ++i;
    if (c == 'y' ? (run != 2 && run != 4) : run > 2) return false;
    if (IsFieldLetter(c)) {
      const char field = c == 'H' ? 'h' : c;
      if (afterOpenWidth || fields.find(field) != std::string::npos) return false;
      fields += field;
      openWidthBefore = run == 1;
    }
    seen += c;
  }
  return true;
}

bool Has(const std::string& letters, std::string_view anyOf) {
  return letters.find_first_of(anyOf) != std::string::npos;
}

bool HasControl(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < ' '; });
}

// Text the display form can stand in without being cut short by the reader:
// no control character (the text read is trimmed of them) and no "GMT" (where
// the offset is taken to begin).
bool KeepsReadable(std::string_view text) {
  return !HasControl(text) && text.find("GMT") == std::string_view::npos;
}

// A designator the reader finds again: besides, no digit (it would be taken
// for the hour's), no blank at its start (blanks before it are skipped) or
// control character or blank at its end (trimmed away at the text's end).
bool ReadableDesignator(std::string_view d) {
  return !d.empty() && KeepsReadable(d) &&
         d.find_first_of("0123456789") == std::string_view::npos && BlankLength(d, 0) == 0 &&
         static_cast<unsigned char>(d.back()) > ' ';
}

// Case-blind, as the reader compares designators.
bool StartsWithIgnoringCase(const std::string& text, const std::string& start) {
  return text.size() >= start.size() &&
         AsciiCase(text.substr(0, start.size()), true) == AsciiCase(start, true);
}

}  // namespace

TRegionalFormats SupportedRegionalFormats(const TRegionalFormats& formats) {
  const TRegionalFormats defaults;
  TRegionalFormats result = formats;
  std::string date, time;
  // Digits written as text would be read as part of a number.
  auto readablePattern = [](std::string_view p) {
    return KeepsReadable(p) && p.find_first_of("0123456789") == std::string_view::npos;
  };
  if (!PatternLetters(formats.ShortDateFormat, "dMy", date) || !Has(date, "d") || !Has(date, "M") ||
      !Has(date, "y") || !readablePattern(formats.ShortDateFormat))
    result.ShortDateFormat = defaults.ShortDateFormat;
  if (!PatternLetters(formats.ShortTimeFormat, "hHmsAaPp", time) || !Has(time, "hH") ||
      !Has(time, "m") || !readablePattern(formats.ShortTimeFormat))
    result.ShortTimeFormat = defaults.ShortTimeFormat;
  if (result.AmDesignator.empty()) result.AmDesignator = defaults.AmDesignator;
  if (result.PmDesignator.empty()) result.PmDesignator = defaults.PmDesignator;
  // The reader tries the PM designator and "PM" first: neither may be read
  // out of the AM designator and the text after it.
  auto prefixes = [](const std::string& a, const std::string& b) {
    return StartsWithIgnoringCase(a, b) || StartsWithIgnoringCase(b, a);
  };
  if (!ReadableDesignator(result.AmDesignator) || !ReadableDesignator(result.PmDesignator) ||
      prefixes(result.AmDesignator, result.PmDesignator) || prefixes(result.AmDesignator, "PM")) {
    result.AmDesignator = defaults.AmDesignator;
    result.PmDesignator = defaults.PmDesignator;
  }
  return result;
}

std::string FormatDisplayDateTime(const TDateTimeZ& value, const TRegionalFormats& formats) {
  if (!value.Exists) return {};
  const TDateTimeParts parts = DecodeDateTime(value.DateTime);
  return FormatPattern(formats.ShortDateFormat, parts, formats) + " " +
         FormatPattern(formats.ShortTimeFormat, parts, formats) + " " +
         FormatGmtOffset(value.TimeZone);
}

TDateTimeZ ParseDisplayDateTime(const std::string& text, const TRegionalFormats& formats,
                                const TTimeContext& context) {
  TDateTimeZ result;
  result.Exists = false;
  if (text.empty()) return result;
  const size_t gmt = text.find("GMT");
  double value = 0;
  if (gmt == std::string::npos) {
    if (!ReadRegionalDateTime(text, formats, context, value)) return result;
    result.DateTime = value;
    result.TimeZone = 0;
    result.Exists = true;
    return result;
  }
  const std::string_view all(text);
  if (!ReadRegionalDateTime(TrimControl(all.substr(0, gmt)), formats, context, value))
    return result;
  int offset = 0;
  try {
    offset = ParseGmtOffset(std::string(TrimControl(all.substr(gmt))));
  } catch (const EConvertError&) {
    return result;
  }
  // An offset that does not fit the record is refused rather than wrapped.
  if (offset < INT16_MIN || offset > INT16_MAX) return result;
  result.DateTime = value;
  result.TimeZone = static_cast<int16_t>(offset);
  result.Exists = true;
  return result;
}

TDateTimeZ ParseDisplayDateTime(const std::string& text, const TRegionalFormats& formats) {
  return ParseDisplayDateTime(text, formats, SystemTimeContext());
}

TDateTimeZ ParseTypedDateTime(const std::string& text, const TRegionalFormats& formats,
                              const TTimeContext& context) {
  const TDateTimeZ shown = ParseDisplayDateTime(text, formats, context);
  if (shown.Exists) return shown;
  try {
    // Blanks around the text would make its zone unreadable.
    return ParseIso8601(std::string(TrimControl(text)), context);
  } catch (const EConvertError&) {
    return shown;
  }
}

}  // namespace marovel
