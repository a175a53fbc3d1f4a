/*
 * Copies argv as it stands, and leaves the streams alone since POSIX has no text mode.
 */
#include "platform/ProgramArguments.h"

#include <unistd.h>

namespace marovel {

std::vector<std::string> ProgramArguments(int argc, char* argv[]) {
  return std::vector<std::string>(argv, argv + argc);
}

void UseBinaryStandardStreams() {}

bool StandardErrorIsTerminal() {
  return ::isatty(STDERR_FILENO) == 1;
}

}  // namespace marovel
