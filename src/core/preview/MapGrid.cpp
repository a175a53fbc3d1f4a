#include "preview/MapGrid.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace marovel {

double GraticuleStep(double span, double pixels, double minGap) {
  if (pixels <= 0.0 || span <= 0.0) return 90.0;
  const double least = span * minGap / pixels;  // the smallest step allowed
  if (least > 10.0) {
    for (double step : {15.0, 30.0, 45.0, 90.0})
      if (step >= least) return step;
    return 90.0;
  }
  // Steps of 1, 2 or 5 times a power of ten, each the double nearest to its
  // decimal (a step below 1 is divided by a whole power of ten, which rounds
  // once), whatever the C library's pow gives: labels and tests compare them.
  int exponent = static_cast<int>(std::floor(std::log10(least)));
  for (;;) {
    double whole = 1.0;
    for (int i = 0; i < std::abs(exponent); ++i) whole *= 10.0;
    for (double m : {1.0, 2.0, 5.0}) {
      const double step = exponent < 0 ? m / whole : m * whole;
      if (step >= least) return step;
    }
    ++exponent;
  }
}

std::string DegreeLabel(double degrees, double step, bool latitude) {
  int decimals = 0;
  while (decimals < 6 && std::fabs(step * std::pow(10.0, decimals) -
                                   std::round(step * std::pow(10.0, decimals))) > 1e-9)
    ++decimals;
  // Longitudes of unwrapped shapes are named within -180..180.
  if (!latitude) degrees = std::remainder(degrees, 360.0);
  const double rounded =
      std::round(std::fabs(degrees) * std::pow(10.0, decimals)) / std::pow(10.0, decimals);
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed, decimals);
  std::string text(buffer, result.ptr);
  text += "\u00B0";
  if (rounded != 0.0 && !(latitude == false && rounded == 180.0))
    text += latitude ? (degrees > 0 ? "N" : "S") : (degrees > 0 ? "E" : "W");
  return text;
}

double ScaleBarMetres(double maxMetres) {
  if (maxMetres <= 0.0) return 0.0;
  const double power = std::pow(10.0, std::floor(std::log10(maxMetres)));
  for (double m : {5.0, 2.0, 1.0})
    if (m * power <= maxMetres) return m * power;
  return power;
}

}  // namespace marovel

namespace marovel {

std::string ScaleBarLabel(double metres) {
  const bool km = metres >= 1000.0;
  const double value = km ? metres / 1000.0 : metres;
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr) + (km ? " km" : " m");
}

}  // namespace marovel
