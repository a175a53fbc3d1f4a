// The text of a file read a block at a time, decoded into UTF-8 as the
// whole-file text loader decodes it (see LoadTextFile): the same byte-order
// mark left out, the same decoder, the same replacement of what cannot be
// decoded. A character that a block cuts in two (a UTF-16 surrogate pair, a
// sequence of several bytes) waits for the block that ends it. Line breaks
// are left as they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/ReadOnlyFile.h"

namespace marovel {

class TFileTextDecoder {
 public:
  // form: the file's form (see DetectTextForm). codePage: an unmarked file is
  // taken in the system's code page (it is not clean UTF-8); otherwise its
  // bytes are given as they are, for the caller to check. block: the bytes
  // read from the file at a time.
  TFileTextDecoder(const TReadOnlyFile& file, int form, bool codePage, size_t block);

  // Whether a file of this form can be decoded so: not UTF-32 big-endian,
  // which is not supported, nor a code page of several bytes a character.
  static bool Decodes(int form, bool codePage);

  // Whether the text is the file's bytes as they are (an unmarked file not
  // taken in the code page): whether they are clean UTF-8 is the caller's
  // to check.
  bool AsIs() const { return Kind_ == TKind::AsIs; }

  // Copies the next bytes of the text into buffer, at most n of them, and
  // answers their count: 0 at the end of the file, -1 when it cannot be read.
  int64_t Read(char* buffer, size_t n);

  // The bytes of the file read so far.
  uint64_t FileOffset() const { return Offset_; }

 private:
  // The decoder a form takes.
  enum class TKind : int {
    AsIs = 0,      // the bytes as they are
    Utf8 = 1,      // marked UTF-8, whose malformed sequences become U+FFFD
    Utf16Le = 2,   // UTF-16 little-endian
    Utf16Be = 3,   // UTF-16 big-endian
    Utf32Le = 4,   // UTF-32 little-endian
    CodePage = 5,  // the system's code page
  };

  // Reads and decodes the next block into Out_; false when it cannot be read.
  bool Decode();

  const TReadOnlyFile& File_;
  TKind Kind_ = TKind::AsIs;
  size_t Block_;
  uint64_t Offset_ = 0;  // the next byte of the file to read
  bool End_ = false;     // the file has been read to its end
  std::string Raw_;      // bytes read and not yet decoded
  std::string Out_;      // text decoded and not yet given (from Given_ on)
  size_t Given_ = 0;
};

}  // namespace marovel
