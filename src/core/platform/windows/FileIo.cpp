/*
 * Does descriptor-based file work on Win32 handles: a file is opened with CreateFileW and wrapped
 * in a C runtime descriptor, from which HandleOf gets the handle back for sizes, reads and writes.
 * Since these go straight to the handle, the runtime's own buffering and text translation play no
 * part.
 */
#include "platform/FileIo.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>

#include "platform/windows/WideText.h"

namespace marovel {

namespace {

HANDLE HandleOf(int fd) {
  return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

// Each call moves at most this much: ReadFile and WriteFile count in 32 bits.
constexpr size_t kMostPerCall = size_t{1} << 30;

}  // namespace

int OpenForReading(const std::string& path) {
  const HANDLE h = ::CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return -1;
  // On success the descriptor owns the handle, and closing it closes both; only a failed wrapping
  // leaves the handle to be closed here.
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY | _O_BINARY);
  if (fd < 0) ::CloseHandle(h);
  return fd;
}

int DuplicateDescriptor(int fd) {
  return ::_dup(fd);
}

bool RegularFileSize(int fd, uint64_t& size) {
  const HANDLE h = HandleOf(fd);
  if (h == INVALID_HANDLE_VALUE || ::GetFileType(h) != FILE_TYPE_DISK) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(h, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return false;
  // Widened before the shift so that the high half survives: high 1 and low 5 give 4294967301.
  size = (uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  return true;
}

int64_t ReadAt(int fd, void* buf, size_t n, uint64_t offset) {
  const HANDLE h = HandleOf(fd);
  if (h == INVALID_HANDLE_VALUE) return -1;
  // Carries the 64-bit offset in two halves, so the read starts there wherever the file pointer
  // stands.
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  // A request above 1 GiB comes back short, so the caller goes on from the count returned. Reading
  // past the end gives 0, not an error.
  if (!::ReadFile(h, buf, static_cast<DWORD>(std::min(n, kMostPerCall)), &got, &at))
    return ::GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
  return got;
}

bool WriteAll(int fd, const void* data, size_t n) {
  const HANDLE h = HandleOf(fd);
  if (h == INVALID_HANDLE_VALUE) return false;
  auto p = static_cast<const char*>(data);
  while (n > 0) {
    DWORD written = 0;
    if (!::WriteFile(h, p, static_cast<DWORD>(std::min(n, kMostPerCall)), &written, nullptr) ||
        written == 0)
      return false;
    p += written;
    n -= written;
  }
  return true;
}

void HintWriteBack(int /*fd*/, uint64_t /*offset*/, uint64_t /*size*/) {
  // Windows has no such hint; its lazy writer starts on its own.
}

bool CloseDescriptor(int fd) {
  return ::_close(fd) == 0;
}

}  // namespace marovel
