#include "platform/FileSystem.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace marovel {

namespace {

// Holds back the signals that end a process by default while a file exists
// by name only for an instant.
class TTerminationSignalsHeld {
 public:
  TTerminationSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2})
      sigaddset(&held, s);
    pthread_sigmask(SIG_BLOCK, &held, &before_);
  }
  ~TTerminationSignalsHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  TTerminationSignalsHeld(const TTerminationSignalsHeld&) = delete;
  TTerminationSignalsHeld& operator=(const TTerminationSignalsHeld&) = delete;

 private:
  sigset_t before_;
};

}  // namespace

bool NameInUse(const std::string& path) {
  struct stat st {};
  return !(::lstat(path.c_str(), &st) != 0 && errno == ENOENT);
}

TPathKind PathKind(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return TPathKind::Missing;
  return S_ISDIR(st.st_mode) ? TPathKind::Folder : TPathKind::Other;
}

bool RemoveFile(const std::string& path) {
  return ::unlink(path.c_str()) == 0;
}

int CreateNewFile(const std::string& path, TNewFile kind, bool& exists) {
  constexpr int Flags = O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW;
  exists = false;
  int fd = -1;
  if (kind == TNewFile::Vanishing) {
    // The file loses its name the moment it is created and lives only as
    // long as its descriptors: the system frees it however the process
    // ends. No signal may end the process in between.
    TTerminationSignalsHeld held;
    fd = ::open(path.c_str(), Flags, 0600);
    if (fd >= 0) ::unlink(path.c_str());
  } else {
    fd = ::open(path.c_str(), Flags, 0600);
  }
  if (fd < 0) exists = errno == EEXIST;
  return fd;
}

}  // namespace marovel
