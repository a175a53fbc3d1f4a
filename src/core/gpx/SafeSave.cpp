#include "gpx/SafeSave.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <random>
#include <string>

namespace marovel {
namespace {

// Bytes into an open file. Asks the kernel to start putting what has been
// written on the disk, a few megabytes at a time, so that the final fsync
// has little left to wait for.
class TFileSink final : public IByteSink {
 public:
  explicit TFileSink(int fd) : Fd_(fd) {}
  bool Write(const char* data, size_t size) override {
    const size_t written = size;
    while (size > 0) {
      const ssize_t n = ::write(Fd_, data, size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      data += n;
      size -= static_cast<size_t>(n);
    }
    StartWriteBack(written);
    return true;
  }

 private:
  // Only a hint: fsync checks everything.
  void StartWriteBack(size_t written) {
    Written_ += written;
    if (Written_ - Started_ < kWriteBackStep) return;
    ::sync_file_range(Fd_, static_cast<off_t>(Started_), static_cast<off_t>(Written_ - Started_),
                      SYNC_FILE_RANGE_WRITE);
    Started_ = Written_;
  }
  static constexpr uint64_t kWriteBackStep = 8 << 20;

  int Fd_;
  uint64_t Written_ = 0;
  uint64_t Started_ = 0;
};

// Whether a save may write into an unnamed file first.
std::atomic<bool> gUnnamedSaveFiles{true};

// The new file beside the target. Where the file system can, it has no name
// while it is written (O_TMPFILE), so that a save killed half-way leaves
// nothing behind; it gets a name only when it is complete. Elsewhere it is a
// hidden file with a name of its own from the start. A named file is removed
// again unless it was renamed over the target (or linked in its place).
class TTempFile {
 public:
  TTempFile() = default;
  TTempFile(const TTempFile&) = delete;
  TTempFile& operator=(const TTempFile&) = delete;
  ~TTempFile() {
    if (Fd_ >= 0) ::close(Fd_);
    if (!Path_.empty()) ::unlink(Path_.c_str());
  }

  // An unnamed file in folder, with the mode given (less the umask). False
  // where the file system or the kernel refuses such files, and without
  // /proc, through which the file gets its name later.
  bool CreateUnnamed(const std::string& folder, mode_t mode) {
    if (::access("/proc/self/fd", F_OK) != 0) return false;
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd < 0) return false;
    Fd_ = fd;
    return true;
  }

  // Creates folder + "." + baseName + "." + six random characters, with the
  // mode given (less the umask, which open applies).
  bool Create(const std::string& folder, const std::string& baseName, mode_t mode) {
    return WithFreeName(folder, baseName, [&](const std::string& path) {
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
      if (fd < 0) return false;
      Fd_ = fd;
      Path_ = path;
      return true;
    });
  }

  int Fd() const { return Fd_; }
  bool Named() const { return !Path_.empty(); }

  // Gives the complete unnamed file its name: the target's own when no file
  // bears it (then it is in place), else a hidden name beside it, for the
  // rename that replaces the target.
  bool Link(const std::string& folder, const std::string& baseName, const std::string& target) {
    if (LinkAs(target)) {
      Path_ = target;
      InPlace_ = true;
      return true;
    }
    if (errno != EEXIST) return false;
    return WithFreeName(folder, baseName, [&](const std::string& path) {
      if (!LinkAs(path)) return false;
      Path_ = path;
      return true;
    });
  }

  bool Close() {
    const int fd = Fd_;
    Fd_ = -1;
    return ::close(fd) == 0;
  }

  bool RenameTo(const std::string& target) {
    if (!InPlace_ && ::rename(Path_.c_str(), target.c_str()) != 0) return false;
    Path_.clear();
    return true;
  }

 private:
  // Tries make(path) for hidden names beside the target until one is free:
  // make answers false with errno EEXIST for a name in use.
  template <typename Make>
  static bool WithFreeName(const std::string& folder, const std::string& baseName, Make make) {
    static constexpr char kChars[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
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

  // Links the unnamed file under path; false with errno EEXIST when path
  // exists. Should its entry in /proc be gone, the file is linked by its
  // descriptor, which the kernel allows only to privileged processes.
  bool LinkAs(const std::string& path) const {
    const std::string self = "/proc/self/fd/" + std::to_string(Fd_);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0)
      return true;
    if (errno != ENOENT) return false;
    return ::linkat(Fd_, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0;
  }

  int Fd_ = -1;
  std::string Path_;
  bool InPlace_ = false;  // Path_ is the target
};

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

}  // namespace

bool SaveFileSafely(const std::string& fileName, const std::function<bool(IByteSink&)>& write) {
  const std::string target = ReplacedFile(fileName);
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  const std::string baseName = target.substr(folder.size());
  if (baseName.empty()) return false;

  // A new file gets the usual 0666 less the umask; a replaced file keeps its
  // permission bits.
  mode_t mode = 0666;
  bool keepMode = false;
  struct stat st;
  if (::stat(target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return false;
    mode = st.st_mode & 0777;
    keepMode = true;
  }

  TTempFile temp;
  if (!(gUnnamedSaveFiles && temp.CreateUnnamed(folder, mode)) &&
      !temp.Create(folder, baseName, mode))
    return false;
  if (keepMode && ::fchmod(temp.Fd(), mode) != 0) return false;
  TFileSink file(temp.Fd());
  if (!write(file)) return false;
  if (::fsync(temp.Fd()) != 0) return false;
  if (!temp.Named() && !temp.Link(folder, baseName, target)) return false;
  if (!temp.Close()) return false;
  if (!temp.RenameTo(target)) return false;

  // Make the new name itself durable. The file is in place whatever this
  // answers, so a failure here is not one of the save.
  const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

void AllowUnnamedSaveFiles(bool allowed) {
  gUnnamedSaveFiles = allowed;
}

}  // namespace marovel
