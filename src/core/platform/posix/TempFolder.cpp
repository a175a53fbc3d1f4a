/*
 * Takes $TMPDIR, or /tmp when it is unset or empty, so back() always has a character to test.
 */
#include "platform/TempFolder.h"

#include <cstdlib>

namespace marovel {

std::string TempFolder() {
  const char* env = std::getenv("TMPDIR");
  std::string folder = (env && *env) ? env : "/tmp";
  if (folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace marovel
