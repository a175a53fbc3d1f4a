#include "platform/SafeSaveFile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <random>

namespace marovel {

namespace {

// Whether a save may write into an unnamed file first.
std::atomic<bool> gUnnamedSaveFiles{true};

// The file that is to be replaced: fileName, or for a link to an existing
// file the file it leads to, so that the link stays.
std::string ReplacedFile(const std::string& fileName) {
  struct stat st;
  if (::lstat(fileName.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return fileName;
  char* resolved = ::realpath(fileName.c_str(), nullptr);
  if (resolved == nullptr) return fileName;
  std::string target(resolved);
  ::free(resolved);
  return target;
}

// The folder part of path with its trailing '/' ("" for none), and the rest.
void SplitPath(const std::string& path, std::string& folder, std::string& baseName) {
  const size_t slash = path.rfind('/');
  folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  baseName = path.substr(folder.size());
}

// Tries make(path) for hidden names beside the target until one is free:
// make answers false with errno EEXIST for a name in use.
template <typename Make>
bool WithFreeName(const std::string& folder, const std::string& baseName, Make make) {
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device device;
  std::mt19937 random(device());
  std::uniform_int_distribution<size_t> pick(0, sizeof kChars - 2);
  // Keep the temporary name within the file-name limit of 255 bytes.
  const std::string prefix = folder + "." + baseName.substr(0, 200) + ".";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string path = prefix;
    for (int i = 0; i < 6; ++i) path += kChars[pick(random)];
    if (make(path)) return true;
    if (errno != EEXIST) return false;
  }
  return false;
}

// An unnamed file in folder, with the mode given (less the umask); -1 where
// the file system or the kernel refuses such files, and without /proc,
// through which the file gets its name later.
int CreateUnnamed(const std::string& folder, mode_t mode) {
  if (::access("/proc/self/fd", F_OK) != 0) return -1;
  return ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
}

// Links the unnamed file fd, whose entry in /proc is self, under path;
// false with errno EEXIST when path exists. Should its entry in /proc be gone, the file is linked
// by its descriptor, which the kernel allows only to privileged processes.
bool LinkAs(int fd, const std::string& self, const std::string& path) {
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  if (errno != ENOENT) return false;
  return ::linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0;
}

}  // namespace

void TSafeSaveFile::AllowUnnamed(bool allowed) {
  gUnnamedSaveFiles = allowed;
}

TSafeSaveFile::~TSafeSaveFile() {
  if (Fd_ >= 0) ::close(Fd_);
  if (!Path_.empty()) ::unlink(Path_.c_str());
}

bool TSafeSaveFile::Create(const std::string& fileName) {
  Target_ = ReplacedFile(fileName);
  std::string folder, baseName;
  SplitPath(Target_, folder, baseName);
  if (baseName.empty()) return false;

  // A new file gets the usual 0666 less the umask; a replaced file keeps its
  // permission bits.
  mode_t mode = 0666;
  bool keepMode = false;
  struct stat st;
  if (::stat(Target_.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      errno = EISDIR;  // the reason a save reports
      return false;
    }
    mode = st.st_mode & 0777;
    keepMode = true;
  }

  if (gUnnamedSaveFiles) Fd_ = CreateUnnamed(folder, mode);
  if (Fd_ < 0) {
    // A hidden file with a name of its own from the start, with the mode
    // given (less the umask, which open applies).
    const bool created = WithFreeName(folder, baseName, [&](const std::string& path) {
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
      if (fd < 0) return false;
      Fd_ = fd;
      Path_ = path;
      return true;
    });
    if (!created) return false;
  }
  return !keepMode || ::fchmod(Fd_, mode) == 0;
}

bool TSafeSaveFile::Commit() {
  std::string folder, baseName;
  SplitPath(Target_, folder, baseName);
  if (::fsync(Fd_) != 0) return false;
  if (Path_.empty()) {
    // The complete unnamed file gets its name: the target's own when no file
    // bears it, else a hidden name beside it that the rename puts over the
    // target at once. Everything both steps need is ready before the first,
    // so that nothing stands between them: a save killed right there is the
    // only one that leaves a complete hidden file behind.
    const std::string self = "/proc/self/fd/" + std::to_string(Fd_);
    bool renamed = false;
    int renameError = 0;
    if (LinkAs(Fd_, self, Target_)) {
      renamed = true;
    } else if (errno != EEXIST || !WithFreeName(folder, baseName, [&](const std::string& path) {
                 if (!LinkAs(Fd_, self, path)) return false;
                 renamed = ::rename(path.c_str(), Target_.c_str()) == 0;
                 renameError = errno;
                 Path_ = path;  // removed on failure
                 return true;
               })) {
      return false;
    }
    if (!renamed) {
      errno = renameError;
      return false;
    }
    Path_.clear();
    InPlace_ = true;
  }
  const int fd = Fd_;
  Fd_ = -1;
  // Once in place, the flushed file is the target whatever close answers.
  if (::close(fd) != 0 && !InPlace_) return false;
  if (!InPlace_ && ::rename(Path_.c_str(), Target_.c_str()) != 0) return false;
  Path_.clear();

  // Make the new name itself durable. The file is in place whatever this
  // answers, so a failure here is not one of the save.
  const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

}  // namespace marovel
