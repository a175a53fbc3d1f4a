/*
 * Strict parsing and trimming on string views, without allocation or exceptions; a failed parse
 * leaves the caller's value untouched.
 */
#include "convert/TextNumbers.h"

#include <climits>

namespace marovel {

bool ParseWholeNumber(std::string_view text, long long& value) {
  size_t pos = 0;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  if (pos == text.size()) return false;
  long long v = 0;
  for (; pos < text.size(); ++pos) {
    const char c = text[pos];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
    // Testing after every digit keeps v far from overflowing, however long the text. 2147483648
    // has to pass here because "-2147483648" is valid; the sign decides below.
    if (v > static_cast<long long>(INT_MAX) + 1) return false;
  }
  v = negative ? -v : v;
  if (v < INT_MIN || v > INT_MAX) return false;
  value = v;
  return true;
}

std::string_view TrimControl(std::string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ') ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
  return text.substr(begin, end - begin);
}

}  // namespace marovel
