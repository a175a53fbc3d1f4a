// The markup bounds of a document, checked before the parser reads it.
//
// libxml2 does work that grows with the square of two counts: it compares
// every attribute of a start tag with all earlier ones (and builds the
// element's attribute list by walking it to its end for each), and it finds
// the namespace of every element and prefixed attribute by searching the
// declarations in scope from the innermost outwards. A million attributes on
// one element, or thousands of declarations above many elements, keep it busy
// for minutes. Real documents stay far below both limits: a root declares a
// dozen namespaces, and exporters that repeat their declarations on every
// element bind each name close to where it is used.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace marovel {

// Attributes of one start tag, namespace declarations included.
constexpr size_t kMaxAttributesPerTag = 256;
// Declarations in scope that the namespace search of one name may pass over.
constexpr size_t kMaxNamespaceSearch = 256;

inline bool IsXmlBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The characters that end a name in a tag: blanks, "=", "/", "<" and ">".
inline constexpr std::array<bool, 256> kNameEnds = [] {
  std::array<bool, 256> table{};
  for (unsigned char c : std::string_view(" \t\n\r=/<>")) table[c] = true;
  return table;
}();

// The check of a document's markup against both limits, a piece of text at a
// time: a lexical scan of start tags, end tags, comments, CDATA sections and
// processing instructions (attribute values and those may hold "<" and ">"
// of their own). Text that is certainly not well-formed (an unterminated
// construct, a "<" inside an attribute value, "--" inside a comment, a
// document type declaration, which the reader refuses anyway) is refused
// here too; anything else is left
// to the parser. The pieces of a document, scanned in order, get the verdict
// of the whole document scanned at once.
class TMarkupBounds {
 public:
  // Answered by Scan for markup that breaks a limit or is not well-formed.
  static constexpr size_t kRefused = static_cast<size_t>(-1);

  // Scans the constructs at the start of text, which goes on from where the
  // last scan stopped: answers how many bytes of it are whole constructs
  // within the limits (with the text between them), so that the next scan
  // starts there, or kRefused. With last, text ends the document, and a
  // construct it leaves open is refused.
  size_t Scan(std::string_view text, bool last);

 private:
  // The prefixes of the declarations in scope, outermost first ("" for a
  // default namespace), and how many of them were in scope when each open
  // element started.
  std::vector<std::string> Scope_;
  std::vector<size_t> Opened_;
  std::vector<std::string_view> Prefixes_;  // looked up for the current tag
};

// Whether the markup of the whole text t stays within both limits.
bool MarkupWithinBounds(std::string_view t);

}  // namespace marovel
