#include "preview/PixelReduction.h"

#include <algorithm>
#include <cmath>

namespace marovel {

void ReduceLineForView(const double* x, const double* y, size_t first, size_t end,
                       const TMapView& view, double outside, std::vector<size_t>& kept) {
  if (first >= end) return;
  // Pixels beyond the margin fall together: -outside-1 stands for everything
  // left of -outside, and so on.
  const double lowX = -outside - 1.0, highX = view.Width + outside;
  const double lowY = -outside - 1.0, highY = view.Height + outside;
  auto cell = [&](size_t i, double& cx, double& cy) {
    cx = std::clamp(std::floor(view.PixelX(x[i]) + 0.5), lowX, highX);
    cy = std::clamp(std::floor(view.PixelY(y[i]) + 0.5), lowY, highY);
  };
  double runX, runY;
  cell(first, runX, runY);
  kept.push_back(first);
  size_t last = first;  // the last point of the current run
  for (size_t i = first + 1; i < end; ++i) {
    double cx, cy;
    cell(i, cx, cy);
    if (cx == runX && cy == runY) {
      last = i;
      continue;
    }
    if (kept.back() != last) kept.push_back(last);
    kept.push_back(i);
    last = i;
    runX = cx;
    runY = cy;
  }
  if (kept.back() != last) kept.push_back(last);
}

void ReduceCurveByColumn(const double* x, const double* y, size_t n, std::vector<size_t>& kept) {
  size_t i = 0;
  bool any = false;
  size_t previous = 0;  // the last position kept
  while (i < n) {
    const double column = std::floor(x[i]);
    size_t low = i, high = i, j = i + 1;
    for (; j < n && std::floor(x[j]) == column; ++j) {
      if (y[j] < y[low]) low = j;
      if (y[j] > y[high]) high = j;
    }
    // first, the extremes in their order, last; each once.
    size_t picks[4] = {i, std::min(low, high), std::max(low, high), j - 1};
    for (size_t pick : picks)
      if (!any || pick > previous) {
        kept.push_back(pick);
        previous = pick;
        any = true;
      }
    i = j;
  }
}

}  // namespace marovel
