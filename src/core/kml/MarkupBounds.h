// The markup bounds of a document, checked before it is parsed.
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
#include <string_view>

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

// Whether the markup of text stays within both limits. A lexical scan of
// start tags, end tags, comments, CDATA sections and processing instructions
// (attribute values and those may hold "<" and ">" of their own). Text that
// is certainly not well-formed (an unterminated construct, a "<" inside an
// attribute value, a document type declaration, which the reader refuses
// anyway) is refused here too; anything else is left to the parser.
bool MarkupWithinBounds(std::string_view t);

}  // namespace marovel
