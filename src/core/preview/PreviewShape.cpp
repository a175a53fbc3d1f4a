#include "preview/PreviewShape.h"

#include <charconv>

#include "gpx/GpxCoordinates.h"

namespace marovel {
namespace {

// The decimal's value; the text has been checked to be a decimal (an
// optional sign, digits and at most one "." among them, maybe blanks around).
double DecimalValue(std::string_view text) {
  const char* p = text.data();
  const char* end = p + text.size();
  while (p != end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')) ++p;
  if (p != end && *p == '+') ++p;  // from_chars takes "-" only
  double value = 0.0;
  std::from_chars(p, end, value);
  return value;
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
