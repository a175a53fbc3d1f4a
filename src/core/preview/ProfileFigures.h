// The profile of a shape's lines: elevation against distance (and time), and
// the figures written under it.
//
// Distances are great-circle distances on a sphere of the earth's mean
// radius (haversine). Ascent and descent count a change of altitude only
// once it reaches the noise threshold from the last altitude counted
// (kAscentThreshold): the altitudes of a recorded track wobble by a metre or
// two from point to point, and counting every wobble would add hundreds of
// metres of climbing to a flat walk. Duration runs from the first time to the
// last; the average speed is the distance over it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "preview/PreviewShape.h"

namespace marovel {

// Metres an altitude must change by before ascent or descent counts it.
inline constexpr double kAscentThreshold = 2.0;

// The great-circle distance in metres between two positions (degrees).
double HaversineMetres(double lat1, double lon1, double lat2, double lon2);

struct TProfileFigures {
  double Distance = 0.0;  // metres
  double Ascent = 0.0;    // metres
  double Descent = 0.0;   // metres
  double MinAlt = 0.0, MaxAlt = 0.0;
  double Duration = -1.0;      // seconds; below 0 without two times
  double AverageSpeed = -1.0;  // metres per second; below 0 without a duration
};

// The points of the shape's lines one after the other (distance runs on
// from one line to the next without the gap between them).
struct TProfile {
  std::vector<size_t> Index;     // the point in shape.Points
  std::vector<double> Distance;  // metres from the first point
  TProfileFigures Figures;
  // Points of the profile that have an altitude and a time.
  size_t WithAltitude = 0;
  size_t WithTime = 0;
  // A profile is shown for lines with at least one altitude other than 0.
  bool Shown = false;
};

TProfile MakeProfile(const TPreviewShape& shape);

// The figures as the pane writes them: distances in m below a kilometre,
// then in km ("850 m", "4.25 km", "12.3 km", "128 km"); heights in m;
// durations as h:mm:ss; speeds in km/h with one decimal.
std::string FormatDistance(double metres);
std::string FormatHeight(double metres);
std::string FormatDuration(double seconds);
std::string FormatSpeed(double metresPerSecond);

}  // namespace marovel
