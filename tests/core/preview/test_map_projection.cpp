#include <gtest/gtest.h>

#include <string>

#include "preview/MapGrid.h"
#include "preview/PreparedShape.h"

namespace marovel {
namespace {

TEST(MapProjection, KnownPositions) {
  struct {
    double lon, lat, x, y;
  } cases[] = {
      {0, 0, 0.5, 0.5},
      {-180, 0, 0.0, 0.5},
      {180, 0, 1.0, 0.5},
      {90, 85.0511287798066, 0.75, 0.0},
      {-90, -85.0511287798066, 0.25, 1.0},
      {0, 89.9, 0.5, 0.0},  // beyond the square: on its edge
      {0, 45, 0.5, 0.35972503691520497},
      {0, -45, 0.5, 0.64027496308479503},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(MercatorX(c.lon), c.x, 1e-12) << c.lon;
    EXPECT_NEAR(MercatorY(c.lat), c.y, 1e-12) << c.lat;
    EXPECT_NEAR(LongitudeOfX(c.x), c.lon, 1e-9);
  }
  EXPECT_NEAR(LatitudeOfY(MercatorY(45.0)), 45.0, 1e-9);
}

TPreviewShape Line(std::initializer_list<std::pair<double, double>> lonLats) {
  TPreviewShape shape;
  for (const auto& [lon, lat] : lonLats) shape.Points.push_back({lon, lat});
  shape.Lines.emplace_back(0, shape.Points.size());
  return shape;
}

TPreviewShape Dots(std::initializer_list<std::pair<double, double>> lonLats) {
  TPreviewShape shape;
  for (const auto& [lon, lat] : lonLats) {
    shape.Dots.push_back(shape.Points.size());
    shape.Points.push_back({lon, lat});
  }
  return shape;
}

// The fit of a 200 x 100 pane with a margin of 10, and where the first and
// the last point land.
TEST(MapProjection, FitToPixels) {
  struct {
    const char* what;
    TPreviewShape shape;
    double x0, y0, x1, y1;
  } cases[] = {
      {"wide line", Line({{-10, 0}, {10, 0}}), 10, 50, 190, 50},
      {"tall line", Line({{0, -1}, {0, 1}}), 100, 90, 100, 10},
      {"across the antimeridian", Line({{179, 0}, {-179, 0}}), 10, 50, 190, 50},
      {"across it, westwards", Line({{-179, 0}, {179, 0}, {-179.5, 0}}), 190, 50, 145, 50},
      {"dots on both sides of it", Dots({{179, 0}, {-179, 0}}), 10, 50, 190, 50},
      {"single point", Dots({{12, 34}}), 100, 50, 100, 50},
  };
  for (const auto& c : cases) {
    const TPreparedShape p = PrepareShape(c.shape);
    const TMapView view = TMapView::Fit(p.Bounds, 200, 100, 10);
    const size_t last = p.X.size() - 1;
    EXPECT_NEAR(view.PixelX(p.X[0]), c.x0, 1e-3) << c.what;
    EXPECT_NEAR(view.PixelY(p.Y[0]), c.y0, 1e-3) << c.what;
    EXPECT_NEAR(view.PixelX(p.X[last]), c.x1, 1e-3) << c.what;
    EXPECT_NEAR(view.PixelY(p.Y[last]), c.y1, 1e-3) << c.what;
  }
  // A single point at the scale of a single point; nothing: the whole world.
  EXPECT_EQ(TMapView::Fit(PrepareShape(Dots({{12, 34}})).Bounds, 200, 100, 10).Scale,
            TMapView::PointScale);
  const TMapView world = TMapView::Fit(PrepareShape({}).Bounds, 200, 100, 10);
  EXPECT_EQ(world.Scale, 80.0);
  EXPECT_NEAR(world.PixelX(0.0), 60.0, 1e-9);
  EXPECT_NEAR(world.PixelY(1.0), 90.0, 1e-9);
}

TEST(MapProjection, ZoomKeepsThePointUnderThePointer) {
  TMapView view = TMapView::Fit(PrepareShape(Line({{-10, 0}, {10, 0}})).Bounds, 200, 100, 10);
  const double x = view.WorldX(30), y = view.WorldY(70);
  view.ZoomAt(30, 70, 2.5);
  EXPECT_NEAR(view.PixelX(x), 30, 1e-6);
  EXPECT_NEAR(view.PixelY(y), 70, 1e-6);
  view.PanBy(5, -3);
  EXPECT_NEAR(view.PixelX(x), 35, 1e-6);
  EXPECT_NEAR(view.PixelY(y), 67, 1e-6);
  // At the equator a world unit is the equator's length.
  view.CenterY = 0.5;
  EXPECT_NEAR(view.MetresPerPixel() * view.Scale, 40030228.884, 0.01);
}

TEST(MapGrid, StepsAndLabels) {
  EXPECT_EQ(GraticuleStep(20, 200, 50), 5.0);
  EXPECT_EQ(GraticuleStep(0.3, 300, 60), 0.1);
  EXPECT_EQ(GraticuleStep(0.3, 300, 70), 0.1);
  EXPECT_EQ(GraticuleStep(0.3, 300, 101), 0.2);
  EXPECT_EQ(GraticuleStep(360, 200, 40), 90.0);
  EXPECT_EQ(GraticuleStep(100, 400, 60), 15.0);
  struct {
    double degrees, step;
    bool latitude;
    const char* text;
  } labels[] = {
      {12, 1, false, "12\u00B0E"},    {-0.5, 0.5, true, "0.5\u00B0S"},
      {0, 5, true, "0\u00B0"},        {180, 10, false, "180\u00B0"},
      {190, 10, false, "170\u00B0W"}, {47.25, 0.05, true, "47.25\u00B0N"},
  };
  for (const auto& l : labels) EXPECT_EQ(DegreeLabel(l.degrees, l.step, l.latitude), l.text);
  EXPECT_EQ(ScaleBarMetres(740), 500.0);
  EXPECT_EQ(ScaleBarMetres(2100), 2000.0);
  EXPECT_EQ(ScaleBarMetres(99), 50.0);
  EXPECT_EQ(ScaleBarMetres(1), 1.0);
  EXPECT_EQ(ScaleBarLabel(500), "500 m");
  EXPECT_EQ(ScaleBarLabel(20000), "20 km");
  EXPECT_EQ(ScaleBarLabel(0.5), "0.5 m");
}

}  // namespace
}  // namespace marovel
