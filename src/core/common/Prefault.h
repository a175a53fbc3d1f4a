// Big buffers that are about to be filled are mapped in one step.
#pragma once

#include <cstddef>

namespace marovel {

// Asks the kernel to map the pages of [data, data + bytes) for writing now,
// in one call, instead of one page fault at a time while the buffer is
// filled (each fault is costly on virtual machines). Only for buffers of a
// megabyte or more; a hint that changes no content and may do nothing.
void PrefaultForWriting(void* data, size_t bytes);

}  // namespace marovel
