/*
 * Feeds notice files as text to ParseNoticeFile and compares the six fields it returns. One test
 * reads a complete file; the other runs a table in which the fields are joined into a single
 * string, so that a value landing in the wrong field shows up as well. Text that can't be used
 * leaves fields empty instead of raising an error.
 */
#include <gtest/gtest.h>

#include <string>

#include "notices/NoticeFile.h"

namespace marovel {
namespace {

// Url occurs in both sections, so the section decides whether it becomes NoticeUrl or UpdateUrl.
const char* const kFullFile =
    "[Notice]\n"
    "Id=2026-12-01\n"
    "Text=Marovel 6.4 reads Zip64 archives.\n"
    "Url=https://www.brelmont.com/marovel/news/\n"
    "Button=Read more\n"
    "[Version]\n"
    "Latest=6.4\n"
    "Url=https://www.brelmont.com/marovel/download/\n";

TEST(ParseNoticeFile, ReadsEveryKey) {
  const TNoticeFile file = ParseNoticeFile(kFullFile);
  EXPECT_EQ(file.NoticeId, "2026-12-01");
  EXPECT_EQ(file.NoticeText, "Marovel 6.4 reads Zip64 archives.");
  EXPECT_EQ(file.NoticeUrl, "https://www.brelmont.com/marovel/news/");
  EXPECT_EQ(file.NoticeButton, "Read more");
  EXPECT_EQ(file.LatestVersion, "6.4");
  EXPECT_EQ(file.UpdateUrl, "https://www.brelmont.com/marovel/download/");
}

// Each row: a file, and the fields read from it written as
// "id|text|url|button|latest|update".
TEST(ParseNoticeFile, Table) {
  struct Row {
    const char* name;
    // A std::string and not a pointer, because one row holds a NUL byte. Its explicit length of 17
    // carries the text past the NUL to the "b"; without it the text would end at "a".
    std::string text;
    const char* fields;
  };
  // An empty field still has its separators: "||||7.0|" is a latest version alone. Blanks are
  // trimmed inside dropped quotes too, and a single quote is kept as text. After the broken header
  // "[Version", Text=x belongs to no section and is skipped instead of being added to the notice.
  const Row rows[] = {
      {"empty", "", "|||||"},
      {"only a version", "[Version]\nLatest=7.0\n", "||||7.0|"},
      {"only a text", "[Notice]\nText=Hello\n", "|Hello||||"},
      {"unknown sections and keys skipped",
       "[Notice]\nColour=red\nText=Hi\n[Extra]\nText=Not this\nLatest=9\n[Version]\nLatest=7\n"
       "Channel=beta\n",
       "|Hi|||7|"},
      {"keys before any section are skipped", "Text=Stray\n[Notice]\nId=1\n", "1|||||"},
      {"names in any case, blanks around", "[ notice ]\n  TEXT =  Hi there \n iD= x\n",
       "x|Hi there||||"},
      {"CR LF lines, BOM, comments",
       "\xEF\xBB\xBF[Notice]\r\n; Text=no\r\n# Text=no\r\nText=yes\r\n", "|yes||||"},
      {"first of repeated keys counts", "[Notice]\nText=one\n[Notice]\nText=two\n", "|one||||"},
      {"quotes around a value dropped", "[Notice]\nText=\"  quoted \"\nButton=\"\n",
       "|quoted||\"||"},
      {"value may hold '='", "[Notice]\nText=a=b\n", "|a=b||||"},
      {"control characters dropped, tab a blank", "[Notice]\nText=a\tb\x01\x1b[31mc\x7f\n",
       "|a b[31mc||||"},
      {"a broken section header ends the section", "[Notice]\nId=1\n[Version\nText=x\n", "1|||||"},
      {"addresses other than http(s) dropped",
       "[Notice]\nText=t\nUrl=javascript:alert(1)\n[Version]\nLatest=7\nUrl=file:///etc/passwd\n",
       "|t|||7|"},
      {"non-ASCII text kept",
       "[Notice]\nText=Gr\xC3\xBC\xC3\x9F"
       "e \xE2\x80\x94 \xF0\x9F\x97\xBA\n",
       "|Gr\xC3\xBC\xC3\x9F"
       "e \xE2\x80\x94 \xF0\x9F\x97\xBA||||"},
      {"markup is just text", "[Notice]\nText=<b>bold</b> &amp;\n", "|<b>bold</b> &amp;||||"},
      {"no final line break", "[Version]\nLatest=6.5", "||||6.5|"},
      {"not UTF-8: nothing", "[Notice]\nText=caf\xE9\n", "|||||"},
      {"a NUL byte: nothing", std::string("[Notice]\nText=a\0b\n", 17), "|||||"},
      {"HTML page: nothing", "<!DOCTYPE html><html><body>Login</body></html>", "|||||"},
  };
  for (const Row& r : rows) {
    const TNoticeFile f = ParseNoticeFile(r.text);
    // The separator is not escaped, so a row whose values hold a '|' would be ambiguous.
    const std::string got = f.NoticeId + "|" + f.NoticeText + "|" + f.NoticeUrl + "|" +
                            f.NoticeButton + "|" + f.LatestVersion + "|" + f.UpdateUrl;
    EXPECT_EQ(got, r.fields) << r.name;
  }
}

}  // namespace
}  // namespace marovel
