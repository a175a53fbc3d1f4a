#include "preview/PreviewShape.h"

#include <charconv>
#include <cstdint>

#include "gpx/GpxCoordinates.h"

namespace marovel {
namespace {

// Exact powers of ten as doubles.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The decimal's value; the text has been checked to be a decimal (an
// optional sign, digits and at most one "." among them, maybe blanks around).
// Up to 15 digits the digits as a whole number and the power of ten are both
// exact, so one division gives the correctly rounded value; that is every
// coordinate a device writes, read without from_chars (the slow part of a
// million points). Longer decimals go through from_chars.
double DecimalValue(std::string_view text) {
  const char* p = text.data();
  const char* end = p + text.size();
  while (p != end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')) ++p;
  while (end != p && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\n' || end[-1] == '\r'))
    --end;
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  const char* start = p;
  uint64_t digits = 0;
  int count = 0, decimals = 0;
  bool point = false;
  for (; p != end; ++p) {
    if (*p == '.') {
      point = true;
      continue;
    }
    if (count > 0 || *p != '0') ++count;
    digits = digits * 10 + static_cast<unsigned>(*p - '0');
    if (point) ++decimals;
    if (count > 15) break;
  }
  double value = 0.0;
  if (count <= 15 && decimals <= 22) {
    value = static_cast<double>(digits) / kPowersOfTen[decimals];
  } else {
    std::from_chars(start, end, value);  // "-" is taken off already
  }
  return negative ? -value : value;
}

}  // namespace

bool ReadLatitude(std::string_view text, double& value) {
  if (!IsGpxLatitude(text)) return false;
  value = DecimalValue(text);
  return true;
}

bool ReadLongitude(std::string_view text, double& value) {
  bool is180 = false;
  if (!IsGpxLongitude(text, is180)) return false;
  value = DecimalValue(text);
  return true;
}

double ReadAltitude(std::string_view text) {
  if (!IsGpxDecimal(text)) return std::numeric_limits<double>::quiet_NaN();
  return DecimalValue(text);
}

double TimeSeconds(const TDateTimeZ& time) {
  if (!time.Exists) return std::numeric_limits<double>::quiet_NaN();
  // The fraction of the day counts without its sign, also before 1899.
  const double days = std::trunc(time.DateTime);
  const double dayPart = std::fabs(time.DateTime - days);
  return (days + dayPart) * 86400.0 - time.TimeZone * 60.0;
}

}  // namespace marovel
