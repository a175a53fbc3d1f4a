// A file opened for reading by the decoders and the archive reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace marovel {

// Only regular files are opened, so that a dropped FIFO or device never
// blocks the program or streams without end. Others may read the file too.
class TReadOnlyFile {
 public:
  explicit TReadOnlyFile(const std::string& path);
  ~TReadOnlyFile();
  TReadOnlyFile(const TReadOnlyFile&) = delete;
  TReadOnlyFile& operator=(const TReadOnlyFile&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  // The size measured when the file was opened.
  uint64_t Size() const { return size_; }
  // True when the n bytes from offset lie inside the file.
  bool Holds(uint64_t offset, uint64_t n) const { return offset <= size_ && n <= size_ - offset; }

  // Reads up to n bytes at offset into buf; answers the count, -1 on error.
  int64_t ReadSome(uint64_t offset, void* buf, size_t n) const;
  // Reads exactly n bytes at offset; false when they are not all in the file.
  bool ReadExact(uint64_t offset, void* buf, size_t n) const;
  // Reads everything from offset on into out (replacing its content), also
  // what the file has grown by since it was opened.
  bool ReadAll(uint64_t offset, std::string& out) const;

 private:
  int fd_ = -1;
  uint64_t size_ = 0;
};

}  // namespace marovel
