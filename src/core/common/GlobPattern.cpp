#include "common/GlobPattern.h"

#include <cstddef>

namespace marovel {

namespace {

unsigned char Fold(unsigned char c, bool caseless) {
  return caseless && c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// The length of the UTF-8 sequence starting at text[i] (1 for a stray byte).
size_t SequenceLength(std::string_view text, size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  size_t n = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (i + n > text.size()) return 1;
  for (size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 1;
  return n;
}

// Matches the bracket expression at pattern[p] (just after "[") against the
// character text[t..t+len). Answers the position after "]", or npos when the
// bracket is not closed (it then stands for itself).
size_t MatchBracket(std::string_view pattern, size_t p, std::string_view ch, bool caseless,
                    bool& matched) {
  bool negate = false;
  if (p < pattern.size() && (pattern[p] == '!' || pattern[p] == '^')) {
    negate = true;
    ++p;
  }
  bool any = false;
  bool first = true;
  while (p < pattern.size() && (first || pattern[p] != ']')) {
    first = false;
    const size_t len = SequenceLength(pattern, p);
    const std::string_view lo = pattern.substr(p, len);
    p += len;
    if (p + 1 < pattern.size() && pattern[p] == '-' && pattern[p + 1] != ']') {
      const size_t hiLen = SequenceLength(pattern, p + 1);
      const std::string_view hi = pattern.substr(p + 1, hiLen);
      p += 1 + hiLen;
      // Ranges compare single bytes (ASCII); longer characters only match
      // themselves.
      if (ch.size() == 1 && lo.size() == 1 && hi.size() == 1) {
        const unsigned char c = Fold(static_cast<unsigned char>(ch[0]), caseless);
        if (Fold(static_cast<unsigned char>(lo[0]), caseless) <= c &&
            c <= Fold(static_cast<unsigned char>(hi[0]), caseless))
          any = true;
      } else if (ch == lo || ch == hi) {
        any = true;
      }
      continue;
    }
    if (ch.size() == 1 && lo.size() == 1 ? Fold(static_cast<unsigned char>(ch[0]), caseless) ==
                                               Fold(static_cast<unsigned char>(lo[0]), caseless)
                                         : ch == lo)
      any = true;
  }
  if (p >= pattern.size()) return std::string_view::npos;
  matched = any != negate;
  return p + 1;
}

}  // namespace

bool GlobMatch(std::string_view pattern, std::string_view text, bool caseless) {
  // Iterative, with one saved position for the last "*": linear enough for
  // captions and file names, and no recursion on hostile patterns.
  size_t p = 0, t = 0;
  size_t starP = std::string_view::npos, starT = 0;
  while (t < text.size()) {
    bool advanced = false;
    if (p < pattern.size()) {
      const char c = pattern[p];
      if (c == '*') {
        starP = ++p;
        starT = t;
        continue;
      }
      const size_t len = SequenceLength(text, t);
      if (c == '?') {
        ++p;
        t += len;
        advanced = true;
      } else if (c == '[') {
        bool matched = false;
        const size_t after = MatchBracket(pattern, p + 1, text.substr(t, len), caseless, matched);
        if (after != std::string_view::npos) {
          if (matched) {
            p = after;
            t += len;
            advanced = true;
          }
        } else if (text[t] == '[') {
          ++p;
          ++t;
          advanced = true;
        }
      } else if (Fold(static_cast<unsigned char>(c), caseless) ==
                 Fold(static_cast<unsigned char>(text[t]), caseless)) {
        ++p;
        ++t;
        advanced = true;
      }
    }
    if (advanced) continue;
    if (starP == std::string_view::npos) return false;
    // Let the last "*" take one more character.
    starT += SequenceLength(text, starT);
    t = starT;
    p = starP;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool HasGlobCharacters(std::string_view text) {
  return text.find_first_of("*?[") != std::string_view::npos;
}

}  // namespace marovel
