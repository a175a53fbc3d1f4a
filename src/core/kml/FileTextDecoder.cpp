/*
 * Turns a file into UTF-8 piece by piece. The constructor picks the decoder and skips the
 * byte-order mark; Read then hands out decoded text and calls Decode for another block when that
 * text is used up. Bytes the decoder leaves over stay in Raw_ in front of the next block.
 */
#include "kml/FileTextDecoder.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "kml/TextDecode.h"

namespace marovel {

// A block of 0 would read nothing and pass for the end of the file, hence at least 1.
TFileTextDecoder::TFileTextDecoder(const TReadOnlyFile& file, int form, bool codePage, size_t block)
    : File_(file), Block_(std::max<size_t>(block, 1)) {
  switch (form) {
    case FormUtf8Bom:
      Kind_ = TKind::Utf8;
      Offset_ = 3;
      break;
    case FormUtf16LeBom:
      Kind_ = TKind::Utf16Le;
      Offset_ = 2;
      break;
    case FormUtf16Le:
      Kind_ = TKind::Utf16Le;
      break;
    case FormUtf16BeBom:
      Kind_ = TKind::Utf16Be;
      Offset_ = 2;
      break;
    case FormUtf16Be:
      Kind_ = TKind::Utf16Be;
      break;
    case FormUtf32LeBom:
      Kind_ = TKind::Utf32Le;
      Offset_ = 4;
      break;
    case FormUtf32Le:
      Kind_ = TKind::Utf32Le;
      break;
    default:
      Kind_ = codePage ? TKind::CodePage : TKind::AsIs;
      break;
  }
}

bool TFileTextDecoder::Decodes(int form, bool codePage) {
  if (form == FormUtf32BeBom || form == FormUtf32Be) return false;
  // The code page matters only for unmarked files. It must be single-byte because its blocks are
  // decoded separately, with nothing carried over.
  return !codePage || form != FormUnmarked || SystemCodePageIsSingleByte();
}

int64_t TFileTextDecoder::Read(char* buffer, size_t n) {
  if (Kind_ == TKind::AsIs) {
    const int64_t got = File_.ReadSome(Offset_, buffer, n);
    if (got > 0) Offset_ += static_cast<uint64_t>(got);
    return got;
  }
  // A loop, since a block may yield no text yet, such as a single byte of a UTF-16 unit.
  while (Given_ == Out_.size()) {
    if (End_) return 0;
    Out_.clear();
    Given_ = 0;
    if (!Decode()) return -1;
  }
  const size_t count = std::min(n, Out_.size() - Given_);
  std::memcpy(buffer, Out_.data() + Given_, count);
  Given_ += count;
  return static_cast<int64_t>(count);
}

bool TFileTextDecoder::Decode() {
  const size_t carried = Raw_.size();
  Raw_.resize(carried + Block_);
  const int64_t got = File_.ReadSome(Offset_, Raw_.data() + carried, Block_);
  if (got < 0) {
    // Drops the room made for the block, so that only the carried bytes remain.
    Raw_.resize(carried);
    return false;
  }
  Offset_ += static_cast<uint64_t>(got);
  Raw_.resize(carried + static_cast<size_t>(got));
  // Only an empty read marks the end, so the decoder runs once more with End_ set and any bytes
  // still carried.
  End_ = got == 0;
  const std::string_view bytes = Raw_;
  size_t used = bytes.size();
  switch (Kind_) {
    case TKind::Utf8:
      used = DecodeUtf8Part(bytes, End_, Out_);
      break;
    case TKind::Utf16Le:
    case TKind::Utf16Be:
      used = DecodeUtf16Part(bytes, Kind_ == TKind::Utf16Be, End_, Out_);
      break;
    case TKind::Utf32Le:
      used = DecodeUtf32LePart(bytes, End_, Out_);
      break;
    default:
      Out_ += DecodeSystemCodePage(bytes);
      break;
  }
  Raw_.erase(0, used);
  return true;
}

}  // namespace marovel
