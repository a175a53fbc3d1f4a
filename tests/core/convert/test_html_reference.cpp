// HtmlToText against a plain, step-by-step version of the conversion that
// works on UTF-16 text with search, erase and restart, as the rules read.
// The fast version must give the same text (or the same error) everywhere.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>

#include "common/Utf8.h"
#include "convert/HtmlConvert.h"

namespace marovel {
namespace {

// Takes valid UTF-8 only: the lead byte alone decides how many bytes follow, and nothing checks
// that they are there. UTF-16 matters because the length limit of a reference counts its units:
// "&#" with seven accented letters and ";" is 10 units but 17 bytes.
std::u16string ToUtf16(const std::string& s) {
  std::u16string out;
  for (size_t i = 0; i < s.size();) {
    // The unsigned type is needed because char may be signed, and bytes from 0x80 up would then
    // compare as negative numbers.
    const unsigned char b = s[i];
    unsigned cp;
    int extra;
    if (b < 0x80)
      cp = b, extra = 0;
    else if (b < 0xE0)
      cp = b & 0x1F, extra = 1;
    else if (b < 0xF0)
      cp = b & 0x0F, extra = 2;
    else
      cp = b & 0x07, extra = 3;
    ++i;
    for (int k = 0; k < extra; ++k, ++i) cp = (cp << 6) | (s[i] & 0x3F);
    if (cp >= 0x10000) {
      // U+1F600 less 0x10000 is 0xF600; shifted by 10 bits that is 0x3D, so the first unit is
      // D83D. The remainder by 0x400 is 0x200, which makes the second DE00.
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp % 0x400));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

// A high surrogate is taken to be followed by its low half. That holds because the edits made on
// the text cut at ASCII characters and so do not split a pair.
std::string ToUtf8(const std::u16string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned cp = s[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size())
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[++i] - 0xDC00);
    AppendUtf8(out, cp);
  }
  return out;
}

// The search goes on behind the inserted text, so one pass does not look at its own output. Three
// blanks become two in a pass, which is why the callers repeat it until no pair is left.
void ReplaceAll(std::u16string& s, const std::u16string& from, const std::u16string& to) {
  for (size_t i = s.find(from); i != std::u16string::npos; i = s.find(from, i + to.size()))
    s.replace(i, from.size(), to);
}

// The entities the generated inputs use.
const std::map<std::u16string, std::u16string> kSomeEntities = {
    {u"&amp;", u"&#38;"},    {u"&lt;", u"&#60;"},     {u"&gt;", u"&#62;"},
    {u"&nbsp;", u"&#32;"},   {u"&bull;", u"&#42;"},   {u"&minus;", u"&#45;"},
    {u"&euro;", u"&#8364;"}, {u"&eacute;", u"&#233;"}};

// Expects a whole reference from "&#" to ";". The result is one UTF-16 unit, or two for a
// character above FFFF.
std::u16string DecodeOne(const std::u16string& ref) {
  auto fail = [&]() -> std::u16string {
    throw EConvertError(ToUtf8(ref) + " is not a valid XmlCharRef value.");
  };
  const bool hex = ref.size() > 3 && ref[2] == u'x';
  // Cuts off "&#" or "&#x" in front and ";" behind: "&#x41;" has 6 units, so 2 are taken from
  // position 3, giving "41". For "&#x;" nothing is left, which is an error.
  const std::u16string digits = ref.substr(hex ? 3 : 2, ref.size() - (hex ? 4 : 3));
  if (digits.empty()) return fail();
  // No overflow is possible, because the caller passes at most 10 units, which leaves 7 digits.
  unsigned long cp = 0;
  for (char16_t c : digits) {
    if (c >= u'0' && c <= u'9')
      cp = cp * (hex ? 16 : 10) + (c - u'0');
    else if (hex && c >= u'a' && c <= u'f')
      cp = cp * 16 + (c - u'a' + 10);
    else if (hex && c >= u'A' && c <= u'F')
      cp = cp * 16 + (c - u'A' + 10);
    else
      return fail();
  }
  if (cp > 0x10FFFF) return fail();
  if (cp >= 0x10000)
    return {static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)),
            static_cast<char16_t>(0xDC00 + (cp % 0x400))};
  // Allowed below 0x10000 are tab, line feed, carriage return and 0x20 to 0xFFFD without the
  // surrogates, so FFFE and FFFF fail as well.
  if (!(cp == 9 || cp == 10 || cp == 13 || (cp >= 0x20 && cp <= 0xFFFD)) ||
      (cp >= 0xD800 && cp <= 0xDFFF))
    return fail();
  return {static_cast<char16_t>(cp)};
}

// The order of the steps decides the result. Named entities become numeric references that only
// the last step decodes, so "&lt;b&gt;" gives "<b>" after tags have been removed, and blanks from
// entities are not joined.
std::string ReferenceHtmlToText(const std::string& html) {
  std::u16string s = ToUtf16(html);
  // 1. Line breaks.
  ReplaceAll(s, u"\r\n", u" ");
  // Has to follow the replacement of CR LF pairs; otherwise each pair would leave its carriage
  // return behind.
  ReplaceAll(s, u"\n", u" ");
  // 2. Tags.
  size_t from = 0;
  for (;;) {
    const size_t open = s.find(u'<', from);
    if (open == std::u16string::npos) break;
    const size_t close = s.find(u'>', open + 1);
    if (close == std::u16string::npos) break;
    const size_t inner = s.find(u'<', open + 1);
    // With another "<" before the ">", the text from that second one on is erased and the first
    // stays open for a later ">". In "< a < b < c >d" this removes "< b < c >" and leaves "< a d".
    // If there is no second one, npos is larger than close and the other branch runs.
    if (inner < close) {
      s.erase(inner, close - inner + 1);
      from = open;
    } else {
      s.erase(open, close - open + 1);
      // The rest of the text has moved up to this position, so the search must start on it and not
      // behind it.
      from = open;
    }
  }
  // 3. and 4. Blanks and tabs.
  while (s.find(u"  ") != std::u16string::npos) ReplaceAll(s, u"  ", u" ");
  while (s.find(u"\t\t") != std::u16string::npos) ReplaceAll(s, u"\t\t", u"\t");
  // Tabs turn into blanks only after blanks were joined, so a blank next to a tab gives two: "b
  // \tc" becomes "b  c".
  ReplaceAll(s, u"\t", u" ");
  // 5. Named entities.
  for (size_t amp = s.find(u'&'); amp != std::u16string::npos; amp = s.find(u'&', amp + 1)) {
    // The limit of 10 units counts both "&" and ";". Because the search moves on from amp + 1, the
    // "&" of an inserted "&#38;" is not looked at again.
    const size_t semi = s.find(u';', amp);
    if (semi == std::u16string::npos || amp + 1 >= s.size() || s[amp + 1] == u'#' ||
        semi - amp + 1 > 10)
      continue;
    const auto hit = kSomeEntities.find(s.substr(amp, semi - amp + 1));
    if (hit != kSomeEntities.end()) s.replace(amp, semi - amp + 1, hit->second);
  }
  // 6. Numeric references, from the beginning each time.
  std::set<size_t> leftInPlace;
  // Starting over lets a decoded "&" form a new reference with what follows: "&#38;#65;" becomes
  // "&#65;" and then "A".
  for (;;) {
    size_t at = s.find(u"&#");
    while (at != std::u16string::npos && leftInPlace.count(at)) at = s.find(u"&#", at + 1);
    if (at == std::u16string::npos) break;
    const size_t semi = s.find(u';', at);
    if (semi == std::u16string::npos || semi - at + 1 > 10) {
      // Remembers the position for good, even if the text there becomes short enough later. In
      // "&#1234567&#59;" the first reference is too long; decoding the second makes it
      // "&#1234567;", which still stays. The positions remain right because later replacements
      // happen behind them.
      leftInPlace.insert(at);
      continue;
    }
    s.replace(at, semi - at + 1, DecodeOne(s.substr(at, semi - at + 1)));
  }
  return ToUtf8(s);
}

// Puts text and error into one string, so that both can be compared in one step. The prefixes keep
// a converted text from passing for an error message with the same words. Other exceptions are not
// caught and fail the test.
std::string Outcome(std::string (*convert)(const std::string&), const std::string& input) {
  try {
    return "ok:" + convert(input);
  } catch (const EConvertError& e) {
    return std::string("error:") + e.what();
  }
}

TEST(HtmlToText, MatchesTheStepByStepConversion) {
  const char* pieces[] = {"a",
                          "b",
                          " ",
                          "  ",
                          "\t",
                          "\t\t",
                          "\r",
                          "\n",
                          "\r\n",
                          "<",
                          ">",
                          "<b>",
                          "</p>",
                          "&",
                          "#",
                          ";",
                          "x",
                          "38;",
                          "65;",
                          "35;",
                          "&#",
                          "&amp;",
                          "&lt;",
                          "&gt;",
                          "&nbsp;",
                          "&bull;",
                          "&minus;",
                          "&euro;",
                          "&eacute;",
                          "&AMP;",
                          "&nosuch;",
                          "&apos;",
                          "&#38;",
                          "&#35;",
                          "&#65;",
                          "&#x41;",
                          "&#x1F600;",
                          "&#1234567",
                          "&#0;",
                          "&#xd7ff;",
                          "\u00e9",
                          "\U0001F600",
                          "12345",
                          "&#0000065;",
                          "&#00000065;",
                          "0",
                          "&#x0",
                          "10FFFF;",
                          "&#\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"};
  // The fixed seed repeats the same inputs on every run with the same standard library; how the
  // distributions map random numbers is left to the library.
  std::mt19937 random(20100528);
  std::uniform_int_distribution<size_t> pick(0, std::size(pieces) - 1), length(0, 14);
  int errors = 0, kept = 0;
  for (int round = 0; round < 30000; ++round) {
    std::string input;
    // Pieces such as "&#", "38;" and "0" are fragments, so references also arise across the seams.
    // A length of 0 gives the empty input.
    for (size_t n = length(random); n > 0; --n) input += pieces[pick(random)];
    const std::string expected = Outcome(ReferenceHtmlToText, input);
    ASSERT_EQ(Outcome(HtmlToText, input), expected) << "input: " << input;
    // Adds 1 for an error and 0 otherwise.
    errors += expected.starts_with("error:");
    // The quick answer never claims a text is kept when the conversion
    // changes it.
    if (HtmlToTextKeeps(input)) {
      // Only a yes is checked; a no for a text that the conversion happens to keep is allowed.
      ASSERT_EQ(expected, "ok:" + input) << "input: " << input;
      ++kept;
    }
  }
  // Both kinds of outcome were exercised.
  EXPECT_GT(errors, 100);
  // Leaves more than 5000 of the 30000 rounds that ended without an error.
  EXPECT_LT(errors, 25000);
  EXPECT_GT(kept, 100);
}

// Every row of the entity table, checked against the code points of HTML 4.01.
TEST(HtmlToText, KnowsTheWholeEntityTable) {
  // The names stand in the order of their code points from 160 on, so the position of a name is
  // its value. Moving or dropping one shifts all that follow.
  const char* latin1 =
      "nbsp iexcl cent pound curren yen brvbar sect uml copy ordf laquo not shy reg macr deg "
      "plusmn sup2 sup3 acute micro para middot cedil sup1 ordm raquo frac14 frac12 frac34 iquest "
      "Agrave Aacute Acirc Atilde Auml Aring AElig Ccedil Egrave Eacute Ecirc Euml Igrave Iacute "
      "Icirc Iuml ETH Ntilde Ograve Oacute Ocirc Otilde Ouml times Oslash Ugrave Uacute Ucirc "
      "Uuml Yacute THORN szlig agrave aacute acirc atilde auml aring aelig ccedil egrave eacute "
      "ecirc euml igrave iacute icirc iuml eth ntilde ograve oacute ocirc otilde ouml divide "
      "oslash ugrave uacute ucirc uuml yacute thorn yuml";
  std::map<std::string, unsigned> expected;
  unsigned cp = 160;
  std::string name;
  for (const char* p = latin1;; ++p) {
    // The closing NUL ends a name just as a blank does, so the last one, yuml, is stored as 255
    // before the loop stops.
    if (*p == ' ' || *p == 0) {
      expected[name] = cp++;
      name.clear();
      if (*p == 0) break;
    } else {
      name += *p;
    }
  }
  ASSERT_EQ(cp, 256u);
  // Replaces the 160 from the list, since the conversion writes an ordinary blank. In the same way
  // bull stands for an asterisk and minus for a hyphen below.
  expected["nbsp"] = 32;
  const std::pair<const char*, unsigned> others[] = {
      {"quot", 34},     {"amp", 38},      {"lt", 60},       {"gt", 62},       {"OElig", 338},
      {"oelig", 339},   {"Scaron", 352},  {"scaron", 353},  {"Yuml", 376},    {"circ", 710},
      {"tilde", 732},   {"ensp", 8194},   {"emsp", 8195},   {"thinsp", 8201}, {"zwnj", 8204},
      {"zwj", 8205},    {"lrm", 8206},    {"rlm", 8207},    {"ndash", 8211},  {"mdash", 8212},
      {"lsquo", 8216},  {"rsquo", 8217},  {"sbquo", 8218},  {"ldquo", 8220},  {"rdquo", 8221},
      {"bdquo", 8222},  {"dagger", 8224}, {"Dagger", 8225}, {"permil", 8240}, {"lsaquo", 8249},
      {"rsaquo", 8250}, {"euro", 8364},   {"bull", 42},     {"hellip", 8230}, {"minus", 45},
      {"trade", 8482}};
  for (const auto& [n, c] : others) expected[n] = c;
  // 96 names from the list and 36 others; a name given twice would make the map smaller.
  ASSERT_EQ(expected.size(), 132u);
  for (const auto& [n, c] : expected) {
    // Going through the numeric form avoids writing the characters out. An entity missing from the
    // table would come back unchanged and differ from the decoded number.
    const std::string numeric = "&#" + std::to_string(c) + ";";
    EXPECT_EQ(HtmlToText("&" + n + ";"), HtmlToText(numeric)) << n;
  }
  // Letter case counts, and nothing beyond the table is known.
  for (const char* unknown : {"&Amp;", "&NBSP;", "&apos;", "&alpha;", "&rarr;", "&hearts;"})
    EXPECT_EQ(HtmlToText(unknown), unknown);
}

}  // namespace
}  // namespace marovel
