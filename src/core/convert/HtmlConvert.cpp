#include "convert/HtmlConvert.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "common/Utf8.h"

namespace marovel {

namespace {

// The named entities that are understood, each with the numeric reference that
// replaces it. Three of them give plain ASCII: the no-break space, the bullet
// and the minus sign.
struct TEntity {
  const char* Name;
  const char* Reference;
};

const TEntity kEntities[] = {
    // Latin-1 set
    {"&nbsp;", "&#32;"},
    {"&iexcl;", "&#161;"},
    {"&cent;", "&#162;"},
    {"&pound;", "&#163;"},
    {"&curren;", "&#164;"},
    {"&yen;", "&#165;"},
    {"&brvbar;", "&#166;"},
    {"&sect;", "&#167;"},
    {"&uml;", "&#168;"},
    {"&copy;", "&#169;"},
    {"&ordf;", "&#170;"},
    {"&laquo;", "&#171;"},
    {"&not;", "&#172;"},
    {"&shy;", "&#173;"},
    {"&reg;", "&#174;"},
    {"&macr;", "&#175;"},
    {"&deg;", "&#176;"},
    {"&plusmn;", "&#177;"},
    {"&sup2;", "&#178;"},
    {"&sup3;", "&#179;"},
    {"&acute;", "&#180;"},
    {"&micro;", "&#181;"},
    {"&para;", "&#182;"},
    {"&middot;", "&#183;"},
    {"&cedil;", "&#184;"},
    {"&sup1;", "&#185;"},
    {"&ordm;", "&#186;"},
    {"&raquo;", "&#187;"},
    {"&frac14;", "&#188;"},
    {"&frac12;", "&#189;"},
    {"&frac34;", "&#190;"},
    {"&iquest;", "&#191;"},
    {"&Agrave;", "&#192;"},
    {"&Aacute;", "&#193;"},
    {"&Acirc;", "&#194;"},
    {"&Atilde;", "&#195;"},
    {"&Auml;", "&#196;"},
    {"&Aring;", "&#197;"},
    {"&AElig;", "&#198;"},
    {"&Ccedil;", "&#199;"},
    {"&Egrave;", "&#200;"},
    {"&Eacute;", "&#201;"},
    {"&Ecirc;", "&#202;"},
    {"&Euml;", "&#203;"},
    {"&Igrave;", "&#204;"},
    {"&Iacute;", "&#205;"},
    {"&Icirc;", "&#206;"},
    {"&Iuml;", "&#207;"},
    {"&ETH;", "&#208;"},
    {"&Ntilde;", "&#209;"},
    {"&Ograve;", "&#210;"},
    {"&Oacute;", "&#211;"},
    {"&Ocirc;", "&#212;"},
    {"&Otilde;", "&#213;"},
    {"&Ouml;", "&#214;"},
    {"&times;", "&#215;"},
    {"&Oslash;", "&#216;"},
    {"&Ugrave;", "&#217;"},
    {"&Uacute;", "&#218;"},
    {"&Ucirc;", "&#219;"},
    {"&Uuml;", "&#220;"},
    {"&Yacute;", "&#221;"},
    {"&THORN;", "&#222;"},
    {"&szlig;", "&#223;"},
    {"&agrave;", "&#224;"},
    {"&aacute;", "&#225;"},
    {"&acirc;", "&#226;"},
    {"&atilde;", "&#227;"},
    {"&auml;", "&#228;"},
    {"&aring;", "&#229;"},
    {"&aelig;", "&#230;"},
    {"&ccedil;", "&#231;"},
    {"&egrave;", "&#232;"},
    {"&eacute;", "&#233;"},
    {"&ecirc;", "&#234;"},
    {"&euml;", "&#235;"},
    {"&igrave;", "&#236;"},
    {"&iacute;", "&#237;"},
    {"&icirc;", "&#238;"},
    {"&iuml;", "&#239;"},
    {"&eth;", "&#240;"},
    {"&ntilde;", "&#241;"},
    {"&ograve;", "&#242;"},
    {"&oacute;", "&#243;"},
    {"&ocirc;", "&#244;"},
    {"&otilde;", "&#245;"},
    {"&ouml;", "&#246;"},
    {"&divide;", "&#247;"},
    {"&oslash;", "&#248;"},
    {"&ugrave;", "&#249;"},
    {"&uacute;", "&#250;"},
    {"&ucirc;", "&#251;"},
    {"&uuml;", "&#252;"},
    {"&yacute;", "&#253;"},
    {"&thorn;", "&#254;"},
    {"&yuml;", "&#255;"},
    // Special set
    {"&quot;", "&#34;"},
    {"&amp;", "&#38;"},
    {"&lt;", "&#60;"},
    {"&gt;", "&#62;"},
    {"&OElig;", "&#338;"},
    {"&oelig;", "&#339;"},
    {"&Scaron;", "&#352;"},
    {"&scaron;", "&#353;"},
    {"&Yuml;", "&#376;"},
    {"&circ;", "&#710;"},
    {"&tilde;", "&#732;"},
    {"&ensp;", "&#8194;"},
    {"&emsp;", "&#8195;"},
    {"&thinsp;", "&#8201;"},
    {"&zwnj;", "&#8204;"},
    {"&zwj;", "&#8205;"},
    {"&lrm;", "&#8206;"},
    {"&rlm;", "&#8207;"},
    {"&ndash;", "&#8211;"},
    {"&mdash;", "&#8212;"},
    {"&lsquo;", "&#8216;"},
    {"&rsquo;", "&#8217;"},
    {"&sbquo;", "&#8218;"},
    {"&ldquo;", "&#8220;"},
    {"&rdquo;", "&#8221;"},
    {"&bdquo;", "&#8222;"},
    {"&dagger;", "&#8224;"},
    {"&Dagger;", "&#8225;"},
    {"&permil;", "&#8240;"},
    {"&lsaquo;", "&#8249;"},
    {"&rsaquo;", "&#8250;"},
    {"&euro;", "&#8364;"},
    // Symbols
    {"&bull;", "&#42;"},
    {"&hellip;", "&#8230;"},
    {"&minus;", "&#45;"},
    {"&trade;", "&#8482;"},
};

static_assert(sizeof kEntities / sizeof kEntities[0] == 132);

const std::unordered_map<std::string_view, std::string_view>& EntityTable() {
  static const auto* table = [] {
    auto* map = new std::unordered_map<std::string_view, std::string_view>();
    for (const TEntity& e : kEntities) map->emplace(e.Name, e.Reference);
    return map;
  }();
  return *table;
}

// The longest entity or reference text that is looked at, ";" included.
constexpr size_t kMaxReference = 10;

// CR LF and lone LF become one blank; a lone CR stays. In place: the text
// never grows.
void JoinLines(std::string& text) {
  const size_t n = text.size();
  size_t w = 0;
  for (size_t r = 0; r < n; ++r) {
    const char c = text[r];
    if (c == '\r' && r + 1 < n && text[r + 1] == '\n') {
      text[w++] = ' ';
      ++r;
    } else {
      text[w++] = c == '\n' ? ' ' : c;
    }
  }
  text.resize(w);
}

// Removes tags. Whenever a "<" has a ">" after it, the text from the "<"
// through the ">" goes, unless another "<" comes between them: then only the
// text from that inner "<" through the ">" goes and the outer "<" looks for
// its ">" again. A "<" with no ">" after it stays, with all that follows.
// Done in one pass and in place (what is kept never runs ahead of what is
// read): `outer` and `inner` are positions in the output.
void RemoveTags(std::string& text) {
  constexpr size_t kNone = std::string::npos;
  const size_t n = text.size();
  size_t w = 0;
  size_t outer = kNone, inner = kNone;
  for (size_t r = 0; r < n; ++r) {
    const char c = text[r];
    if (outer == kNone) {
      if (c == '<') outer = w;
      text[w++] = c;
    } else if (inner == kNone) {
      if (c == '>') {
        w = outer;
        outer = kNone;
      } else {
        if (c == '<') inner = w;
        text[w++] = c;
      }
    } else if (c == '>') {
      w = inner;
      inner = kNone;
    } else {
      text[w++] = c;
    }
  }
  text.resize(w);
}

// Runs of blanks become one blank; then runs of tabs become one blank each.
// In place.
void ReduceBlanks(std::string& text) {
  size_t w = 0;
  for (size_t r = 0; r < text.size(); ++r) {
    const char c = text[r];
    if (c != ' ' || w == 0 || text[w - 1] != ' ') text[w++] = c;
  }
  text.resize(w);
  if (text.find('\t') == std::string::npos) return;
  w = 0;
  for (size_t r = 0; r < text.size(); ++r) {
    if (text[r] == '\t') {
      while (r + 1 < text.size() && text[r + 1] == '\t') ++r;
      text[w++] = ' ';
    } else {
      text[w++] = text[r];
    }
  }
  text.resize(w);
}

// The entity of the table that stands at text[amp] (an "&"), or null.
const std::string_view* NamedEntityAt(std::string_view text, size_t amp) {
  // Names are ASCII: a text of at most ten bytes is all that can match.
  const size_t limit = std::min(text.size(), amp + kMaxReference);
  const void* semi = std::memchr(text.data() + amp, ';', limit - amp);
  if (!semi || amp + 1 >= text.size() || text[amp + 1] == '#') return nullptr;
  const size_t end = static_cast<const char*>(semi) - text.data() + 1;
  const auto& table = EntityTable();
  const auto hit = table.find(text.substr(amp, end - amp));
  return hit != table.end() ? &hit->second : nullptr;
}

// Each "&name;" of the table becomes its numeric reference.
std::string ReplaceNamedEntities(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t amp = text.find('&', pos);
    if (amp == std::string::npos) break;
    out.append(text, pos, amp - pos);
    pos = amp + 1;
    if (const std::string_view* reference = NamedEntityAt(text, amp)) {
      out += *reference;
      pos = text.find(';', amp) + 1;
      continue;
    }
    out += '&';
  }
  if (pos < text.size()) out.append(text, pos, std::string::npos);
  return out;
}

// Whether any "&name;" of the table is in the text.
bool HasNamedEntity(std::string_view text) {
  for (size_t amp = text.find('&'); amp != std::string_view::npos; amp = text.find('&', amp + 1))
    if (NamedEntityAt(text, amp)) return true;
  return false;
}

// Number of UTF-16 code units that a UTF-8 byte adds.
int Utf16Units(unsigned char byte) {
  if ((byte & 0xC0) == 0x80) return 0;  // continuation
  return byte >= 0xF0 ? 2 : 1;
}

bool IsXmlChar(unsigned cp) {
  if (cp >= 0x10000) return cp <= 0x10FFFF;
  if (cp == 0x9 || cp == 0xA || cp == 0xD) return true;
  return cp >= 0x20 && cp <= 0xFFFD && !(cp >= 0xD800 && cp <= 0xDFFF);
}

// Decodes "&#digits;" or "&#xhex;" (the whole taken text) to a code point.
unsigned DecodeReference(std::string_view ref) {
  auto fail = [&]() -> unsigned {
    throw EConvertError(std::string(ref) + " is not a valid XmlCharRef value.");
  };
  std::string_view digits = ref.substr(2, ref.size() - 3);
  const bool hex = !digits.empty() && digits[0] == 'x';
  if (hex) digits.remove_prefix(1);
  if (digits.empty()) return fail();
  unsigned cp = 0;
  for (const char c : digits) {
    unsigned d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (hex && c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      return fail();
    cp = cp * (hex ? 16 : 10) + d;  // at most seven digits: no overflow
  }
  if (!IsXmlChar(cp)) return fail();
  return cp;
}

// Decodes the numeric references. A decoded "&" or "#" may form a new "&#"
// with the text around it, which is then decoded in turn; an "&#" that is
// left in place (no ";" within ten characters) is never looked at again.
std::string DecodeNumericReferences(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  const size_t n = text.size();
  size_t pos = 0;
  while (pos < n) {
    const size_t amp = text.find("&#", pos);
    if (amp == std::string::npos) break;
    out.append(text, pos, amp - pos);
    pos = amp + 2;
    // An "&#" stands at the end of `out` (not yet written) and the text of the
    // reference goes on at text[pos].
    for (;;) {
      int units = 2;
      size_t end = pos;
      bool found = false;
      while (end < n) {
        if (text[end] == ';') {
          found = units + 1 <= static_cast<int>(kMaxReference);
          break;
        }
        units += Utf16Units(static_cast<unsigned char>(text[end]));
        if (units >= static_cast<int>(kMaxReference)) break;
        ++end;
      }
      if (!found) {
        out += "&#";
        break;
      }
      const std::string ref = "&#" + text.substr(pos, end + 1 - pos);
      const unsigned cp = DecodeReference(ref);
      pos = end + 1;
      if (cp == '&' && pos < n && text[pos] == '#') {
        ++pos;
        continue;  // "&" + "#..." is a new reference
      }
      if (cp == '#' && !out.empty() && out.back() == '&') {
        out.pop_back();
        continue;  // "&" before it + "#" is a new reference
      }
      AppendUtf8(out, cp);
      break;
    }
  }
  if (pos < n) out.append(text, pos, std::string::npos);
  return out;
}

}  // namespace

std::string HtmlToText(const std::string& html) {
  std::string text = html;
  // Each step runs only where it can change something.
  if (text.find('\n') != std::string::npos) JoinLines(text);
  if (text.find('<') != std::string::npos) RemoveTags(text);
  if (text.find("  ") != std::string::npos || text.find('\t') != std::string::npos)
    ReduceBlanks(text);
  if (HasNamedEntity(text)) text = ReplaceNamedEntities(text);
  if (text.find("&#") != std::string::npos) text = DecodeNumericReferences(text);
  return text;
}

bool HtmlToTextKeeps(std::string_view html) {
  for (const char c : html)
    if (c == '\n' || c == '<' || c == '\t') return false;
  return html.find("  ") == std::string_view::npos && html.find("&#") == std::string_view::npos &&
         !HasNamedEntity(html);
}

}  // namespace marovel
