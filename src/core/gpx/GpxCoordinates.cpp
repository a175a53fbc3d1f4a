#include "gpx/GpxCoordinates.h"

namespace marovel {

namespace {

// The most digits of a decimal that schema validators are known to take
// (libxml2's limit; the standard asks for at least 18).
constexpr size_t kMaxDigits = 24;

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
  if (p != end && *p == '.') fraction = ++p;
  while (p != end && IsDigit(*p)) ++p;
  if (p != end) return false;
  d.Whole = std::string_view(whole, static_cast<size_t>(wholeEnd - whole));
  d.Fraction = std::string_view(fraction, static_cast<size_t>(p - fraction));
  const bool anyDigit = wholeEnd != digits || !d.Fraction.empty();  // leading zeros count
  return anyDigit && d.Whole.size() + d.Fraction.size() <= kMaxDigits;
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
