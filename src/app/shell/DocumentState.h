// What the window's title says and what closing must ask about: the file the
// user works on (the one last opened, or the GPX file last written) and
// whether the lists hold work that no save has stored yet.
#pragma once

#include <QString>

namespace marovel {

class TDocumentState {
 public:
  // The lists got items, lost some, or had one changed.
  void ListsChanged() { Changed_ = true; }
  // The lists were written to fileName.
  void Saved(const QString& fileName);
  // The file at path was opened into the tree.
  void Opened(const QString& path);

  // Whether closing would lose work: the lists changed since the last save,
  // or, never saved in this run, they hold items (listsEmpty false).
  bool Unsaved(bool listsEmpty) const;
  // The file shown in the title, empty before any.
  const QString& FilePath() const { return FilePath_; }
  // "trip.kmz* — Marovel": the file's name, a star for unsaved work, the
  // program's name; "Marovel" alone before any file.
  QString Title(bool listsEmpty) const;

 private:
  bool Changed_ = false;
  bool SavedOnce_ = false;
  QString FilePath_;
};

}  // namespace marovel
