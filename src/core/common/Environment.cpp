#include "common/Environment.h"

#include "platform/TempFolder.h"

namespace marovel {

std::string SystemTempFolder() {
  return TempFolder();
}

}  // namespace marovel
