/*
 * Checks one UTF-8 sequence by its lead byte, which sets the length and the range allowed for the
 * second byte.
 */
#include "gpx/XmlEscape.h"

namespace marovel {

TUtf8Step Utf8Step(const unsigned char* p, const unsigned char* end) {
  const unsigned char lead = p[0];
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    // Continuation bytes, C0, C1 and F5 to FF cannot start a character and are replaced singly.
    return {1, false};
  }
  for (size_t i = 1; i < length; ++i) {
    // The failing byte is not counted: E2 82 41 gives length 2, and 41 is read afresh.
    if (p + i == end || p[i] < low || p[i] > high) return {i, false};
    low = 0x80;
    high = 0xBF;
  }
  // U+FFFE and U+FFFF.
  if (lead == 0xEF && p[1] == 0xBF && p[2] >= 0xBE) return {3, false};
  return {length, true};
}

}  // namespace marovel
