// Big buffers are mapped with few page faults.
//
// A fresh process pays a page fault for every 4 KiB it touches first, and on
// virtual machines each fault is costly: for a file of tens of megabytes the
// faults were most of the run. Big buffers therefore ask for transparent huge
// pages (2 MiB a fault, where the system allows them on request), and buffers
// about to be filled are mapped in one call.
#pragma once

#include <cstddef>

namespace marovel {

// Buffers from this size on get the hints.
inline constexpr size_t kBigBuffer = size_t{4} << 20;

// Asks for huge pages for the whole pages inside [data, data + bytes), before
// they are first touched. A hint: changes no content, may do nothing.
void HintHugePages(void* data, size_t bytes);

// HintHugePages, then maps the pages for writing now, in one call. For
// buffers that are about to be filled.
void PrefaultForWriting(void* data, size_t bytes);

// malloc and realloc that give big blocks the huge-page hint (for libraries
// that take an allocator, such as libxml2).
void* MallocBig(size_t bytes);
void* ReallocBig(void* block, size_t bytes);

}  // namespace marovel
