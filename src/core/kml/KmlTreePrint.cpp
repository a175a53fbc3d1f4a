/*
 * Writes a KML tree to a stream, either as indented text lines or as one JSON document. Both
 * printers hand callbacks to one shared depth-first walk; the callbacks append to a single string
 * buffer, which goes to the stream in pieces and is emptied for good when the printer returns.
 * Text needs only the enter callback, while JSON also uses leave to close the lists and objects
 * that enter opened. The functions that return strings run the same printers on a string stream.
 */
#include "kml/KmlTreePrint.h"

#include <sstream>
#include <utility>
#include <vector>

#include "convert/Iso8601.h"

namespace marovel {

namespace {

// Collects output and hands it to the stream in large pieces.
class TOutBuffer {
 public:
  explicit TOutBuffer(std::ostream& out) : Out_(out) {}
  // Writes whatever is left below the threshold, so a printer's output is complete only once its
  // buffer has gone out of scope.
  ~TOutBuffer() { Flush(); }
  std::string& Text() { return Text_; }
  void MaybeFlush() {
    // Checked between nodes, not per append, so a piece can exceed 65536 bytes by the length of
    // the last node.
    if (Text_.size() >= 1 << 16) Flush();
  }
  void Flush() {
    Out_.write(Text_.data(), static_cast<std::streamsize>(Text_.size()));
    Text_.clear();
  }

 private:
  std::ostream& Out_;
  std::string Text_;
};

// Visits every row in tree order without recursion: enter(ref, depth) before
// its children, leave(ref, depth) after them.
template <typename Enter, typename Leave>
void VisitRows(const TKmlTree& tree, Enter enter, Leave leave) {
  struct TFrame {
    TKmlNodeRef Ref;
    // Index of the next child to visit; the frame is popped once it reaches the child count.
    size_t Next;
  };
  std::vector<TFrame> stack;
  for (size_t top = 0; top < tree.TopLevelCount(); ++top) {
    TKmlNodeRef ref = tree.TopLevelRef(top);
    enter(ref, size_t{0});
    stack.push_back({ref, 0});
    while (!stack.empty()) {
      // This reference dies at the push_back below, so Next has to be advanced before the child is
      // pushed.
      TFrame& frame = stack.back();
      if (frame.Next < ChildCount(frame.Ref)) {
        TKmlNodeRef child = Child(frame.Ref, frame.Next++);
        // The child is not on the stack yet, so the size equals its depth: 1 below a top-level
        // node. Popping before leave gives the same number there.
        enter(child, stack.size());
        stack.push_back({child, 0});
      } else {
        TKmlNodeRef done = frame.Ref;
        stack.pop_back();
        leave(done, stack.size());
      }
    }
  }
}

// As the GPX writer writes it: null where it writes none.
void AppendTime(std::string& out, const TDateTimeZ& value) {
  const std::string text = FormatGpxDateTime(value);
  if (!text.empty())
    AppendJsonString(out, text);
  else
    out += "null";
}

void AppendItem(std::string& out, const TKmlItem* item) {
  if (!item) {
    out += "null";
    return;
  }
  auto field = [&](const char* key, std::string_view value) {
    out += '"';
    out += key;
    out += "\": ";
    AppendJsonString(out, value);
    out += ", ";
  };
  out += "{\"kind\": ";
  AppendJsonString(out, KindName(item->Kind));
  out += ", ";
  field("name", item->Name);
  field("description", item->Description);
  field("snippet", item->Snippet);
  field("open", item->Open);
  field("visibility", item->Visibility);
  field("styleUrl", item->StyleUrl);
  out += "\"point\": {\"lat\": ";
  AppendJsonString(out, item->Point.Lat());
  out += ", \"lon\": ";
  AppendJsonString(out, item->Point.Lon());
  out += ", \"alt\": ";
  AppendJsonString(out, item->Point.Alt());
  out += "}, \"when\": ";
  AppendTime(out, item->Time.TimeWhen);
  out += ", \"begin\": ";
  AppendTime(out, item->Time.TimeBegin());
  out += ", \"end\": ";
  AppendTime(out, item->Time.TimeEnd());
  out += ", \"dataset\": ";
  // Zero is written as 0, an empty list; only a negative size becomes null.
  if (const long long size = item->ListSize(); size >= 0)
    out += std::to_string(size);
  else
    out += "null";
  out += '}';
}

// Length of the valid UTF-8 sequence at s[i], or 0 when it is not one.
size_t Utf8SequenceLength(std::string_view s, size_t i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  size_t len;
  // Smallest code point that needs this length. It rejects overlong forms: C0 80 decodes to 0,
  // which is below 0x80.
  uint32_t min;
  uint32_t cp;
  if (c < 0x80) return 1;
  if ((c & 0xE0) == 0xC0) {
    len = 2, min = 0x80, cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    len = 3, min = 0x800, cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    len = 4, min = 0x10000, cp = c & 0x07;
  } else {
    return 0;
  }
  // Must come before the loop, which would otherwise read past the end of a sequence cut short.
  if (i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    unsigned char d = static_cast<unsigned char>(s[i + k]);
    if ((d & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC, which is at
    // least 0x800, so the length is 3.
    cp = (cp << 6) | (d & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  out += '"';
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      size_t len = Utf8SequenceLength(text, i);
      if (len == 0) {
        out += "\xEF\xBF\xBD";  // U+FFFD for a byte that is not UTF-8
        // Skips one byte only, so valid text after a broken lead byte survives: E2 41 gives U+FFFD
        // and then "A".
        ++i;
      } else {
        out.append(text.substr(i, len));
        i += len;
      }
      continue;
    }
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += static_cast<char>(c);
        }
    }
    ++i;
  }
  out += '"';
}

void AppendEscapedCaption(std::string& out, std::string_view caption) {
  static const char kHex[] = "0123456789ABCDEF";
  for (const char ch : caption) {
    // Where char is signed, bytes from 0x80 up would be negative and fail the test below; as
    // unsigned they pass through and UTF-8 stays intact.
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c != 0x7F) {
      out += ch;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
}

void PrintKmlTreeText(const TKmlTree& tree, std::ostream& out) {
  TOutBuffer buffer(out);
  VisitRows(
      tree,
      [&](TKmlNodeRef ref, size_t depth) {
        std::string& text = buffer.Text();
        text.append(2 * depth, ' ');
        text += '[';
        text += std::to_string(ImageIndex(ref));
        text += "] ";
        AppendEscapedCaption(text, Caption(ref));
        text += '\n';
        buffer.MaybeFlush();
      },
      [](TKmlNodeRef, size_t) {});
}

std::string KmlTreeText(const TKmlTree& tree) {
  std::ostringstream out;
  PrintKmlTreeText(tree, out);
  return out.str();
}

void PrintKmlTreeJson(const TKmlTree& tree, std::optional<TKmlReadResult> result,
                      std::ostream& out) {
  TOutBuffer buffer(out);
  // Stays valid across flushes, because Flush clears this same string instead of replacing it.
  std::string& text = buffer.Text();
  text += "{\"result\": ";
  text += result ? std::to_string(static_cast<int>(*result)) : "null";
  text += ",\n \"nodes\": [";
  // Whether the next node written at each depth is the first of its list.
  std::vector<bool> first{true};
  VisitRows(
      tree,
      [&](TKmlNodeRef ref, size_t depth) {
        if (!first[depth]) text += ", ";
        first[depth] = false;
        // Keeps a slot for the children's depth, so first[depth] exists whenever a child is
        // entered.
        if (first.size() < depth + 2) first.resize(depth + 2);
        // Set anew for each node, since an earlier sibling's children may have cleared it. With A
        // holding B, followed by C holding D, B clears slot 1 and C sets it again, so D gets no
        // leading comma.
        first[depth + 1] = true;
        text += "{\"caption\": ";
        AppendJsonString(text, Caption(ref));
        text += ", \"image\": ";
        text += std::to_string(ImageIndex(ref));
        text += ", \"item\": ";
        if (ref.IsPathPoint()) {
          // Made for the line only: printing keeps no point items.
          const TKmlItem point = ref.Node->PathPoints()->Item(ref.Point);
          AppendItem(text, &point);
        } else {
          AppendItem(text, Data(ref));
        }
        text += ", \"children\": [";
        buffer.MaybeFlush();
      },
      [&](TKmlNodeRef, size_t) { text += "]}"; });
  text += "]}\n";
}

std::string KmlTreeJson(const TKmlTree& tree, std::optional<TKmlReadResult> result) {
  std::ostringstream out;
  PrintKmlTreeJson(tree, result, out);
  return out.str();
}

}  // namespace marovel
