// Web Mercator, as every web map draws the earth: longitude and latitude to
// "world" coordinates where the map of the whole earth is the square 0..1
// (x to the east from -180 degrees, y to the south from 85.0511 degrees
// north), and the view of the preview pane: where the world lies on its
// pixels.
#pragma once

#include <cstddef>
#include <vector>

#include "preview/PreviewShape.h"

namespace marovel {

// Latitudes beyond this are drawn on the edge of the square map.
inline constexpr double kMercatorMaxLat = 85.0511287798066;
// The mean radius of the earth, in metres, of distances and scales.
inline constexpr double kEarthRadius = 6371008.8;

double MercatorX(double lon);  // lon may lie outside -180..180 (unwrapped)
double MercatorY(double lat);
double LongitudeOfX(double x);
double LatitudeOfY(double y);

// The longitudes of the shape's points made continuous: along a line, a step
// of more than 180 degrees is taken the short way round (a path crossing the
// antimeridian stays one piece), and every line and dot is moved by whole
// turns so that the shape lies together on the shortest stretch of
// longitudes that holds it. One value per point of shape.Points.
std::vector<double> UnwrappedLongitudes(const TPreviewShape& shape);

// A rectangle of world coordinates.
struct TWorldBounds {
  double MinX = 0.0, MinY = 0.0, MaxX = 0.0, MaxY = 0.0;
  bool Empty = true;

  void Add(double x, double y);
};

// Where the world lies on a pane of Width x Height pixels: the world point
// at the pane's centre and the pixels per world unit.
class TMapView {
 public:
  // The scale of a single point, and the largest a fit takes (the detail of
  // map tiles of zoom 17, about a metre per pixel at the equator).
  static constexpr double PointScale = 256.0 * 65536.0;
  static constexpr double MaxFitScale = 256.0 * 131072.0;
  // The largest zoom the user can reach (tiles of zoom 22) and the smallest.
  static constexpr double MaxScale = 256.0 * 4194304.0;
  static constexpr double MinScale = 16.0;

  double CenterX = 0.5;
  double CenterY = 0.5;
  double Scale = 256.0;
  int Width = 0;
  int Height = 0;

  // The bounds in the middle of the pane, as large as fits inside the margin
  // on every side; a single point (or a shape of no size) at PointScale; no
  // bounds at all (an empty shape): the whole world.
  static TMapView Fit(const TWorldBounds& bounds, int width, int height, int margin);

  double PixelX(double worldX) const { return (worldX - CenterX) * Scale + Width / 2.0; }
  double PixelY(double worldY) const { return (worldY - CenterY) * Scale + Height / 2.0; }
  double WorldX(double pixelX) const { return (pixelX - Width / 2.0) / Scale + CenterX; }
  double WorldY(double pixelY) const { return (pixelY - Height / 2.0) / Scale + CenterY; }

  // Zooms by factor, keeping the world point under the pixel where it is.
  void ZoomAt(double pixelX, double pixelY, double factor);
  // Moves the map by pixels (positive: the map moves right / down).
  void PanBy(double dx, double dy);
  // Metres on the ground per pixel at the pane's centre.
  double MetresPerPixel() const;
};

}  // namespace marovel
