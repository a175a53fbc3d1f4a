// What the preview keeps between runs: whether the pane is shown, how high
// it is, and the map tiles' server (empty: no tiles, the default) and the
// size of their cache on disk. Kept in the group "Preview" of the program's settings, where the
// online notices keep theirs (QSettings' native form, organisation
// "Brelmont", application "Marovel").
#pragma once

#include <QString>

namespace marovel {

struct TPreviewSettings {
  bool Shown = false;   // hidden at first start
  int Height = 0;       // 0: not set
  QString TileAddress;  // with {z}, {x} and {y}; empty: no tiles
  int TileCacheMegabytes = 100;

  static TPreviewSettings Load();
  void Save() const;
};

}  // namespace marovel
