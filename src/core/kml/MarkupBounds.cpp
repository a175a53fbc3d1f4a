#include "kml/MarkupBounds.h"

#include <cstring>
#include <string_view>
#include <vector>

namespace marovel {

bool MarkupWithinBounds(std::string_view t) {
  const size_t n = t.size();
  // The prefixes of the declarations in scope, outermost first ("" for a
  // default namespace), and how many of them were in scope when each open
  // element started.
  std::vector<std::string_view> scope;
  std::vector<size_t> opened;
  std::vector<std::string_view> prefixes;  // looked up for the current tag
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
    if (scope.size() <= kMaxNamespaceSearch || prefix == "xml") return true;
    for (size_t k = 1; k <= kMaxNamespaceSearch; ++k)
      if (scope[scope.size() - k] == prefix) return true;
    return false;
  };
  auto prefixOf = [](std::string_view name) {
    const size_t colon = name.find(':');
    return colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
  };
  size_t i = 0;
  while (i < n) {
    const void* lt = std::memchr(t.data() + i, '<', n - i);
    if (!lt) return true;
    i = static_cast<size_t>(static_cast<const char*>(lt) - t.data()) + 1;
    const std::string_view rest = t.substr(i);
    size_t close = 0;
    if (rest.starts_with('?')) {
      close = rest.find("?>", 1);
    } else if (rest.starts_with("!--")) {
      close = rest.find("-->", 3);
    } else if (rest.starts_with("![CDATA[")) {
      close = rest.find("]]>", 8);
    } else if (rest.starts_with('!')) {
      return false;
    } else if (rest.starts_with('/')) {
      if (!opened.empty()) {
        scope.resize(opened.back());
        opened.pop_back();
      }
      close = rest.find('>');
    } else {
      // A start tag: its name, then name="value" pairs up to ">" or "/>".
      const size_t before = scope.size();
      size_t k = nameEnd(i);
      if (k == i) return false;
      prefixes.assign(1, prefixOf(t.substr(i, k - i)));
      size_t attributes = 0;
      bool empty = false;
      for (;;) {
        k = skipBlanks(k);
        if (k >= n) return false;
        if (t[k] == '>') break;
        if (t[k] == '/') {
          if (k + 1 >= n || t[k + 1] != '>') return false;
          empty = true;
          ++k;
          break;
        }
        const size_t nameStart = k;
        k = nameEnd(k);
        if (k == nameStart) return false;
        if (++attributes > kMaxAttributesPerTag) return false;
        const std::string_view name = t.substr(nameStart, k - nameStart);
        k = skipBlanks(k);
        if (k >= n || t[k] != '=') return false;
        k = skipBlanks(k + 1);
        if (k >= n || (t[k] != '"' && t[k] != '\'')) return false;
        const void* quote = std::memchr(t.data() + k + 1, t[k], n - k - 1);
        if (!quote) return false;
        const size_t valueEnd = static_cast<size_t>(static_cast<const char*>(quote) - t.data());
        if (std::memchr(t.data() + k + 1, '<', valueEnd - k - 1)) return false;
        k = valueEnd + 1;
        if (name == "xmlns")
          scope.push_back({});
        else if (name.starts_with("xmlns:"))
          scope.push_back(name.substr(6));
        else if (name.find(':') != std::string_view::npos)
          prefixes.push_back(prefixOf(name));
      }
      // The tag's own declarations are in scope for its names.
      for (std::string_view prefix : prefixes)
        if (!found(prefix)) return false;
      if (empty)
        scope.resize(before);
      else
        opened.push_back(before);
      i = k + 1;
      continue;
    }
    if (close == std::string_view::npos) return false;
    i += close + 1;
  }
  return true;
}

}  // namespace marovel
