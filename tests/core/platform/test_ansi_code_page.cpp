// The system's 8-bit code page: Windows' own through the system's decoder,
// Windows-1252 elsewhere.
#include <gtest/gtest.h>

#include <string>

#include "platform/AnsiCodePage.h"

namespace marovel {
namespace {

#ifdef _WIN32
TEST(AnsiCodePage, WindowsDecodesItsCodePages) {
  struct Row {
    unsigned codePage;
    const char* bytes;
    const char* utf8;
  };
  const Row rows[] = {
      {1252,
       "Fuente Fr\xED"
       "a \x80",
       "Fuente Fría €"},
      {1251, "\xCF\xF0\xE8\xE2\xE5\xF2", "Привет"},
      {932, "\x93\x8C\x8B\x9E", "東京"},  // Shift JIS: two bytes a character
      {1253, "", ""},
  };
  for (const Row& r : rows) {
    std::string text = "stale";
    EXPECT_TRUE(DecodeCodePage(r.codePage, r.bytes, text)) << r.codePage;
    EXPECT_EQ(text, r.utf8) << r.codePage;
  }
  EXPECT_NE(SystemAnsiCodePage(), 0u);
}
#else
TEST(AnsiCodePage, IsWindows1252WithoutWindows) {
  EXPECT_EQ(SystemAnsiCodePage(), kWindows1252);
  std::string text;
  EXPECT_FALSE(DecodeCodePage(932, "\x93\x8C\x8B\x9E", text));
}
#endif

}  // namespace
}  // namespace marovel
