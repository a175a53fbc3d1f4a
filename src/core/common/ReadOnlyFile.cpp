/*
 * Opens regular files and reads them at explicit offsets, so reading does not depend on a file
 * position. Both ways of opening pass through Adopt, which leaves the object with a regular file
 * or with -1.
 */
#include "common/ReadOnlyFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "common/Prefault.h"

namespace marovel {

TReadOnlyFile::TReadOnlyFile(const std::string& path) {
  // O_NONBLOCK lets the open of a FIFO without a writer return at once, so that Adopt can see its
  // type and refuse it.
  Adopt(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
}

TReadOnlyFile TReadOnlyFile::FromDescriptor(int fd) {
  TReadOnlyFile file;
  if (fd >= 0) file.Adopt(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
  return file;
}

TReadOnlyFile::TReadOnlyFile(TReadOnlyFile&& other) noexcept : Fd_(other.Fd_), Size_(other.Size_) {
  // Otherwise both destructors would close the same descriptor.
  other.Fd_ = -1;
  other.Size_ = 0;
}

void TReadOnlyFile::Adopt(int fd) {
  Fd_ = fd;
  if (Fd_ < 0) return;
  struct stat st {};
  if (::fstat(Fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(Fd_);
    Fd_ = -1;
    return;
  }
  Size_ = static_cast<uint64_t>(st.st_size);
}

TReadOnlyFile::~TReadOnlyFile() {
  if (Fd_ >= 0) ::close(Fd_);
}

int64_t TReadOnlyFile::ReadSome(uint64_t offset, void* buf, size_t n) const {
  auto out = static_cast<char*>(buf);
  size_t done = 0;
  while (done < n) {
    // pread may give fewer bytes than asked, so it is repeated until n are read or the file ends.
    ssize_t r = ::pread(Fd_, out + done, n - done, static_cast<off_t>(offset + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (r == 0) break;
    done += static_cast<size_t>(r);
  }
  return static_cast<int64_t>(done);
}

bool TReadOnlyFile::ReadExact(uint64_t offset, void* buf, size_t n) const {
  return Holds(offset, n) && ReadSome(offset, buf, n) == static_cast<int64_t>(n);
}

bool TReadOnlyFile::ReadAll(uint64_t offset, std::string& out, uint64_t limit) const {
  out.clear();
  // The extra byte tells a full file from one too long: with a limit of 10, 11 bytes mean there
  // was more.
  const uint64_t most = limit + 1;
  if (offset < Size_) {
    out.reserve(static_cast<size_t>(std::min(Size_ - offset, most)));
    // Has to come between reserve and resize, because resize fills the buffer with zeros and would
    // touch its pages first.
    PrefaultForWriting(out.data(), out.capacity());
    out.resize(static_cast<size_t>(std::min(Size_ - offset, most)));
    int64_t got = ReadSome(offset, out.data(), out.size());
    if (got < 0) return false;
    out.resize(static_cast<size_t>(got));
  }
  char more[65536];
  while (out.size() < most) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(sizeof more, most - out.size()));
    int64_t got = ReadSome(offset + out.size(), more, want);
    if (got < 0) return false;
    if (got == 0) return true;
    out.append(more, static_cast<size_t>(got));
  }
  return true;
}

}  // namespace marovel
