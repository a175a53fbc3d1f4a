#include "common/Environment.h"

#include <cstdlib>

namespace marovel {

std::string SystemTempFolder() {
  const char* env = std::getenv("TMPDIR");
  std::string folder = (env && *env) ? env : "/tmp";
  if (folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace marovel
