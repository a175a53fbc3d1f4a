#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "preview/ProfileFigures.h"

namespace marovel {
namespace {

constexpr double None = std::numeric_limits<double>::quiet_NaN();

TEST(ProfileFigures, HaversineAgainstHandComputedDistances) {
  struct {
    double lat1, lon1, lat2, lon2, metres;
  } cases[] = {
      // A degree of the equator and of a meridian: R * pi / 180.
      {0, 0, 0, 1, 111195.0802},
      {10, 20, 11, 20, 111195.0802},
      // Across the antimeridian, the short way.
      {0, 179.5, 0, -179.5, 111195.0802},
      // A quarter of the earth: pole to equator.
      {90, 0, 0, 77, 10007557.221},
      // Paris to London: 2 R asin(sqrt(a)) worked out by hand.
      {48.8566, 2.3522, 51.5074, -0.1278, 343556.535},
      {1, 1, 1, 1, 0},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(HaversineMetres(c.lat1, c.lon1, c.lat2, c.lon2), c.metres, 0.05)
        << c.lat1 << "," << c.lon1;
}

TPreviewShape EquatorLine(std::initializer_list<double> alts, double secondsApart) {
  TPreviewShape shape;
  double lon = 0.0, time = 0.0;
  for (double alt : alts) {
    shape.Points.push_back({lon, 0.0, alt, secondsApart > 0 ? time : None});
    lon += 0.01;
    time += secondsApart;
  }
  shape.Lines.emplace_back(0, shape.Points.size());
  return shape;
}

TEST(ProfileFigures, AscentAndDescentAboveTheNoiseThreshold) {
  struct {
    std::initializer_list<double> alts;
    double ascent, descent;
  } cases[] = {
      // Wobbles under 2 m count nothing.
      {{100, 101, 99.5, 101.5, 100}, 0, 0},
      // A slow climb counts whole once it passes the threshold step by step.
      {{100, 101, 102, 103, 104, 105}, 4, 0},
      {{100, 101, 102.5, 101, 105, 100}, 5, 5},
      // Points without an altitude are stepped over.
      {{100, None, 110, None, 90}, 10, 20},
      {{None, None}, 0, 0},
  };
  for (const auto& c : cases) {
    const TProfile profile = MakeProfile(EquatorLine(c.alts, 0));
    EXPECT_DOUBLE_EQ(profile.Figures.Ascent, c.ascent);
    EXPECT_DOUBLE_EQ(profile.Figures.Descent, c.descent);
  }
}

TEST(ProfileFigures, DistanceDurationSpeedAndWhenShown) {
  // 100 points 0.01 degrees apart along the equator, a minute apart.
  TPreviewShape shape = EquatorLine({}, 60);
  for (int i = 0; i < 100; ++i) shape.Points.push_back({0.01 * i, 0.0, 0.0, 60.0 * i});
  shape.Lines = {{0, 100}};
  TProfile profile = MakeProfile(shape);
  EXPECT_NEAR(profile.Figures.Distance, 111195.0802 * 0.99, 0.05);
  EXPECT_DOUBLE_EQ(profile.Figures.Duration, 99 * 60.0);
  EXPECT_NEAR(profile.Figures.AverageSpeed, 111195.0802 * 0.99 / 5940.0, 1e-4);
  EXPECT_FALSE(profile.Shown);  // every altitude is 0
  EXPECT_EQ(profile.WithTime, 100u);
  shape.Points[50].Alt = 3.0;
  EXPECT_TRUE(MakeProfile(shape).Shown);

  // Two lines: the distance runs on without the gap between them, dots have
  // no part in it.
  shape.Lines = {{0, 10}, {90, 100}};
  shape.Dots = {50};
  profile = MakeProfile(shape);
  EXPECT_NEAR(profile.Figures.Distance, 111195.0802 * 0.18, 0.05);
  EXPECT_EQ(profile.Index.size(), 20u);
  EXPECT_EQ(profile.Index[10], 90u);
  EXPECT_DOUBLE_EQ(profile.Distance[10], profile.Distance[9]);
  EXPECT_FALSE(profile.Shown);
  // Without two times there is no duration.
  EXPECT_LT(MakeProfile(EquatorLine({1, 2}, 0)).Figures.Duration, 0.0);
}

TEST(ProfileFigures, Texts) {
  struct {
    double value;
    std::string (*format)(double);
    const char* text;
  } cases[] = {
      {0, FormatDistance, "0 m"},          {850.4, FormatDistance, "850 m"},
      {999.4, FormatDistance, "999 m"},    {999.6, FormatDistance, "1.00 km"},
      {4250, FormatDistance, "4.25 km"},   {12345, FormatDistance, "12.3 km"},
      {128400, FormatDistance, "128 km"},  {812.6, FormatHeight, "813 m"},
      {0, FormatDuration, "0:00:00"},      {3725.4, FormatDuration, "1:02:05"},
      {90061, FormatDuration, "25:01:01"}, {3.3333, FormatSpeed, "12.0 km/h"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.format(c.value), c.text) << c.value;
}

}  // namespace
}  // namespace marovel
