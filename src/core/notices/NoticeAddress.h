// Where the notice file comes from, and the only addresses the online notices
// ever fetch or open.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace marovel {

// The notice file on the maker's server.
inline constexpr const char* kNoticeFileUrl = "https://www.brelmont.com/marovel/notice.ini";
// The environment variable that names another address for it (a mirror, or a
// test server); any value that is not a web address turns the notices off.
inline constexpr const char* kNoticeUrlVariable = "MAROVEL_NOTICE_URL";

// Longest address taken from a notice file or the environment.
inline constexpr size_t kMaxWebAddress = 2048;

// True for an absolute http: or https: address with a host ("https://host...",
// the scheme in any letter case), without a user part, blanks or control
// characters, and at most kMaxWebAddress bytes long. Everything else (file:,
// javascript:, mailto:, a relative name) is refused.
bool IsWebAddress(std::string_view address);

// The address to fetch the notice file from, given the value of
// kNoticeUrlVariable (null when it is not set): kNoticeFileUrl without it,
// the value when it is a web address, and none otherwise.
std::optional<std::string> NoticeFileAddress(const char* variable);

}  // namespace marovel
