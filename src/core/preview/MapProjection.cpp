/*
 * Turns longitudes and latitudes into world coordinates and back, and fits, zooms and pans the
 * view that shows them. Longitudes are first made continuous along each line, then lines and dots
 * are moved by whole turns to start after the widest gap between them. The results may pass 180
 * degrees, which MercatorX takes as it stands. A view keeps a centre and a scale, and the
 * conversions between pixels and world read both.
 */
#include "preview/MapProjection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace marovel {
namespace {

constexpr double kPi = std::numbers::pi;

// A step of longitude taken the short way round: -180 < result <= 180.
double ShortStep(double step) {
  while (step > 180.0) step -= 360.0;
  while (step <= -180.0) step += 360.0;
  return step;
}

// Whole turns from start to lon, rounded down, so lon - 360 * Turns lies in [start, start + 360):
// 190 from -180 gives 1 and so -170.
double Turns(double lon, double start) {
  return std::floor((lon - start) / 360.0);
}

}  // namespace

double MercatorX(double lon) {
  return (lon + 180.0) / 360.0;
}

double MercatorY(double lat) {
  // Without the clamp the logarithm would run off towards infinity at the poles.
  lat = std::clamp(lat, -kMercatorMaxLat, kMercatorMaxLat);
  const double phi = lat * kPi / 180.0;
  return (1.0 - std::log(std::tan(kPi / 4.0 + phi / 2.0)) / kPi) / 2.0;
}

double LongitudeOfX(double x) {
  return x * 360.0 - 180.0;
}

double LatitudeOfY(double y) {
  return std::atan(std::sinh(kPi * (1.0 - 2.0 * y))) * 180.0 / kPi;
}

std::vector<double> UnwrappedLongitudes(const TPreviewShape& shape) {
  std::vector<double> lons(shape.Points.size());
  for (size_t i = 0; i < lons.size(); ++i) lons[i] = shape.Points[i].Lon;
  // Each line continuous, and one representative longitude per line and dot
  // (the middle of its stretch) to place the pieces together.
  struct TPiece {
    size_t First, End;
    double Middle;
  };
  std::vector<TPiece> pieces;
  pieces.reserve(shape.Lines.size() + shape.Dots.size());
  for (const auto& [first, end] : shape.Lines) {
    double low = lons[first], high = lons[first];
    for (size_t i = first + 1; i < end; ++i) {
      // The step comes from the raw longitudes but is added to the unwrapped one before: 179 to
      // -179 is -358, taken as +2, giving 181.
      lons[i] = lons[i - 1] + ShortStep(shape.Points[i].Lon - shape.Points[i - 1].Lon);
      low = std::min(low, lons[i]);
      high = std::max(high, lons[i]);
    }
    pieces.push_back({first, end, (low + high) / 2.0});
  }
  for (size_t dot : shape.Dots) pieces.push_back({dot, dot + 1, lons[dot]});
  if (pieces.size() < 2) return lons;
  // The pieces' middles on the circle; the shape's stretch begins after the
  // widest gap between neighbours.
  std::vector<double> middles;
  middles.reserve(pieces.size());
  for (const TPiece& piece : pieces)
    middles.push_back(piece.Middle - 360.0 * Turns(piece.Middle, -180.0));
  std::sort(middles.begin(), middles.end());
  // The first gap is the one across the antimeridian, from the last middle round to the first.
  // Middles -170, 10 and 170 have gaps 20, 180 and 160, so start becomes 10 and -170 moves to 190.
  double start = middles.front(), widest = middles.front() + 360.0 - middles.back();
  for (size_t i = 1; i < middles.size(); ++i)
    if (middles[i] - middles[i - 1] > widest) {
      widest = middles[i] - middles[i - 1];
      start = middles[i];
    }
  for (const TPiece& piece : pieces) {
    // One shift for the whole piece keeps its line continuous.
    const double shift = -360.0 * Turns(piece.Middle, start);
    if (shift != 0.0)
      for (size_t i = piece.First; i < piece.End; ++i) lons[i] += shift;
  }
  return lons;
}

void TWorldBounds::Add(double x, double y) {
  if (Empty) {
    MinX = MaxX = x;
    MinY = MaxY = y;
    Empty = false;
    return;
  }
  MinX = std::min(MinX, x);
  MaxX = std::max(MaxX, x);
  MinY = std::min(MinY, y);
  MaxY = std::max(MaxY, y);
}

TMapView TMapView::Fit(const TWorldBounds& bounds, int width, int height, int margin) {
  TMapView view;
  view.Width = width;
  view.Height = height;
  const double roomX = std::max(1, width - 2 * margin);
  const double roomY = std::max(1, height - 2 * margin);
  if (bounds.Empty) {
    view.Scale = std::max(MinScale, std::min(roomX, roomY));
    return view;
  }
  view.CenterX = (bounds.MinX + bounds.MaxX) / 2.0;
  view.CenterY = (bounds.MinY + bounds.MaxY) / 2.0;
  const double sizeX = bounds.MaxX - bounds.MinX;
  const double sizeY = bounds.MaxY - bounds.MinY;
  if (sizeX <= 0.0 && sizeY <= 0.0) {
    view.Scale = PointScale;
    return view;
  }
  double scale = MaxFitScale;
  // An axis without extent sets no limit; its size would be a division by zero.
  if (sizeX > 0.0) scale = std::min(scale, roomX / sizeX);
  if (sizeY > 0.0) scale = std::min(scale, roomY / sizeY);
  view.Scale = std::max(MinScale, scale);
  return view;
}

void TMapView::ZoomAt(double pixelX, double pixelY, double factor) {
  // Both must be read before Scale changes, as WorldX and WorldY use it.
  const double x = WorldX(pixelX), y = WorldY(pixelY);
  Scale = std::clamp(Scale * factor, MinScale, MaxScale);
  CenterX = x - (pixelX - Width / 2.0) / Scale;
  CenterY = y - (pixelY - Height / 2.0) / Scale;
}

void TMapView::PanBy(double dx, double dy) {
  CenterX -= dx / Scale;
  CenterY -= dy / Scale;
}

double TMapView::MetresPerPixel() const {
  // A world unit is the equator's length; east-west distances shrink with
  // the cosine of the latitude.
  const double lat = LatitudeOfY(std::clamp(CenterY, 0.0, 1.0)) * kPi / 180.0;
  return 2.0 * kPi * kEarthRadius * std::cos(lat) / Scale;
}

}  // namespace marovel
