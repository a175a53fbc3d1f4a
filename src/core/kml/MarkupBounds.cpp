#include "kml/MarkupBounds.h"

#include <cstring>
#include <string_view>

namespace marovel {

size_t TMarkupBounds::Scan(std::string_view t, bool last) {
  const size_t n = t.size();
  auto nameEnd = [&](size_t k) {
    while (k < n && !kNameEnds[static_cast<unsigned char>(t[k])]) ++k;
    return k;
  };
  auto skipBlanks = [&](size_t k) {
    while (k < n && IsXmlBlank(t[k])) ++k;
    return k;
  };
  // The search stops at the innermost declaration of prefix, or passes over
  // every one in scope when there is none.
  auto found = [&](std::string_view prefix) {
    if (Scope_.size() <= kMaxNamespaceSearch || prefix == "xml") return true;
    for (size_t k = 1; k <= kMaxNamespaceSearch; ++k)
      if (Scope_[Scope_.size() - k] == prefix) return true;
    return false;
  };
  auto prefixOf = [](std::string_view name) {
    const size_t colon = name.find(':');
    return colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
  };
  size_t i = 0;
  while (i < n) {
    const void* lt = std::memchr(t.data() + i, '<', n - i);
    if (!lt) return n;
    const size_t start = static_cast<size_t>(static_cast<const char*>(lt) - t.data());
    // A construct that the text leaves open: refused at the end of the
    // document, else scanned again once more text has come.
    const size_t more = last ? kRefused : start;
    i = start + 1;
    const std::string_view rest = t.substr(i);
    if (!last && rest.size() < 8 &&
        (std::string_view("![CDATA[").starts_with(rest) ||
         std::string_view("!--").starts_with(rest)))
      return more;
    size_t close = 0;
    if (rest.starts_with('?')) {
      close = rest.find("?>", 1);
    } else if (rest.starts_with("!--")) {
      // "--" may stand only in "-->" (the parser refuses any other, but
      // slowly: each costs it a pass over what it has read).
      close = rest.find("--", 3);
      if (close != std::string_view::npos) {
        if (close + 2 >= rest.size()) return more;
        if (rest[close + 2] != '>') return kRefused;
      }
    } else if (rest.starts_with("![CDATA[")) {
      close = rest.find("]]>", 8);
    } else if (rest.starts_with('!')) {
      return kRefused;
    } else if (rest.starts_with('/')) {
      close = rest.find('>');
      if (close == std::string_view::npos) return more;
      if (!Opened_.empty()) {
        Scope_.resize(Opened_.back());
        Opened_.pop_back();
      }
    } else {
      // A start tag: its name, then name="value" pairs up to ">" or "/>".
      const size_t before = Scope_.size();
      auto open = [&] {
        Scope_.resize(before);
        return more;
      };
      size_t k = nameEnd(i);
      if (k >= n) return open();
      if (k == i) return kRefused;
      Prefixes_.assign(1, prefixOf(t.substr(i, k - i)));
      size_t attributes = 0;
      bool empty = false;
      for (;;) {
        k = skipBlanks(k);
        if (k >= n) return open();
        if (t[k] == '>') break;
        if (t[k] == '/') {
          if (k + 1 >= n) return open();
          if (t[k + 1] != '>') return kRefused;
          empty = true;
          ++k;
          break;
        }
        const size_t nameStart = k;
        k = nameEnd(k);
        if (k >= n) return open();
        if (k == nameStart) return kRefused;
        if (++attributes > kMaxAttributesPerTag) return kRefused;
        const std::string_view name = t.substr(nameStart, k - nameStart);
        k = skipBlanks(k);
        if (k >= n) return open();
        if (t[k] != '=') return kRefused;
        k = skipBlanks(k + 1);
        if (k >= n) return open();
        if (t[k] != '"' && t[k] != '\'') return kRefused;
        const void* quote = std::memchr(t.data() + k + 1, t[k], n - k - 1);
        const size_t valueEnd =
            quote ? static_cast<size_t>(static_cast<const char*>(quote) - t.data()) : n;
        if (std::memchr(t.data() + k + 1, '<', valueEnd - k - 1)) return kRefused;
        if (!quote) return open();
        k = valueEnd + 1;
        if (name == "xmlns")
          Scope_.emplace_back();
        else if (name.starts_with("xmlns:"))
          Scope_.emplace_back(name.substr(6));
        else if (name.find(':') != std::string_view::npos)
          Prefixes_.push_back(prefixOf(name));
      }
      // The tag's own declarations are in scope for its names.
      for (std::string_view prefix : Prefixes_)
        if (!found(prefix)) return kRefused;
      if (empty)
        Scope_.resize(before);
      else
        Opened_.push_back(before);
      i = k + 1;
      continue;
    }
    if (close == std::string_view::npos) return more;
    i += close + 1;
  }
  return n;
}

bool MarkupWithinBounds(std::string_view t) {
  TMarkupBounds bounds;
  return bounds.Scan(t, true) != TMarkupBounds::kRefused;
}

}  // namespace marovel
