/*
 * Passes on the platform's temporary folder and draws seeds from random_device.
 */
#include "common/Environment.h"

#include "platform/TempFolder.h"

namespace marovel {

std::string SystemTempFolder() {
  return TempFolder();
}

std::mt19937::result_type SystemRandomSeed() {
  return std::random_device{}();
}

}  // namespace marovel
