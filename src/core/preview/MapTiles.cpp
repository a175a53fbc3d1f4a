/*
 * Picks the map tiles under a view and writes their addresses. TileZoom turns the scale into a
 * zoom, TilesForView lists the tiles between the pane's edges at that zoom, and TileAddress fills
 * a template for one of them.
 */
#include "preview/MapTiles.h"

#include <algorithm>
#include <cmath>

namespace marovel {

int TTile::WrappedX() const {
  const int n = 1 << Z;
  // The remainder of a negative X is negative in C++: at zoom 2, -1 gives -1, then 3.
  return ((X % n) + n) % n;
}

int TileZoom(const TMapView& view) {
  const double z = std::round(std::log2(view.Scale / 256.0));
  return static_cast<int>(std::clamp(z, 0.0, static_cast<double>(kMaxTileZoom)));
}

std::vector<TTile> TilesForView(const TMapView& view) {
  std::vector<TTile> tiles;
  const int z = TileZoom(view);
  const int n = 1 << z;
  const double size = view.Scale / n;  // pixels per tile
  const int x0 = static_cast<int>(std::floor(view.WorldX(0) * n));
  // Rounding up less one leaves out a tile that only touches the right edge.
  const int x1 = static_cast<int>(std::ceil(view.WorldX(view.Width) * n)) - 1;
  // Rows stop at the map's top and bottom; columns may run past, to be wrapped later.
  const int y0 = std::max(0, static_cast<int>(std::floor(view.WorldY(0) * n)));
  const int y1 = std::min(n - 1, static_cast<int>(std::ceil(view.WorldY(view.Height) * n)) - 1);
  // More than a screenful of tiles means a zoom far from the tiles' own.
  if (static_cast<long long>(x1 - x0 + 1) * std::max(0, y1 - y0 + 1) > 400) return tiles;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      TTile tile;
      tile.Z = z;
      tile.X = x;
      tile.Y = y;
      tile.Left = view.PixelX(static_cast<double>(x) / n);
      tile.Top = view.PixelY(static_cast<double>(y) / n);
      tile.Size = size;
      tiles.push_back(tile);
    }
  return tiles;
}

std::string TileAddress(const std::string& address, const TTile& tile) {
  std::string result = address;
  for (const auto& [key, value] :
       {std::pair<std::string, int>{"{z}", tile.Z}, {"{x}", tile.WrappedX()}, {"{y}", tile.Y}}) {
    const size_t at = result.find(key);
    if (at == std::string::npos) return {};
    result.replace(at, key.size(), std::to_string(value));
  }
  return result;
}

}  // namespace marovel
