// The bytes of an XML document put together in a buffer that goes to a sink
// whenever it is full, its texts escaped on the way.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

#include "gpx/ByteSink.h"
#include "gpx/XmlEscape.h"

namespace marovel {

// After the first failed write nothing more is written.
class TXmlOut {
 public:
  explicit TXmlOut(IByteSink& sink) : Sink_(sink), Buffer_(new char[kSinkBufferSize]) {}
  TXmlOut(const TXmlOut&) = delete;
  TXmlOut& operator=(const TXmlOut&) = delete;

  void Raw(std::string_view s) { Put(s.data(), s.size()); }
  void Text(std::string_view s) { Escaped(s, kTextEscapes); }
  void AttributeValue(std::string_view s) { Escaped(s, kAttributeEscapes); }
  // Two blanks per level.
  void Indent(size_t level);

  // Room for n bytes (n at most half the buffer) written straight into the
  // buffer; Commit says where they end.
  char* Reserve(size_t n) {
    if (n > kSinkBufferSize - Used_) Flush();
    return Buffer_.get() + Used_;
  }
  void Commit(const char* end) { Used_ = static_cast<size_t>(end - Buffer_.get()); }

  bool Failed() const { return Failed_; }
  // Writes what is left in the buffer; false when any write failed.
  bool Finish() {
    Flush();
    return !Failed_;
  }

 private:
  void Put(const char* data, size_t size) {
    if (size > kSinkBufferSize - Used_) {
      Flush();
      if (size >= kSinkBufferSize) {
        Deliver(data, size);
        return;
      }
    }
    std::memcpy(Buffer_.get() + Used_, data, size);
    Used_ += size;
  }
  void Flush();
  void Deliver(const char* data, size_t size);

  // Copies runs of plain bytes whole and stops only at the bytes the table
  // marks.
  void Escaped(std::string_view s, const TEscapeTable& table);

  IByteSink& Sink_;
  std::unique_ptr<char[]> Buffer_;
  size_t Used_ = 0;
  bool Failed_ = false;
};

}  // namespace marovel
