/*
 * Derives the title and its star from two flags and a path; opening a file leaves both flags
 * alone.
 */
#include "shell/DocumentState.h"

#include <QFileInfo>

namespace marovel {

void TDocumentState::Saved(const QString& fileName) {
  Changed_ = false;
  SavedOnce_ = true;
  FilePath_ = fileName;
}

void TDocumentState::Opened(const QString& path) {
  FilePath_ = path;
}

bool TDocumentState::Unsaved(bool listsEmpty) const {
  // Emptying the lists after a save counts as unsaved; adding and removing an item before any save
  // does not.
  return Changed_ && (SavedOnce_ || !listsEmpty);
}

QString TDocumentState::Title(bool listsEmpty) const {
  const QString star = Unsaved(listsEmpty) ? QStringLiteral("*") : QString();
  const QString name = FilePath_.isEmpty() ? QString() : QFileInfo(FilePath_).fileName();
  if (name.isEmpty() && star.isEmpty()) return QStringLiteral("Marovel");
  return name + star + QStringLiteral(" \u2014 Marovel");
}

}  // namespace marovel
