#include <gtest/gtest.h>

#include "notices/NoticeAddress.h"
#include "notices/Versions.h"

namespace marovel {
namespace {

TEST(CompareVersions, Table) {
  struct Row {
    const char* version;
    const char* other;
    TVersionOrder order;
  };
  using enum TVersionOrder;
  const Row rows[] = {
      {"6.4", "6.3", Newer},
      {"6.3", "6.4", Older},
      {"6.3", "6.3", Same},
      {"6.10", "6.9", Newer},  // numbers, not text
      {"6.9", "6.10", Older},
      {"7", "6.99", Newer},
      {"6.4", "6.4.0", Same},  // missing parts are 0
      {"6.4.0.1", "6.4", Newer},
      {"06.04", "6.4", Same},  // leading zeros
      {"6.0010", "6.9", Newer},
      {"6.123456789012345678901234567890", "6.123456789012345678901234567889", Newer},
      {"0", "0.0.0", Same},
      {"", "6.3", Unknown},
      {"6.4", "", Unknown},
      {"6.", "6.3", Unknown},
      {".6", "6.3", Unknown},
      {"6..4", "6.3", Unknown},
      {"6.4a", "6.3", Unknown},
      {"v6.4", "6.3", Unknown},
      {"6.4 ", "6.3", Unknown},
      {"-6", "6.3", Unknown},
      {"6,4", "6.3", Unknown},
  };
  for (const Row& r : rows)
    EXPECT_EQ(CompareVersions(r.version, r.other), r.order) << r.version << " vs " << r.other;
}

TEST(IsWebAddress, Table) {
  struct Row {
    const char* address;
    bool web;
  };
  const Row rows[] = {
      {"https://www.brelmont.com/marovel/news/", true},
      {"http://www.brelmont.com", true},
      {"HTTPS://EXAMPLE.COM/a?b=c#d", true},
      {"http://127.0.0.1:8080/notice.ini", true},
      {"http://[::1]:8080/", true},
      {"https://example.com?x", true},
      {"", false},
      {"https:", false},
      {"https://", false},
      {"https:///path", false},
      {"https://:443/", false},
      {"http://[]/", false},
      {"http://[::1/", false},
      {"https:example.com", false},
      {"//example.com/", false},
      {"www.brelmont.com", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"mailto:someone@example.com", false},
      {"ftp://example.com/", false},
      {"httpx://example.com/", false},
      {" https://example.com/", false},
      {"https://example.com/a b", false},
      {"https://example.com/\n", false},
      {"https://www.brelmont.com@evil.example/", false},
      {"https://user:pass@example.com/", false},
  };
  for (const Row& r : rows) EXPECT_EQ(IsWebAddress(r.address), r.web) << r.address;
  EXPECT_TRUE(IsWebAddress("https://e.com/" + std::string(kMaxWebAddress - 14, 'a')));
  EXPECT_FALSE(IsWebAddress("https://e.com/" + std::string(kMaxWebAddress - 13, 'a')));
}

TEST(NoticeFileAddress, TheMakersUnlessTheEnvironmentNamesAnother) {
  EXPECT_EQ(NoticeFileAddress(nullptr), std::string(kNoticeFileUrl));
  EXPECT_TRUE(IsWebAddress(kNoticeFileUrl));
  EXPECT_EQ(std::string(kNoticeFileUrl).rfind("https://", 0), 0u);
  EXPECT_EQ(NoticeFileAddress("http://127.0.0.1:8080/n.ini"),
            std::string("http://127.0.0.1:8080/n.ini"));
  // Anything else turns the notices off: nothing falls back to the maker's.
  for (const char* off : {"", "off", "0", "file:///tmp/notice.ini", "127.0.0.1:8080"})
    EXPECT_EQ(NoticeFileAddress(off), std::nullopt) << off;
}

}  // namespace
}  // namespace marovel
