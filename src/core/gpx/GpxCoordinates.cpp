#include "gpx/GpxCoordinates.h"

#include <algorithm>

namespace marovel {

namespace {

// The most digits of a decimal that schema validators are known to take
// (libxml2's limit; the standard asks for at least 18).
constexpr size_t kMaxDigits = 24;

// The most digits of a number's plain form that WritePlainDecimal writes.
constexpr size_t kMaxPlainDigits = 40;

// A decimal's parts: its sign, its digits before the "." without leading
// zeros, and its digits after it.
struct TDecimal {
  bool Negative = false;
  std::string_view Whole;
  std::string_view Fraction;
};

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsXmlSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// One pass over the text, as every point of a long track goes through here
// several times.
bool ReadDecimal(std::string_view text, TDecimal& d) {
  const char* p = text.data();
  const char* end = p + text.size();
  while (p != end && IsXmlSpace(*p)) ++p;
  while (end != p && IsXmlSpace(end[-1])) --end;
  if (p != end && (*p == '+' || *p == '-')) d.Negative = *p++ == '-';
  const char* digits = p;
  while (p != end && *p == '0') ++p;  // leading zeros
  const char* whole = p;
  while (p != end && IsDigit(*p)) ++p;
  const char* wholeEnd = p;
  const char* fraction = p;
  const bool point = p != end && *p == '.';
  if (point) fraction = ++p;
  while (p != end && IsDigit(*p)) ++p;
  if (p != end) return false;
  d.Whole = std::string_view(whole, static_cast<size_t>(wholeEnd - whole));
  d.Fraction = std::string_view(fraction, static_cast<size_t>(p - fraction));
  const bool anyDigit = wholeEnd != digits || !d.Fraction.empty();  // leading zeros count
  // A "." with no digit after it counts as one digit (libxml2 refuses 24
  // digits and a ".", takes 23 and a ".").
  const size_t fractionDigits = std::max<size_t>(d.Fraction.size(), point ? 1 : 0);
  return anyDigit && d.Whole.size() + fractionDigits <= kMaxDigits;
}

// The size of the decimal against the whole number limit (written without
// leading zeros): below 0, 0 or above 0 as it is smaller, equal or larger.
int CompareSize(const TDecimal& d, std::string_view limit) {
  if (d.Whole.size() != limit.size()) return d.Whole.size() < limit.size() ? -1 : 1;
  if (const int c = d.Whole.compare(limit); c != 0) return c;
  for (char c : d.Fraction)
    if (c != '0') return 1;
  return 0;
}

}  // namespace

bool WritePlainDecimal(std::string_view text, std::string& out) {
  const char* p = text.data();
  const char* end = p + text.size();
  while (p != end && IsXmlSpace(*p)) ++p;
  while (end != p && IsXmlSpace(end[-1])) --end;
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  // The mantissa's digits, and how many of them stand before its ".".
  std::string digits;
  long long point = 0;
  bool seenPoint = false;
  for (; p != end && (IsDigit(*p) || (*p == '.' && !seenPoint)); ++p) {
    if (*p == '.') {
      seenPoint = true;
    } else {
      if (digits.size() > kMaxPlainDigits + 1) return false;
      digits += *p;
      if (!seenPoint) ++point;
    }
  }
  if (digits.empty() || p == end || (*p != 'e' && *p != 'E')) return false;
  ++p;
  bool negativeExponent = false;
  if (p != end && (*p == '+' || *p == '-')) negativeExponent = *p++ == '-';
  if (p == end) return false;
  long long exponent = 0;
  for (; p != end && IsDigit(*p); ++p)
    if (exponent < 1000) exponent = exponent * 10 + (*p - '0');
  if (p != end) return false;
  point += negativeExponent ? -exponent : exponent;
  // Leading zeros of the whole part go; the plain form is then the digits
  // with zeros added before or after them, the "." at point.
  while (point > 0 && digits.size() > 1 && digits.front() == '0') {
    digits.erase(0, 1);
    --point;
  }
  if (point <= 0) {
    digits.insert(0, static_cast<size_t>(1 - point), '0');
    point = 1;
  } else if (static_cast<size_t>(point) > digits.size()) {
    if (static_cast<size_t>(point) > kMaxPlainDigits) return false;
    digits.append(static_cast<size_t>(point) - digits.size(), '0');
  }
  if (digits.size() > kMaxPlainDigits) return false;
  // Rounded to the digits that GPX takes (whole digits beyond them are left
  // as they are: the number is then no GPX decimal at all).
  const size_t whole = static_cast<size_t>(point);
  const size_t wholeDigits = digits[0] == '0' && whole == 1 ? 0 : whole;
  if (wholeDigits < kMaxDigits && digits.size() - whole + wholeDigits > kMaxDigits) {
    size_t keep = whole + (kMaxDigits - wholeDigits);
    const bool up = digits[keep] >= '5';
    digits.resize(keep);
    size_t k = keep;
    while (up && k > 0) {
      --k;
      if (digits[k] != '9') {
        ++digits[k];
        break;
      }
      digits[k] = '0';
      if (k == 0) {
        digits.insert(0, 1, '1');
        ++point;
      }
    }
    // A carry into a new whole digit leaves one digit too many: a "0".
    const size_t newWhole = digits[0] == '0' && point == 1 ? 0 : static_cast<size_t>(point);
    if (newWhole + digits.size() - static_cast<size_t>(point) > kMaxDigits &&
        digits.size() > static_cast<size_t>(point))
      digits.pop_back();
  }
  std::string plain;
  if (negative) plain += '-';
  plain.append(digits, 0, static_cast<size_t>(point));
  if (static_cast<size_t>(point) < digits.size()) {
    plain += '.';
    plain.append(digits, static_cast<size_t>(point), std::string::npos);
  }
  out = std::move(plain);
  return true;
}

std::string_view PlainDecimal(std::string_view text, std::string& buffer) {
  for (char c : text)
    if (c == 'e' || c == 'E') return WritePlainDecimal(text, buffer) ? buffer : text;
  return text;
}

bool IsGpxDecimal(std::string_view text) {
  TDecimal d;
  return ReadDecimal(text, d);
}

bool IsGpxLatitude(std::string_view text) {
  TDecimal d;
  return ReadDecimal(text, d) && CompareSize(d, "90") <= 0;
}

bool IsGpxLongitude(std::string_view text, bool& is180) {
  TDecimal d;
  is180 = false;
  if (!ReadDecimal(text, d)) return false;
  const int size = CompareSize(d, "180");
  is180 = size == 0 && !d.Negative;
  return size <= 0;
}

bool IsGpxLongitude(std::string_view text) {
  bool is180 = false;
  return IsGpxLongitude(text, is180);
}

}  // namespace marovel
