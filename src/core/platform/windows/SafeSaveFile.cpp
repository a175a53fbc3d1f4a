#include "platform/SafeSaveFile.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <random>

#include "platform/windows/WideText.h"

namespace marovel {

namespace {

// The folder part of path with its trailing separator ("" for none), and
// the rest. Windows takes both '\' and '/'.
void SplitPath(const std::string& path, std::string& folder, std::string& baseName) {
  const size_t slash = path.find_last_of("\\/");
  folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  baseName = path.substr(folder.size());
}

}  // namespace

void TSafeSaveFile::AllowUnnamed(bool /*allowed*/) {}

TSafeSaveFile::~TSafeSaveFile() {
  if (Fd_ >= 0) ::_close(Fd_);
  if (!Path_.empty()) ::DeleteFileW(WideFromUtf8(Path_).c_str());
}

bool TSafeSaveFile::Create(const std::string& fileName) {
  // A link is replaced as a file would be: Windows users rarely meet them.
  Target_ = fileName;
  std::string folder, baseName;
  SplitPath(Target_, folder, baseName);
  if (baseName.empty()) return false;
  // A folder is never replaced, nor is a read-only file: Windows refuses to
  // replace one, and so does this save, before writing anything.
  const DWORD attributes = ::GetFileAttributesW(WideFromUtf8(Target_).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)))
    return false;

  // A hidden file beside the target, which nobody else may open while it is
  // written.
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device device;
  std::mt19937 random(device() ^ ::GetCurrentProcessId() ^ ::GetTickCount());
  std::uniform_int_distribution<size_t> pick(0, sizeof kChars - 2);
  const std::string prefix = folder + "." + baseName.substr(0, 200) + ".";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string path = prefix;
    for (int i = 0; i < 6; ++i) path += kChars[pick(random)];
    const HANDLE h = ::CreateFileW(WideFromUtf8(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                   CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
      return false;
    }
    Fd_ = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
    if (Fd_ < 0) {
      ::CloseHandle(h);
      ::DeleteFileW(WideFromUtf8(path).c_str());
      return false;
    }
    Path_ = path;
    return true;
  }
  return false;
}

bool TSafeSaveFile::Commit() {
  const HANDLE h = reinterpret_cast<HANDLE>(::_get_osfhandle(Fd_));
  if (h == INVALID_HANDLE_VALUE || !::FlushFileBuffers(h)) return false;
  const int fd = Fd_;
  Fd_ = -1;
  if (::_close(fd) != 0) return false;
  const std::wstring path = WideFromUtf8(Path_);
  // The file takes the target's place as an ordinary visible file. The move
  // replaces the target in one step, and fails, leaving it as it was, when
  // another program holds the target open without letting it be deleted.
  if (!::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL)) return false;
  if (!::MoveFileExW(path.c_str(), WideFromUtf8(Target_).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return false;
  Path_.clear();
  return true;
}

}  // namespace marovel
