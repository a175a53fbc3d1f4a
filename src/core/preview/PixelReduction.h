// Fewer points to draw, the same pixels drawn.
//
// A million-point path covers a few hundred pixels of the pane; drawing every
// point costs seconds. The reductions here keep every pixel that drawing all
// the points touches, spikes included: they only leave out points whose
// segments stay inside a region that the kept segments cover too.
#pragma once

#include <cstddef>
#include <vector>

#include "preview/MapProjection.h"

namespace marovel {

// The points of a line (positions first..end-1 of x and y, world
// coordinates) worth drawing on the view: of every run of consecutive points
// that fall into the same pixel, the first and the last. Pixel (i, j) is the
// half-open square [i-0.5, i+0.5) x [j-0.5, j+0.5), as aliased drawing rounds
// a position to the pixel it lights; a square is convex, so the segments
// between the points of a run never leave their pixel. Well outside the view
// (more than `outside` pixels beyond an edge) the pixels of a row or column
// are taken together into one region, so that what the view does not show
// costs little. Appends the kept positions to kept.
void ReduceLineForView(const double* x, const double* y, size_t first, size_t end,
                       const TMapView& view, double outside, std::vector<size_t>& kept);

// The points of a curve whose x never decreases (the profile: distance
// against elevation), in pixel coordinates, worth drawing: per pixel column
// the first and last point and those of the lowest and highest y, in their
// order. Every column shows the whole span of y the curve passes through in
// it, and the segments from one column to the next stay as they are.
// Appends the kept positions (0..n-1) to kept.
void ReduceCurveByColumn(const double* x, const double* y, size_t n, std::vector<size_t>& kept);

}  // namespace marovel
