#include <gtest/gtest.h>

#include "preview/MapTiles.h"

namespace marovel {
namespace {

TMapView View(double centerX, double centerY, double scale, int width, int height) {
  TMapView view;
  view.CenterX = centerX;
  view.CenterY = centerY;
  view.Scale = scale;
  view.Width = width;
  view.Height = height;
  return view;
}

TEST(MapTiles, ZoomAndCover) {
  // The whole world at 256 pixels: the one tile of zoom 0.
  std::vector<TTile> tiles = TilesForView(View(0.5, 0.5, 256, 256, 256));
  ASSERT_EQ(tiles.size(), 1u);
  EXPECT_EQ(tiles[0].Z, 0);
  EXPECT_DOUBLE_EQ(tiles[0].Left, 0.0);
  EXPECT_DOUBLE_EQ(tiles[0].Size, 256.0);
  // Zoom 2 around the middle of the world: the four middle tiles.
  tiles = TilesForView(View(0.5, 0.5, 1024, 300, 200));
  ASSERT_EQ(tiles.size(), 4u);
  EXPECT_EQ(tiles[0].Z, 2);
  EXPECT_EQ(tiles[0].X, 1);
  EXPECT_EQ(tiles[0].Y, 1);
  EXPECT_DOUBLE_EQ(tiles[0].Left, 150.0 - 256.0);
  EXPECT_DOUBLE_EQ(tiles[3].Top, 100.0);
  // Scales between zooms take the nearest; the deepest is 19.
  EXPECT_EQ(TileZoom(View(0.5, 0.5, 256 * 5.0, 10, 10)), 2);
  EXPECT_EQ(TileZoom(View(0.5, 0.5, 256 * 6.0, 10, 10)), 3);
  EXPECT_EQ(TileZoom(View(0.5, 0.5, TMapView::MaxScale, 10, 10)), 19);
  EXPECT_EQ(TileZoom(View(0.5, 0.5, 16, 10, 10)), 0);
  // Beyond the antimeridian the tiles go on, named by their wrapped column.
  tiles = TilesForView(View(1.0, 0.25, 512, 100, 10));
  ASSERT_EQ(tiles.size(), 2u);
  EXPECT_EQ(tiles[1].X, 2);
  EXPECT_EQ(tiles[1].WrappedX(), 0);
  EXPECT_EQ((TTile{1, -1, 0}).WrappedX(), 1);
}

TEST(MapTiles, Addresses) {
  const TTile tile{3, 9, 4};
  EXPECT_EQ(TileAddress(kOsmTileAddress, tile), "https://tile.openstreetmap.org/3/1/4.png");
  EXPECT_EQ(TileAddress("http://127.0.0.1:8080/t/{z}-{y}-{x}", tile),
            "http://127.0.0.1:8080/t/3-4-1");
  EXPECT_EQ(TileAddress("http://example.org/{z}/{x}.png", tile), "");
}

}  // namespace
}  // namespace marovel
