/*
 * Answers questions about the running Windows by converting UTF-8 to wide text, calling the system
 * and converting back. Failures come out as false or an empty string, without the system's error
 * code. No state is kept, so each call sees the system as it is then.
 */
#include "links/windows/Win32System.h"

#include <windows.h>

#include <vector>

#include "platform/windows/WideText.h"

namespace marovel {

namespace {

// Attributes of path, or INVALID_FILE_ATTRIBUTES.
DWORD AttributesOf(const std::string& path) {
  return ::GetFileAttributesW(WideFromUtf8(path).c_str());
}

std::string WithoutTrailingBackslash(std::string folder) {
  // A drive root such as "C:\" has three characters and keeps its backslash, since "C:" alone
  // means the current folder of that drive.
  if (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
  return folder;
}

}  // namespace

bool TWin32System::ExpandEnvironment(const std::string& text, std::string& expanded) {
  const std::wstring wide = WideFromUtf8(text);
  // With no buffer, the call only answers the size needed, terminating null included.
  const DWORD n = ::ExpandEnvironmentStringsW(wide.c_str(), nullptr, 0);
  if (n == 0) return false;
  std::vector<wchar_t> out(n);
  const DWORD written = ::ExpandEnvironmentStringsW(wide.c_str(), out.data(), n);
  // A variable may have grown between the two calls; the text then does not fit, and expanded is
  // left untouched.
  if (written == 0 || written > n) return false;
  expanded = Utf8FromWide(out.data());
  return true;
}

std::string TWin32System::SystemFolder() {
  wchar_t folder[MAX_PATH + 1];
  const UINT n = ::GetSystemDirectoryW(folder, MAX_PATH + 1);
  // On success n leaves out the terminating null; for a buffer too small it is the size needed,
  // which exceeds MAX_PATH.
  if (n == 0 || n > MAX_PATH) return {};
  return WithoutTrailingBackslash(Utf8FromWide(std::wstring_view(folder, n)));
}

std::string TWin32System::WindowsFolder() {
  wchar_t folder[MAX_PATH + 1];
  const UINT n = ::GetWindowsDirectoryW(folder, MAX_PATH + 1);
  if (n == 0 || n > MAX_PATH) return {};
  return WithoutTrailingBackslash(Utf8FromWide(std::wstring_view(folder, n)));
}

bool TWin32System::FileExists(const std::string& path) {
  const DWORD attributes = AttributesOf(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool TWin32System::FolderExists(const std::string& path) {
  const DWORD attributes = AttributesOf(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace marovel
