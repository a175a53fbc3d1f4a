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
  // Reads through a copy of an open descriptor (which stays the caller's), so
  // that a file that no longer has a name can be read too.
  static TReadOnlyFile FromDescriptor(int fd);
  TReadOnlyFile(TReadOnlyFile&& other) noexcept;
  ~TReadOnlyFile();
  TReadOnlyFile(const TReadOnlyFile&) = delete;
  TReadOnlyFile& operator=(const TReadOnlyFile&) = delete;
  TReadOnlyFile& operator=(TReadOnlyFile&&) = delete;

  bool IsOpen() const { return Fd_ >= 0; }
  // The size measured when the file was opened.
  uint64_t Size() const { return Size_; }
  // True when the n bytes from offset lie inside the file.
  bool Holds(uint64_t offset, uint64_t n) const { return offset <= Size_ && n <= Size_ - offset; }

  // Reads up to n bytes at offset into buf; answers the count, -1 on error.
  int64_t ReadSome(uint64_t offset, void* buf, size_t n) const;
  // Reads exactly n bytes at offset; false when they are not all in the file.
  bool ReadExact(uint64_t offset, void* buf, size_t n) const;
  // Reads everything from offset on into out (replacing its content), also
  // what the file has grown by since it was opened, but never more than
  // limit + 1 bytes: a file that keeps growing while it is read ends there.
  bool ReadAll(uint64_t offset, std::string& out, uint64_t limit = UINT64_MAX - 1) const;

 private:
  TReadOnlyFile() = default;
  // Keeps fd when it is a regular file, else closes it.
  void Adopt(int fd);

  int Fd_ = -1;
  uint64_t Size_ = 0;
};

}  // namespace marovel
