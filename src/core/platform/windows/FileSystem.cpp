#include "platform/FileSystem.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "platform/windows/WideText.h"

namespace marovel {

bool NameInUse(const std::string& path) {
  if (::GetFileAttributesW(WideFromUtf8(path).c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  const DWORD error = ::GetLastError();
  return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}

TPathKind PathKind(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(WideFromUtf8(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return TPathKind::Missing;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? TPathKind::Folder : TPathKind::Other;
}

bool RemoveFile(const std::string& path) {
  return ::DeleteFileW(WideFromUtf8(path).c_str()) != 0;
}

int CreateNewFile(const std::string& path, TNewFile kind, bool& exists) {
  exists = false;
  // CREATE_NEW fails on any existing name, a link's included, without
  // following it. A vanishing file is deleted by the system when its last
  // handle closes, however the process ends; meanwhile only readers that
  // allow its deletion may open it.
  const bool vanishing = kind == TNewFile::Vanishing;
  const DWORD share = vanishing ? FILE_SHARE_READ | FILE_SHARE_DELETE : 0;
  const DWORD flags =
      vanishing ? FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE : FILE_ATTRIBUTE_NORMAL;
  const HANDLE h = ::CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                 share, nullptr, CREATE_NEW, flags, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    exists = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
    return -1;
  }
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDWR | _O_BINARY);
  if (fd < 0) ::CloseHandle(h);
  return fd;
}

}  // namespace marovel
