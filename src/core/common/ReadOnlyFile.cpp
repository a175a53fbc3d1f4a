#include "common/ReadOnlyFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/Prefault.h"

namespace marovel {

TReadOnlyFile::TReadOnlyFile(const std::string& path) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd_ < 0) return;
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    return;
  }
  size_ = static_cast<uint64_t>(st.st_size);
}

TReadOnlyFile::~TReadOnlyFile() {
  if (fd_ >= 0) ::close(fd_);
}

int64_t TReadOnlyFile::ReadSome(uint64_t offset, void* buf, size_t n) const {
  auto out = static_cast<char*>(buf);
  size_t done = 0;
  while (done < n) {
    ssize_t r = ::pread(fd_, out + done, n - done, static_cast<off_t>(offset + done));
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

bool TReadOnlyFile::ReadAll(uint64_t offset, std::string& out) const {
  out.clear();
  if (offset < size_) {
    out.reserve(static_cast<size_t>(size_ - offset));
    PrefaultForWriting(out.data(), out.capacity());
    out.resize(static_cast<size_t>(size_ - offset));
    int64_t got = ReadSome(offset, out.data(), out.size());
    if (got < 0) return false;
    out.resize(static_cast<size_t>(got));
  }
  char more[65536];
  for (;;) {
    int64_t got = ReadSome(offset + out.size(), more, sizeof more);
    if (got < 0) return false;
    if (got == 0) return true;
    out.append(more, static_cast<size_t>(got));
  }
}

}  // namespace marovel
