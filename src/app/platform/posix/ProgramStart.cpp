#include "platform/ProgramStart.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace marovel {
namespace {

// The tunable that makes the C library ask for huge pages for its big blocks,
// and the mark of a start that has set it.
const char* const kMallocTunables = "glibc.malloc.hugetlb=1";
const char* const kRestartedMark = "MAROVEL_RESTARTED";

// The trees' views keep a record per shown row in blocks of tens of
// megabytes: opening a path of a million points spent most of its time in
// the kernel handing out fresh 4 KiB pages. The C library reads its tunables
// only when a program starts, so the program starts itself once more with
// them set (the user's own tunables are kept in front). It goes on as it is
// when that cannot be done. The variables are removed again afterwards, so
// that programs started from the window do not inherit them.
void RestartWithHugePages(char* argv[]) {
  if (std::getenv(kRestartedMark) != nullptr) {
    unsetenv(kRestartedMark);
    if (const char* before = std::getenv("MAROVEL_TUNABLES_BEFORE")) {
      setenv("GLIBC_TUNABLES", before, 1);
      unsetenv("MAROVEL_TUNABLES_BEFORE");
    } else {
      unsetenv("GLIBC_TUNABLES");
    }
    return;
  }
  const char* own = std::getenv("GLIBC_TUNABLES");
  std::string tunables = kMallocTunables;
  if (own != nullptr && *own != '\0') {
    if (std::strstr(own, "glibc.malloc.hugetlb") != nullptr) return;  // the user's choice
    setenv("MAROVEL_TUNABLES_BEFORE", own, 1);
    tunables = std::string(own) + ":" + kMallocTunables;
  }
  setenv("GLIBC_TUNABLES", tunables.c_str(), 1);
  setenv(kRestartedMark, "1", 1);
  ::execv("/proc/self/exe", argv);
  // Not restarted: undo, and go on with ordinary pages.
  unsetenv(kRestartedMark);
  if (own != nullptr) {
    setenv("GLIBC_TUNABLES", own, 1);
    unsetenv("MAROVEL_TUNABLES_BEFORE");
  } else {
    unsetenv("GLIBC_TUNABLES");
  }
}

}  // namespace

QStringList StartArguments(int argc, char* argv[]) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  return arguments;
}

void PrepareStart(char* argv[]) {
  RestartWithHugePages(argv);
}

void WriteStartAnswer(const QString& output, const QString& error) {
  std::fputs(output.toLocal8Bit().constData(), stdout);
  std::fputs(error.toLocal8Bit().constData(), stderr);
}

}  // namespace marovel
