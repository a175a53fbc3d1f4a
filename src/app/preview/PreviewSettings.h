// What the preview keeps between runs: whether the pane is shown and how
// high it is. Kept in the group "Preview" of the program's settings, where the
// online notices keep theirs (QSettings' native form, organisation
// "Brelmont", application "Marovel").
#pragma once

namespace marovel {

struct TPreviewSettings {
  bool Shown = false;  // hidden at first start
  int Height = 0;      // 0: not set

  static TPreviewSettings Load();
  void Save() const;
};

}  // namespace marovel
