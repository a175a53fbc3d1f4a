#include "notices/NoticeAddress.h"

#include "common/AsciiText.h"

namespace marovel {

bool IsWebAddress(std::string_view address) {
  if (address.empty() || address.size() > kMaxWebAddress) return false;
  for (const char c : address) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= ' ' || u == 0x7F) return false;
  }
  const size_t colon = address.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string_view scheme = address.substr(0, colon);
  if (!EqualsIgnoringAsciiCase(scheme, "http") && !EqualsIgnoringAsciiCase(scheme, "https"))
    return false;
  // "//" and a host: the authority ends at the first '/', '?' or '#'. A user
  // part ("https://www.brelmont.com@elsewhere/") only serves to mislead
  // the reader, so it is refused; what is left before a port must name a host.
  const std::string_view rest = address.substr(colon + 1);
  if (rest.substr(0, 2) != "//") return false;
  std::string_view host = rest.substr(2);
  host = host.substr(0, host.find_first_of("/?#"));
  if (host.find('@') != std::string_view::npos) return false;
  if (!host.empty() && host.front() == '[') {
    const size_t close = host.find(']');
    if (close == std::string_view::npos) return false;
    host = host.substr(0, close + 1);
  } else {
    host = host.substr(0, host.find(':'));
  }
  return !host.empty() && host != "[]";
}

std::optional<std::string> NoticeFileAddress(const char* variable) {
  if (variable == nullptr) return kNoticeFileUrl;
  if (IsWebAddress(variable)) return std::string(variable);
  return std::nullopt;
}

}  // namespace marovel
