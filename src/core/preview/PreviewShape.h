// What the preview draws of a selection: its positions as numbers, the runs of
// them that are drawn as lines (paths, polygon outlines, track segments) and
// those drawn as dots (single points), and the point to highlight.
//
// The shape is gathered from the KML tree or from a GPX record (see
// ShapeGathering.h); positions whose latitude or longitude a GPX file would
// not take (ranges, numbers with exponents, empty texts) are left out, so they
// are neither drawn nor part of the fit.
#pragma once

#include <cmath>
#include <cstddef>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "convert/Iso8601.h"

namespace marovel {

// One position. Alt and Time are NaN when the point has none.
struct TShapePoint {
  double Lon = 0.0;                                        // degrees, -180..180
  double Lat = 0.0;                                        // degrees, -90..90
  double Alt = std::numeric_limits<double>::quiet_NaN();   // metres
  double Time = std::numeric_limits<double>::quiet_NaN();  // seconds since 1899-12-30 UTC
};

struct TPreviewShape {
  static constexpr size_t None = static_cast<size_t>(-1);

  std::vector<TShapePoint> Points;
  // Runs of Points drawn as lines, as [first, end) in Points.
  std::vector<std::pair<size_t, size_t>> Lines;
  // Points drawn as dots, as positions in Points.
  std::vector<size_t> Dots;
  // The point that was selected inside the shape, or None.
  size_t Highlight = None;

  bool Empty() const { return Points.empty(); }
};

// A coordinate text as a number: false when it is not a GPX latitude
// (longitude), in which case the point is left out.
bool ReadLatitude(std::string_view text, double& value);
bool ReadLongitude(std::string_view text, double& value);
// An altitude text as a number; NaN when it is empty or not a decimal.
double ReadAltitude(std::string_view text);
// A time as seconds since 1899-12-30 00:00 UTC; NaN when it does not exist.
double TimeSeconds(const TDateTimeZ& time);

}  // namespace marovel
