#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "preview/PixelReduction.h"

namespace marovel {
namespace {

using TCells = std::set<std::pair<long, long>>;

// The pixels a line through the points touches: every square that some point
// of some segment lies in, here [i, i+1) x [j, j+1) of the coordinates given. Each segment is cut
// where it crosses a pixel border; the piece between two cuts lies in one pixel, found from its
// middle.
void AddSegmentCells(double x0, double y0, double x1, double y1, TCells& cells) {
  std::vector<double> cuts{0.0, 1.0};
  auto crossings = [&](double a, double b) {
    if (a == b) return;
    for (double k = std::ceil(std::min(a, b)); k <= std::max(a, b); k += 1.0)
      cuts.push_back((k - a) / (b - a));
  };
  crossings(x0, x1);
  crossings(y0, y1);
  std::sort(cuts.begin(), cuts.end());
  cells.emplace(std::floor(x0), std::floor(y0));
  cells.emplace(std::floor(x1), std::floor(y1));
  for (size_t i = 1; i < cuts.size(); ++i) {
    const double t = (cuts[i - 1] + cuts[i]) / 2;
    cells.emplace(std::floor(x0 + t * (x1 - x0)), std::floor(y0 + t * (y1 - y0)));
  }
}

TCells Drawn(const std::vector<double>& x, const std::vector<double>& y,
             const std::vector<size_t>& which, long low, long highX, long highY) {
  TCells all;
  for (size_t i = 0; i < which.size(); ++i) {
    const size_t a = which[i], b = which[i + 1 < which.size() ? i + 1 : i];
    AddSegmentCells(x[a], y[a], x[b], y[b], all);
  }
  TCells shown;
  for (const auto& cell : all)
    if (cell.first >= low && cell.first < highX && cell.second >= low && cell.second < highY)
      shown.insert(cell);
  return shown;
}

std::vector<size_t> Every(size_t n) {
  std::vector<size_t> all(n);
  for (size_t i = 0; i < n; ++i) all[i] = i;
  return all;
}

// Random walks on small views, with jumps and spikes, partly beyond the
// view's edges: the reduced line touches exactly the pixels the whole one
// does, and is much shorter.
TEST(PixelReduction, MapLineTouchesEveryPixelOfTheWholeLine) {
  std::mt19937 random(29);
  for (int round = 0; round < 60; ++round) {
    TMapView view;
    view.Width = 12 + round % 9;
    view.Height = 8 + round % 7;
    view.Scale = 1.0;
    view.CenterX = view.Width / 2.0;
    view.CenterY = view.Height / 2.0;  // world coordinates are pixels
    const double step = round % 3 == 0 ? 0.05 : 0.3;
    std::normal_distribution<double> walk(0.0, step);
    std::uniform_real_distribution<double> anywhere(-8.0, 30.0);
    std::vector<double> x{view.Width / 2.0}, y{view.Height / 2.0};
    for (int i = 0; i < 4000; ++i) {
      if (i % 700 == 699) {  // a spike out and back
        x.push_back(anywhere(random));
        y.push_back(anywhere(random));
        x.push_back(x[x.size() - 2]);
        y.push_back(y[y.size() - 2]);
      }
      x.push_back(x.back() + walk(random));
      y.push_back(y.back() + walk(random));
    }
    const double outside = 2.0;
    std::vector<size_t> kept;
    ReduceLineForView(x.data(), y.data(), 0, x.size(), view, outside, kept);
    const long low = -2, highX = view.Width + 2, highY = view.Height + 2;
    // The reduction's pixels are centred on whole coordinates.
    std::vector<double> cx(x), cy(y);
    for (double& v : cx) v += 0.5;
    for (double& v : cy) v += 0.5;
    ASSERT_EQ(Drawn(cx, cy, kept, low, highX, highY),
              Drawn(cx, cy, Every(x.size()), low, highX, highY))
        << "round " << round;
    EXPECT_EQ(kept.front(), 0u);
    EXPECT_EQ(kept.back(), x.size() - 1);
    EXPECT_TRUE(std::is_sorted(kept.begin(), kept.end()));
    if (step < 0.1) {
      EXPECT_LT(kept.size(), x.size() / 4) << "round " << round;
    }
  }
}

TEST(PixelReduction, OneColumnOfThePaneKeepsItsExtremesInOrder) {
  const std::vector<double> x{0.1, 0.2, 0.3, 0.4, 0.5, 1.2, 1.3};
  const std::vector<double> y{5, 9, 1, 6, 4, 4, 4};
  std::vector<size_t> kept;
  ReduceCurveByColumn(x.data(), y.data(), x.size(), kept);
  EXPECT_EQ(kept, (std::vector<size_t>{0, 1, 2, 4, 5, 6}));
}

TEST(PixelReduction, ProfileCurveTouchesEveryPixelOfTheWholeCurve) {
  std::mt19937 random(25);
  for (int round = 0; round < 40; ++round) {
    std::uniform_real_distribution<double> advance(0.0, round % 2 ? 0.02 : 0.4);
    std::normal_distribution<double> climb(0.0, 0.4);
    std::vector<double> x{0.0}, y{10.0};
    for (int i = 0; i < 3000; ++i) {
      x.push_back(x.back() + (i % 500 == 0 ? 0.0 : advance(random)));
      y.push_back(i % 613 == 0 ? 0.5 : std::clamp(y.back() + climb(random), 0.0, 19.9));
    }
    std::vector<size_t> kept;
    ReduceCurveByColumn(x.data(), y.data(), x.size(), kept);
    const long width = static_cast<long>(x.back()) + 1;
    ASSERT_EQ(Drawn(x, y, kept, 0, width, 20), Drawn(x, y, Every(x.size()), 0, width, 20))
        << "round " << round;
    EXPECT_LE(kept.size(), 4u * static_cast<size_t>(width));
  }
}

}  // namespace
}  // namespace marovel
