// The escaping of the texts of an XML document.
//
// Text escapes & < > and writes CR as &#13;, so that a reader's line-end
// handling does not turn it into LF. Attribute values also escape the quote
// and write tab, LF and CR as character references, which survive the
// normalisation that turns them into blanks.
//
// The stored texts come from files we do not control and may hold what an
// XML 1.0 document cannot carry: C0 control characters other than tab, LF
// and CR, the non-characters U+FFFE and U+FFFF, and bytes that are not UTF-8
// (stray continuation bytes, cut-off sequences, overlong forms, surrogates,
// values above U+10FFFF). Writing them would make the whole file unreadable,
// and dropping them would hide that something was there, so each is written
// as U+FFFD, the replacement character. A broken multi-byte sequence is
// replaced by one U+FFFD for its longest valid-looking beginning, then
// scanning goes on with the next byte (the usual practice of UTF-8 decoders),
// so a valid character right after a cut-off one is kept.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace marovel {

inline constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// What each byte needs: Special false for a byte copied as it is; else its
// escape, which is empty for the bytes from 0x80 on (checked as UTF-8).
struct TEscapeTable {
  std::array<bool, 256> Special{};
  std::array<std::string_view, 256> Escape{};
};

constexpr TEscapeTable MakeEscapeTable(bool attribute) {
  TEscapeTable t;
  for (int c = 0; c < 0x20; ++c) {
    t.Special[c] = true;
    t.Escape[c] = kReplacement;
  }
  for (int c = 0x80; c < 0x100; ++c) t.Special[c] = true;
  t.Special['\t'] = attribute;
  t.Escape['\t'] = "&#9;";
  t.Special['\n'] = attribute;
  t.Escape['\n'] = "&#10;";
  t.Escape['\r'] = "&#13;";
  t.Special['&'] = true;
  t.Escape['&'] = "&amp;";
  t.Special['<'] = true;
  t.Escape['<'] = "&lt;";
  t.Special['>'] = true;
  t.Escape['>'] = "&gt;";
  t.Special['"'] = attribute;
  t.Escape['"'] = "&quot;";
  return t;
}

inline constexpr TEscapeTable kTextEscapes = MakeEscapeTable(false);
inline constexpr TEscapeTable kAttributeEscapes = MakeEscapeTable(true);

// The length of the run of bytes at the front of s that go out as they are
// under table: all of s when none of its bytes needs escaping. What goes out
// escaped and what may be copied straight are decided here alike.
inline size_t PlainRunLength(std::string_view s, const TEscapeTable& table) {
  size_t i = 0;
  while (i < s.size() && !table.Special[static_cast<unsigned char>(s[i])]) ++i;
  return i;
}

// The UTF-8 sequence starting at p (whose first byte is 0x80 or above): its
// length when it is a well-formed character that XML allows, else with Valid
// false the number of bytes to replace by one U+FFFD.
struct TUtf8Step {
  size_t Length;
  bool Valid;
};

TUtf8Step Utf8Step(const unsigned char* p, const unsigned char* end);

}  // namespace marovel
