/*
 * Projects a shape's points into world coordinates, collects their bounds and works out the
 * profile, checking the cancel flag every 65536 points.
 */
#include "preview/PreparedShape.h"

namespace marovel {

TPreparedShape PrepareShape(TPreviewShape shape, const std::atomic<bool>* cancel) {
  TPreparedShape prepared;
  prepared.X = UnwrappedLongitudes(shape);
  const size_t n = shape.Points.size();
  prepared.Y.resize(n);
  for (size_t i = 0; i < n; ++i) {
    if ((i & 0xFFFF) == 0 && cancel != nullptr && cancel->load(std::memory_order_relaxed))
      return prepared;
    prepared.X[i] = MercatorX(prepared.X[i]);
    prepared.Y[i] = MercatorY(shape.Points[i].Lat);
    prepared.Bounds.Add(prepared.X[i], prepared.Y[i]);
  }
  prepared.Profile = MakeProfile(shape);
  // Moved last, since the loop and MakeProfile still read shape.
  prepared.Shape = std::move(shape);
  return prepared;
}

}  // namespace marovel
