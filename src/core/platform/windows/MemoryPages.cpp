#include "platform/MemoryPages.h"

#include <windows.h>

#include <cstdint>

namespace marovel {

void AdviseHugePages(void* /*first*/, size_t /*length*/) {
  // Large pages on Windows need a privilege that users do not have.
}

void MapForWriting(void* /*first*/, size_t /*length*/) {}

void* MapAligned(size_t bytes) {
  // VirtualAlloc aligns to 64 KiB only: a range twice the size is reserved
  // to find the aligned address in it, released, and the aligned part taken.
  // Another thread may take the address in between: then again.
  for (int attempt = 0; attempt < 8; ++attempt) {
    void* raw = ::VirtualAlloc(nullptr, 2 * bytes, MEM_RESERVE, PAGE_NOACCESS);
    if (raw == nullptr) return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + bytes - 1) & ~(uintptr_t{bytes} - 1);
    ::VirtualFree(raw, 0, MEM_RELEASE);
    void* block = ::VirtualAlloc(reinterpret_cast<void*>(aligned), bytes, MEM_RESERVE | MEM_COMMIT,
                                 PAGE_READWRITE);
    if (block != nullptr) return block;
  }
  return nullptr;
}

void UnmapAligned(void* block, size_t /*bytes*/) {
  ::VirtualFree(block, 0, MEM_RELEASE);
}

}  // namespace marovel
