#include "notices/Versions.h"

#include <cstddef>

namespace marovel {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The next part of a version from pos on, without its leading zeros; pos moves
// past the part and its dot. Past the end, the part is "" (zero).
std::string_view NextPart(std::string_view version, size_t& pos) {
  if (pos >= version.size()) return {};
  size_t end = version.find('.', pos);
  if (end == std::string_view::npos) end = version.size();
  std::string_view part = version.substr(pos, end - pos);
  pos = end + 1;
  while (!part.empty() && part.front() == '0') part.remove_prefix(1);
  return part;
}

}  // namespace

bool IsVersion(std::string_view text) {
  if (text.empty() || text.front() == '.' || text.back() == '.') return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (IsDigit(text[i])) continue;
    if (text[i] != '.' || text[i + 1] == '.') return false;
  }
  return true;
}

TVersionOrder CompareVersions(std::string_view version, std::string_view other) {
  if (!IsVersion(version) || !IsVersion(other)) return TVersionOrder::Unknown;
  size_t a = 0, b = 0;
  while (a < version.size() || b < other.size()) {
    const std::string_view x = NextPart(version, a);
    const std::string_view y = NextPart(other, b);
    // Without leading zeros, the longer number is the bigger one; numbers of
    // one length compare as their digits do.
    if (x.size() != y.size())
      return x.size() < y.size() ? TVersionOrder::Older : TVersionOrder::Newer;
    const int order = x.compare(y);
    if (order != 0) return order < 0 ? TVersionOrder::Older : TVersionOrder::Newer;
  }
  return TVersionOrder::Same;
}

}  // namespace marovel
