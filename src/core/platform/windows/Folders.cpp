/*
 * Creates and lists folders with the wide-character Win32 calls, converting names from and to
 * UTF-8 on the way. A folder that cannot be searched lists as empty.
 */
#include "platform/Folders.h"

#include <windows.h>

#include "platform/windows/WideText.h"

namespace marovel {

bool CreateFolder(const std::string& path) {
  const std::wstring wide = WideFromUtf8(path);
  if (::CreateDirectoryW(wide.c_str(), nullptr)) return true;
  // Creation also fails when the name is taken; a folder already there counts as success, a file
  // does not.
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  std::string pattern = folder.empty() ? std::string(".") : folder;
  if (!IsPathSeparator(pattern.back())) pattern += '\\';
  pattern += '*';
  WIN32_FIND_DATAW found;
  // FindExInfoBasic: the long names only, so that a pattern never matches a
  // file by its short 8.3 name.
  const HANDLE h = ::FindFirstFileExW(WideFromUtf8(pattern).c_str(), FindExInfoBasic, &found,
                                      FindExSearchNameMatch, nullptr, 0);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = Utf8FromWide(found.cFileName);
    if (name != "." && name != "..") names.push_back(name);
  } while (::FindNextFileW(h, &found));
  ::FindClose(h);
  return names;
}

bool IsPathSeparator(char c) {
  return c == '/' || c == '\\';
}

bool FileNamesCaseless() {
  return true;
}

bool ProgramExpandsWildcards() {
  return true;
}

}  // namespace marovel
