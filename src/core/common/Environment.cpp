#include "common/Environment.h"

#include <cstdlib>

namespace marovel {

std::string SystemTempFolder() {
  const char* env = std::getenv("TMPDIR");
  std::string folder = (env && *env) ? env : "/tmp";
  if (folder.back() != '/') folder += '/';
  return folder;
}

std::mt19937::result_type SystemRandomSeed() {
  return std::random_device{}();
}

}  // namespace marovel
