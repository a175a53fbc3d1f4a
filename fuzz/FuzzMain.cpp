// libFuzzer's entry point for one target; MAROVEL_FUZZ_ENTRY names its body.
#include <cstddef>
#include <cstdint>

#include "FuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  marovel::fuzz::MAROVEL_FUZZ_ENTRY(data, size);
  return 0;
}
