// Memory asked of the system by whole pages.
#pragma once

#include <cstddef>

namespace marovel {

// Hints for the whole pages [first, first + length): huge pages for them
// (where the system offers them on request), or all of them mapped for
// writing now in one call. Change no content; may do nothing.
void AdviseHugePages(void* first, size_t length);
void MapForWriting(void* first, size_t length);

// bytes (a power of two, a multiple of the page size) of fresh zeroed memory
// aligned to bytes, or null when the system gives none. Released with
// UnmapAligned and the same size.
void* MapAligned(size_t bytes);
void UnmapAligned(void* block, size_t bytes);

}  // namespace marovel
