// Where the map's background tiles come from (TTileFetcher, when the program
// is built with them); the map asks for the tiles of each frame and draws
// those that are there.
#pragma once

#include <QImage>
#include <QString>

#include "preview/MapTiles.h"

namespace marovel {

class ITileSource {
 public:
  virtual ~ITileSource() = default;
  // A new frame: tiles asked for before and not yet requested are no longer
  // wanted.
  virtual void BeginFrame() = 0;
  // The tile's picture, or a null picture while it is not there (it is then
  // fetched, and the map told when it arrives).
  virtual QImage Tile(const TTile& tile) = 0;
  // The attribution the tiles must carry (empty: none).
  virtual QString Attribution() const = 0;
};

}  // namespace marovel
