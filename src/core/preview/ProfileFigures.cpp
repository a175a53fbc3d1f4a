/*
 * Walks a shape's lines once to add up distance, climb and time, and writes such figures as text.
 * MakeProfile gives one entry per point of each line and lets distance run on between lines
 * without counting the gap. Points lacking an altitude or a time still count towards distance. The
 * Format functions set the unit and decimals of each figure.
 */
#include "preview/ProfileFigures.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

#include "preview/MapProjection.h"

namespace marovel {
namespace {

// The number with the given decimals, always with a "." (whatever the
// program's locale).
std::string Fixed(double value, int decimals) {
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return std::string(buffer, result.ptr);
}

}  // namespace

double HaversineMetres(double lat1, double lon1, double lat2, double lon2) {
  constexpr double rad = std::numbers::pi / 180.0;
  const double dLat = (lat2 - lat1) * rad;
  const double dLon = (lon2 - lon1) * rad;
  const double a =
      std::sin(dLat / 2) * std::sin(dLat / 2) +
      std::cos(lat1 * rad) * std::cos(lat2 * rad) * std::sin(dLon / 2) * std::sin(dLon / 2);
  // Rounding can lift the root just above 1 for opposite points, where asin would give NaN.
  return 2.0 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(a)));
}

TProfile MakeProfile(const TPreviewShape& shape) {
  TProfile profile;
  TProfileFigures& f = profile.Figures;
  size_t total = 0;
  for (const auto& [first, end] : shape.Lines) total += end - first;
  profile.Index.reserve(total);
  profile.Distance.reserve(total);
  double distance = 0.0;
  double firstTime = 0.0, lastTime = 0.0;
  bool anyAlt = false;
  constexpr double rad = std::numbers::pi / 180.0;
  for (const auto& [first, end] : shape.Lines) {
    // Starting again at NaN for each line keeps a jump in height between two lines out of ascent
    // and descent.
    double reference = std::numeric_limits<double>::quiet_NaN();  // the last altitude counted
    double cosLat = 0.0;                                          // of the point before
    for (size_t i = first; i < end; ++i) {
      const TShapePoint& p = shape.Points[i];
      // Haversine, with each point's cosine worked out once.
      const double cosHere = std::cos(p.Lat * rad);
      if (i > first) {
        const TShapePoint& q = shape.Points[i - 1];
        const double sLat = std::sin((p.Lat - q.Lat) * rad / 2);
        // Squaring the sine lets the raw step serve across the antimeridian: -358 degrees gives
        // the same as 2.
        const double sLon = std::sin((p.Lon - q.Lon) * rad / 2);
        const double a = sLat * sLat + cosLat * cosHere * sLon * sLon;
        distance += 2.0 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(a)));
      }
      cosLat = cosHere;
      profile.Index.push_back(i);
      profile.Distance.push_back(distance);
      if (!std::isnan(p.Alt)) {
        ++profile.WithAltitude;
        if (p.Alt != 0.0) profile.Shown = true;
        // Both start from the first altitude, as their initial 0 would otherwise hold the minimum
        // down on high ground.
        if (!anyAlt) f.MinAlt = f.MaxAlt = p.Alt;
        anyAlt = true;
        f.MinAlt = std::min(f.MinAlt, p.Alt);
        f.MaxAlt = std::max(f.MaxAlt, p.Alt);
        if (std::isnan(reference)) {
          reference = p.Alt;
        } else if (p.Alt - reference >= kAscentThreshold) {
          // The reference moves only when a change is counted, so slow climbs add up: 100, 101,
          // 102.5 gives nothing, then 2.5.
          f.Ascent += p.Alt - reference;
          reference = p.Alt;
        } else if (reference - p.Alt >= kAscentThreshold) {
          f.Descent += reference - p.Alt;
          reference = p.Alt;
        }
      }
      if (!std::isnan(p.Time)) {
        if (profile.WithTime == 0) firstTime = p.Time;
        lastTime = p.Time;
        ++profile.WithTime;
      }
    }
  }
  f.Distance = distance;
  if (profile.WithTime >= 2) {
    f.Duration = lastTime - firstTime;
    // Equal or backward times leave AverageSpeed at -1, which also avoids dividing by zero.
    if (f.Duration > 0.0) f.AverageSpeed = distance / f.Duration;
  }
  return profile;
}

std::string FormatDistance(double metres) {
  // The limits sit where rounding would add a digit: 999.5 m becomes 1.00 km, and 9.995 km becomes
  // 10.0 km.
  if (metres < 999.5) return Fixed(metres, 0) + " m";
  const double km = metres / 1000.0;
  if (km < 9.995) return Fixed(km, 2) + " km";
  if (km < 99.95) return Fixed(km, 1) + " km";
  return Fixed(km, 0) + " km";
}

std::string FormatHeight(double metres) {
  return Fixed(metres, 0) + " m";
}

std::string FormatDuration(double seconds) {
  // Rounding before the split lets 59.7 seconds carry into 0:01:00; negative input gives 0:00:00.
  const long long total = std::llround(std::max(0.0, seconds));
  const long long h = total / 3600, m = total / 60 % 60, s = total % 60;
  std::string text = std::to_string(h) + ":";
  text += static_cast<char>('0' + m / 10);
  text += static_cast<char>('0' + m % 10);
  text += ':';
  text += static_cast<char>('0' + s / 10);
  text += static_cast<char>('0' + s % 10);
  return text;
}

std::string FormatSpeed(double metresPerSecond) {
  return Fixed(metresPerSecond * 3.6, 1) + " km/h";
}

}  // namespace marovel
