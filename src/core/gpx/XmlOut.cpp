/*
 * Passes buffered and oversized output to the sink and escapes texts run by run; the first failure
 * sets a flag that stops further calls to the sink.
 */
#include "gpx/XmlOut.h"

namespace marovel {

void TXmlOut::Indent(size_t level) {
  static constexpr std::string_view kBlanks = "                ";
  for (size_t blanks = 2 * level; blanks > 0;) {
    const size_t n = blanks < kBlanks.size() ? blanks : kBlanks.size();
    Put(kBlanks.data(), n);
    blanks -= n;
  }
}

void TXmlOut::Flush() {
  if (Used_ > 0 && !Failed_ && !Sink_.Take(Buffer_, Used_)) Failed_ = true;
  // Emptied after a failure too, so callers can keep writing into the buffer without checking each
  // time.
  Used_ = 0;
}

void TXmlOut::Deliver(const char* data, size_t size) {
  if (size > 0 && !Failed_ && !Sink_.Write(data, size)) Failed_ = true;
}

void TXmlOut::Escaped(std::string_view s, const TEscapeTable& table) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const auto* const end = p + s.size();
  const auto* run = p;
  while (p != end) {
    p += PlainRunLength({reinterpret_cast<const char*>(p), static_cast<size_t>(end - p)}, table);
    if (p == end) break;
    std::string_view escape = table.Escape[*p];
    size_t length = 1;
    if (*p >= 0x80) {
      const TUtf8Step step = Utf8Step(p, end);
      if (step.Valid) {
        // run stays where it is, so a valid character is copied together with the plain bytes
        // around it.
        p += step.Length;
        continue;
      }
      escape = kReplacement;
      length = step.Length;
    }
    // The pending run must go out before the escape to keep the order of the text.
    Put(reinterpret_cast<const char*>(run), static_cast<size_t>(p - run));
    Raw(escape);
    p += length;
    run = p;
  }
  Put(reinterpret_cast<const char*>(run), static_cast<size_t>(end - run));
}

}  // namespace marovel
