/*
 * Checks the conversion of HTML to plain text by tables of inputs. HtmlToText drops tags, joins
 * line breaks and blanks and decodes character references, and it throws EConvertError for a
 * numeric reference that names no valid character. HtmlToTextKeeps tells from the text alone
 * whether that conversion would leave it unchanged.
 */
#include <gtest/gtest.h>

#include <string>

#include "convert/HtmlConvert.h"

namespace marovel {
namespace {

struct HtmlCase {
  const char* input;
  const char* result;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// HtmlCase. Failing cases are then named by their input.
void PrintTo(const HtmlCase& c, std::ostream* os) {
  *os << '"' << c.input << '"';
}

class HtmlToTextTable : public testing::TestWithParam<HtmlCase> {};

TEST_P(HtmlToTextTable, Converts) {
  EXPECT_EQ(HtmlToText(GetParam().input), GetParam().result);
}

// In "a < b > c" everything between the brackets goes, and the two blanks left over become one: "a
// c". Blanks from &nbsp; come later and stay doubled. "&amp;#65;" turns into "&#65;" and then "A",
// but "&amp;amp;#65;" stops at "&amp;#65;", since a decoded ampersand does not start another named
// entity.
INSTANTIATE_TEST_SUITE_P(
    Cases, HtmlToTextTable,
    testing::Values(
        HtmlCase{"", ""}, HtmlCase{"Line one\r\nLine two", "Line one Line two"},
        HtmlCase{"one\rtwo", "one\rtwo"}, HtmlCase{"a\n\nb", "a b"}, HtmlCase{"a<br>b", "ab"},
        HtmlCase{"x < y", "x < y"}, HtmlCase{"a < b > c", "a c"}, HtmlCase{"x < y <b>z", "x < y z"},
        HtmlCase{"< a < b < c >d", "< a d"}, HtmlCase{"<<b>>x", "x"},
        HtmlCase{"Caf&eacute; &amp; bar", "Caf\u00e9 & bar"}, HtmlCase{"&nbsp;&nbsp;x", "  x"},
        HtmlCase{"&bull; item", "* item"}, HtmlCase{"&minus;5", "-5"}, HtmlCase{"&lt;b&gt;", "<b>"},
        HtmlCase{"&copy;&euro;&circ;&tilde;&trade;&yuml;&Yuml;",
                 "\u00a9\u20ac\u02c6\u02dc\u2122\u00ff\u0178"},
        HtmlCase{"&AMP; &apos; &alpha; &rarr;", "&AMP; &apos; &alpha; &rarr;"},
        HtmlCase{"&#65;&#x42;&#x43;", "ABC"}, HtmlCase{"&#x1F600;", "\U0001F600"},
        HtmlCase{"&#1114111;", "\U0010FFFF"}, HtmlCase{"&#9;&#10;&#13;", "\t\n\r"},
        HtmlCase{"AT&T, 5 &euro, &nosuch;", "AT&T, 5 &euro, &nosuch;"},
        HtmlCase{"Price &#36", "Price &#36"}, HtmlCase{"&amp;#65;", "A"},
        HtmlCase{"&amp;amp;#65;", "&amp;#65;"}, HtmlCase{"&amp;#38;#38;#65;", "A"},
        HtmlCase{"&&#35;65;", "A"}, HtmlCase{"&#38;&#35;65;", "A"},
        HtmlCase{"&#12345678;", "&#12345678;"}, HtmlCase{"&#1234567&#59;", "&#1234567;"},
        HtmlCase{"a\t\tb \tc", "a b  c"}, HtmlCase{"a   b", "a b"},
        HtmlCase{"&#\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9;",
                 "&#\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9;"}));

// Descriptions that went through the conversion once are mostly kept by
// it; texts it would change never are.
TEST(HtmlToTextKeeps, AnswersWithoutConverting) {
  for (const char* kept : {"", "Summit \u2013 2059 m Open 8\u201318 h & water more \u00a9",
                           "AT&T, 5 &euro, &nosuch;", "one\rtwo", "Price & #36"})
    EXPECT_TRUE(HtmlToTextKeeps(kept)) << kept;
  // One character that the conversion would touch is enough for false, be it a line break, a tab,
  // a doubled blank, a tag or a known entity.
  for (const char* changed : {"a\nb", "a<br>b", "a  b", "a\tb", "&amp;", "&#65;", "x &nbsp;"})
    EXPECT_FALSE(HtmlToTextKeeps(changed)) << changed;
}

class HtmlToTextFailure : public testing::TestWithParam<const char*> {};

TEST_P(HtmlToTextFailure, NamesTheReference) {
  try {
    // The words around the reference must not turn up in the message, which names the reference
    // alone.
    HtmlToText(std::string("ok ") + GetParam() + " more");
    // FAIL records the failure and returns; it does not throw an EConvertError, so the handler
    // below cannot hide it.
    FAIL() << "no error for " << GetParam();
  } catch (const EConvertError& e) {
    EXPECT_EQ(std::string(e.what()), std::string(GetParam()) + " is not a valid XmlCharRef value.");
  }
}

// The marker for hexadecimal is a small x only, so "&#X41;" fails. The others have no digits, a
// wrong digit, or a number that is a control character, a surrogate, FFFE, FFFF or above 10FFFF.
INSTANTIATE_TEST_SUITE_P(Cases, HtmlToTextFailure,
                         testing::Values("&#0;", "&#xD800;", "&#X41;", "&#;", "&#x;", "&#1a;",
                                         "&#xG1;", "&#8;", "&#xFFFE;", "&#xFFFF;", "&#x110000;",
                                         "&#\u00e9;"));

}  // namespace
}  // namespace marovel
