// Map tiles under the preview: which tiles of the usual web-map scheme (the
// world in 2^z x 2^z squares of 256 pixels at zoom z, x to the east, y to the
// south) cover a view, and a tile's address on a tile server.
#pragma once

#include <string>
#include <vector>

#include "preview/MapProjection.h"

namespace marovel {

// OpenStreetMap's standard tile server, offered as the example, and the
// attribution its tiles must carry.
inline constexpr const char* kOsmTileAddress = "https://tile.openstreetmap.org/{z}/{x}/{y}.png";
inline constexpr const char* kOsmAttribution = "\u00A9 OpenStreetMap contributors";
inline constexpr int kMaxTileZoom = 19;

struct TTile {
  int Z = 0;
  int X = 0;  // may lie outside 0..2^z-1 where longitudes are unwrapped
  int Y = 0;
  // Where the tile lies on the view, in pixels.
  double Left = 0, Top = 0, Size = 0;

  // X taken into 0..2^z-1 (the same tile one turn further).
  int WrappedX() const;
};

// The zoom whose tiles fit the view's scale best (0..kMaxTileZoom).
int TileZoom(const TMapView& view);
// The tiles that cover the view, at TileZoom, row by row from the top.
std::vector<TTile> TilesForView(const TMapView& view);
// The address with {z}, {x} and {y} replaced (x wrapped); empty when the
// template lacks one of them.
std::string TileAddress(const std::string& address, const TTile& tile);

}  // namespace marovel
