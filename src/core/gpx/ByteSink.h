// Where a document's bytes go, one buffer at a time.
#pragma once

#include <cstddef>
#include <memory>

namespace marovel {

// The size of the buffers a document is put together in.
constexpr size_t kSinkBufferSize = 256 * 1024;

class IByteSink {
 public:
  virtual ~IByteSink() = default;
  // Takes all `size` bytes; false when they could not all be written.
  virtual bool Write(const char* data, size_t size) = 0;
  // Takes the first `size` bytes of a full buffer of kSinkBufferSize bytes,
  // and may hand back another buffer of that size in its place.
  virtual bool Take(std::unique_ptr<char[]>& buffer, size_t size) {
    return Write(buffer.get(), size);
  }
};

}  // namespace marovel
