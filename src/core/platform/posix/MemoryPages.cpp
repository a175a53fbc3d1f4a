/*
 * Maps aligned memory and advises the kernel on its pages. The advice is best effort: its result
 * is ignored, and it drops out where the headers lack the constant.
 */
#include "platform/MemoryPages.h"

#include <sys/mman.h>

#include <cstdint>

namespace marovel {

void AdviseHugePages([[maybe_unused]] void* first, [[maybe_unused]] size_t length) {
#ifdef MADV_HUGEPAGE
  ::madvise(first, length, MADV_HUGEPAGE);
#endif
}

void MapForWriting([[maybe_unused]] void* first, [[maybe_unused]] size_t length) {
#ifdef MADV_POPULATE_WRITE
  ::madvise(first, length, MADV_POPULATE_WRITE);
#endif
}

void* MapAligned(size_t bytes) {
  void* raw =
      ::mmap(nullptr, 2 * bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
  // Rounds up to a multiple of bytes, which must be a power of two. With bytes 0x200000 and start
  // 0x300000, aligned is 0x400000; the 0x100000 bytes before it and the 0x100000 after 0x600000
  // are unmapped.
  const uintptr_t aligned = (start + bytes - 1) & ~(uintptr_t{bytes} - 1);
  if (aligned > start) ::munmap(raw, aligned - start);
  if (aligned + bytes < start + 2 * bytes)
    ::munmap(reinterpret_cast<void*>(aligned + bytes), start + 2 * bytes - aligned - bytes);
  return reinterpret_cast<void*>(aligned);
}

void UnmapAligned(void* block, size_t bytes) {
  ::munmap(block, bytes);
}

}  // namespace marovel
