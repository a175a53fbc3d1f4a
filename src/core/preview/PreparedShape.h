// A shape made ready to draw: its points in world coordinates (longitudes
// unwrapped), their bounds, and its profile. Prepared once per selection,
// away from the window's thread; drawing then only scales and moves.
#pragma once

#include <atomic>
#include <vector>

#include "preview/MapProjection.h"
#include "preview/PreviewShape.h"
#include "preview/ProfileFigures.h"

namespace marovel {

struct TPreparedShape {
  TPreviewShape Shape;
  std::vector<double> X, Y;  // world coordinates of Shape.Points
  TWorldBounds Bounds;
  TProfile Profile;
};

// Ends early (with a shape to throw away) once cancel is set.
TPreparedShape PrepareShape(TPreviewShape shape, const std::atomic<bool>* cancel = nullptr);

}  // namespace marovel
