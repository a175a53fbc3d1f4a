/*
 * Keeps one folder path per dialog in the user's native settings, opened afresh for each call.
 */
#include "widgets/RememberedFolders.h"

#include <QFileInfo>
#include <QSettings>

namespace marovel {
namespace {

const char* KeyOf(TDialogFolder which) {
  return which == TDialogFolder::Open ? "Folders/Open" : "Folders/Save";
}

QSettings ProgramSettings() {
  return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Brelmont"),
                   QStringLiteral("Marovel"));
}

}  // namespace

QString RememberedFolder(TDialogFolder which) {
  const QString folder = ProgramSettings().value(KeyOf(which)).toString();
  // A folder deleted since then answers as empty, but its entry stays stored.
  return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void RememberFolderOf(TDialogFolder which, const QString& file) {
  // An empty name leaves the folder remembered before in place.
  if (file.isEmpty()) return;
  QSettings settings = ProgramSettings();
  settings.setValue(KeyOf(which), QFileInfo(file).absolutePath());
}

}  // namespace marovel
