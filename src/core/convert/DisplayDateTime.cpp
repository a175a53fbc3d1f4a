#include "convert/DisplayDateTime.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

#include "common/AsciiText.h"
#include "convert/TextNumbers.h"

namespace marovel {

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
// "A" writes it in capitals, so "gmt" in any case would begin the offset.
bool ReadableDesignator(std::string_view d) {
  return !d.empty() && KeepsReadable(AsciiCase(std::string(d), true)) &&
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
