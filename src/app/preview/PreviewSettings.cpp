/*
 * Reads and writes the preview's settings in the user's own store, bringing numbers that are out
 * of range back to usable ones on reading.
 */
#include "preview/PreviewSettings.h"

#include <QSettings>
#include <algorithm>

namespace marovel {

TPreviewSettings TPreviewSettings::Load() {
  QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Brelmont"),
                     QStringLiteral("Marovel"));
  TPreviewSettings loaded;
  loaded.Shown = settings.value("Preview/Shown", false).toBool();
  // A negative or unreadable height becomes 0, which counts as not set.
  loaded.Height = std::max(0, settings.value("Preview/Height", 0).toInt());
  loaded.TileAddress = settings.value("Preview/TileAddress").toString().trimmed();
  loaded.TileCacheMegabytes =
      std::max(1, settings.value("Preview/TileCacheMegabytes", 100).toInt());
  return loaded;
}

void TPreviewSettings::Save() const {
  QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Brelmont"),
                     QStringLiteral("Marovel"));
  settings.setValue("Preview/Shown", Shown);
  // A height that is not set leaves the stored one as it was.
  if (Height > 0) settings.setValue("Preview/Height", Height);
  settings.setValue("Preview/TileAddress", TileAddress);
}

}  // namespace marovel
