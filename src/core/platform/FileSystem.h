// Names in the file system: whether one is taken, folders, removal, and new
// files that never replace an existing one.
#pragma once

#include <string>

namespace marovel {

// True when something (a file, folder or link, even a dangling one) bears
// the name, or when that cannot be told.
bool NameInUse(const std::string& path);

enum class TPathKind {
  Missing,  // nothing there, or it cannot be looked at
  Folder,   // a folder
  Other,    // a file, device, FIFO and the like
};

// What path names, links followed.
TPathKind PathKind(const std::string& path);

// Removes the file's name; false when it could not be removed.
bool RemoveFile(const std::string& path);

enum class TNewFile {
  Named,  // stays until it is removed
  // Goes by itself when its last descriptor closes, however the process
  // ends (killed or crashed included): nothing of it is ever left behind.
  Vanishing,
};

// Creates a new file at path, open for reading and writing (on POSIX
// systems readable by its owner only; on Windows with its folder's
// rights). An existing file, folder or link of that name is never opened
// or followed: the creation fails, with exists set. -1 on failure.
int CreateNewFile(const std::string& path, TNewFile kind, bool& exists);

}  // namespace marovel
