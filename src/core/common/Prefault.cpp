#include "common/Prefault.h"

#include <sys/mman.h>

#include <cstdint>

namespace marovel {

void PrefaultForWriting(void* data, size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  constexpr size_t kMinimum = size_t{1} << 20;
  constexpr uintptr_t kPage = 4096;
  if (bytes < kMinimum) return;
  // Whole pages inside the range only: the pages at its ends may be shared
  // with other data, which is left alone.
  const auto start = reinterpret_cast<uintptr_t>(data);
  const uintptr_t first = (start + kPage - 1) & ~(kPage - 1);
  const uintptr_t end = (start + bytes) & ~(kPage - 1);
  if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
  (void)data;
  (void)bytes;
#endif
}

}  // namespace marovel
