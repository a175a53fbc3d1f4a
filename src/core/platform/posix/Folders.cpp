/*
 * Creates and lists folders with POSIX calls, and answers how names behave here. A folder that
 * cannot be opened lists as empty.
 */
#include "platform/Folders.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace marovel {

bool CreateFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0777) == 0) return true;
  struct stat st {};
  // An existing folder, or a link to one, counts as success. errno is tested first because stat
  // may overwrite it.
  return errno == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    names.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  return names;
}

bool IsPathSeparator(char c) {
  return c == '/';
}

bool FileNamesCaseless() {
  return false;
}

bool ProgramExpandsWildcards() {
  return false;
}

}  // namespace marovel
