#include "common/Prefault.h"

#include <cstdint>
#include <cstdlib>

#include "platform/MemoryPages.h"

namespace marovel {

namespace {

constexpr uintptr_t kPage = 4096;

// Whole pages inside the range only: the pages at its ends may be shared with
// other data, which is left alone. False when there is none.
bool InnerPages(void* data, size_t bytes, void*& first, size_t& length) {
  const auto start = reinterpret_cast<uintptr_t>(data);
  const uintptr_t begin = (start + kPage - 1) & ~(kPage - 1);
  const uintptr_t end = (start + bytes) & ~(kPage - 1);
  if (end <= begin) return false;
  first = reinterpret_cast<void*>(begin);
  length = end - begin;
  return true;
}

}  // namespace

void HintHugePages(void* data, size_t bytes) {
  void* first = nullptr;
  size_t length = 0;
  if (bytes < kBigBuffer || !InnerPages(data, bytes, first, length)) return;
  AdviseHugePages(first, length);
}

void PrefaultForWriting(void* data, size_t bytes) {
  void* first = nullptr;
  size_t length = 0;
  if (bytes < kBigBuffer || !InnerPages(data, bytes, first, length)) return;
  HintHugePages(data, bytes);
  MapForWriting(first, length);
}

void* MallocBig(size_t bytes) {
  void* block = std::malloc(bytes);
  if (block) HintHugePages(block, bytes);
  return block;
}

void* ReallocBig(void* block, size_t bytes) {
  void* moved = std::realloc(block, bytes);
  if (moved) HintHugePages(moved, bytes);
  return moved;
}

}  // namespace marovel
