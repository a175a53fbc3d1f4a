#include "kml/KmlReader.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <utility>

#include "common/AsciiText.h"
#include "common/ConvertError.h"
#include "common/Prefault.h"
#include "convert/HtmlConvert.h"
#include "convert/TextNumbers.h"

namespace marovel {

namespace {

// ---------------------------------------------------------------------------
// Parsing

struct TParseGuard {
  bool Refused = false;
  int MaxDepth = 0;
  startElementNsSAX2Func BuildElement = nullptr;
  charactersSAXFunc AddText = nullptr;
  charactersSAXFunc AddCdata = nullptr;
  // The longest run of text and CDATA inside one element (an upper bound of
  // the longest text node).
  const xmlNode* RunElement = nullptr;
  size_t Run = 0;
  size_t LongestRun = 0;
};

TParseGuard& GuardOf(void* ctx) {
  return *static_cast<TParseGuard*>(static_cast<xmlParserCtxtPtr>(ctx)->_private);
}

// A document type declaration ends the parse before anything inside it (entity
// declarations in particular) is read.
void RefuseDoctype(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
  GuardOf(ctx).Refused = true;
  xmlStopParser(static_cast<xmlParserCtxtPtr>(ctx));
}

// Builds the element as usual unless it is nested deeper than allowed.
void StartElementBounded(void* ctx, const xmlChar* localname, const xmlChar* prefix,
                         const xmlChar* uri, int nbNamespaces, const xmlChar** namespaces,
                         int nbAttributes, int nbDefaulted, const xmlChar** attributes) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  TParseGuard& guard = GuardOf(ctx);
  // nameNr counts the open ancestors of this element.
  if (ctxt->nameNr + 1 > guard.MaxDepth) {
    guard.Refused = true;
    xmlStopParser(ctxt);
    return;
  }
  guard.BuildElement(ctx, localname, prefix, uri, nbNamespaces, namespaces, nbAttributes,
                     nbDefaulted, attributes);
}

void MeasureRun(void* ctx, int len) {
  TParseGuard& guard = GuardOf(ctx);
  const xmlNode* element = static_cast<xmlParserCtxtPtr>(ctx)->node;
  if (element != guard.RunElement) {
    guard.RunElement = element;
    guard.Run = 0;
  }
  guard.Run += static_cast<size_t>(len);
  guard.LongestRun = std::max(guard.LongestRun, guard.Run);
}

void AddTextMeasured(void* ctx, const xmlChar* ch, int len) {
  MeasureRun(ctx, len);
  GuardOf(ctx).AddText(ctx, ch, len);
}

void AddCdataMeasured(void* ctx, const xmlChar* ch, int len) {
  MeasureRun(ctx, len);
  GuardOf(ctx).AddCdata(ctx, ch, len);
}

void SilentError(void*, xmlErrorPtr) {}
void SilentGenericError(void*, const char*, ...) {}

// Frees a parsed document. A document of many small elements is millions of
// small blocks; glibc would park them in its fast bins and merge them all at
// the next big allocation, long after they left the cache (a quarter of the
// load time of 100,000 placemarks). With the fast bins off while the document
// goes, each block merges as it is freed.
struct TDocFree {
  void operator()(xmlDocPtr doc) const {
#ifdef __GLIBC__
    mallopt(M_MXFAST, 0);
    xmlFreeDoc(doc);
    mallopt(M_MXFAST, 64 * static_cast<int>(sizeof(size_t)) / 4);  // glibc's default
#else
    xmlFreeDoc(doc);
#endif
  }
};
using TDocPtr = std::unique_ptr<xmlDoc, TDocFree>;

// ---------------------------------------------------------------------------
// The markup bounds, checked before parsing
//
// libxml2 does work that grows with the square of two counts: it compares
// every attribute of a start tag with all earlier ones (and builds the
// element's attribute list by walking it to its end for each), and it finds
// the namespace of every element and prefixed attribute by searching the
// declarations in scope from the innermost outwards. A million attributes on
// one element, or thousands of declarations above many elements, keep it busy
// for minutes. Real documents stay far below both limits: a root declares a
// dozen namespaces, and exporters that repeat their declarations on every
// element bind each name close to where it is used.

// Attributes of one start tag, namespace declarations included.
constexpr size_t kMaxAttributesPerTag = 256;
// Declarations in scope that the namespace search of one name may pass over.
constexpr size_t kMaxNamespaceSearch = 256;

bool IsXmlBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The characters that end a name in a tag: blanks, "=", "/", "<" and ">".
constexpr std::array<bool, 256> kNameEnds = [] {
  std::array<bool, 256> table{};
  for (unsigned char c : std::string_view(" \t\n\r=/<>")) table[c] = true;
  return table;
}();

// Whether the markup of text stays within both limits. A lexical scan of
// start tags, end tags, comments, CDATA sections and processing instructions
// (attribute values and those may hold "<" and ">" of their own). Text that
// is certainly not well-formed (an unterminated construct, a "<" inside an
// attribute value, a document type declaration, which the reader refuses
// anyway) is refused here too; anything else is left to the parser.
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

struct TLiftedPoints;
bool LiftTrackPoints(std::string_view text, int maxDepth, const TTimeContext& context,
                     std::string& out, TLiftedPoints& lifted);

// Null when the text is not a well-formed document we accept. longestText
// gets an upper bound of the length of its longest text node. With lifted,
// the points of recorded tracks are lifted out of the text before it is
// parsed (see LiftTrackPoints); lifted gets them, or nothing.
TDocPtr ParseKmlText(const std::string& text, int maxDepth, const TTimeContext& context,
                     size_t& longestText, TLiftedPoints* lifted) {
  longestText = 0;
  if (text.empty() || text.size() > static_cast<size_t>(INT_MAX)) return nullptr;
  // The bounds are checked on what is left after the lifting, which takes
  // only elements within them.
  std::string lighter;
  std::string_view parsed = text;
  if (lifted && LiftTrackPoints(text, maxDepth, context, lighter, *lifted)) parsed = lighter;
  if (!MarkupWithinBounds(parsed)) return nullptr;
  // Some failures (running out of memory among them) are printed through
  // libxml2's generic handler rather than the parser's: the reader's result
  // says everything, so nothing is printed.
  xmlSetGenericErrorFunc(nullptr, SilentGenericError);
  // The parser's copy of the text and the text of a long path are tens of
  // megabytes: its big blocks get the huge-page hint too. The functions are
  // malloc's own underneath, so blocks of any earlier setting free alike.
  xmlGcMemSetup(std::free, MallocBig, MallocBig, ReallocBig, ::strdup);
  xmlParserCtxtPtr ctxt = xmlCreateMemoryParserCtxt(parsed.data(), static_cast<int>(parsed.size()));
  if (!ctxt) return nullptr;
  // Huge: one text node of a million-point path is about 40 MB. Entities stay
  // closed because a document type declaration is refused before its internal
  // subset is read, and without one only the predefined entities exist.
  xmlCtxtUseOptions(ctxt, XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_HUGE |
                              XML_PARSE_IGNORE_ENC | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  TParseGuard guard;
  guard.MaxDepth = maxDepth;
  guard.BuildElement = ctxt->sax->startElementNs;
  guard.AddText = ctxt->sax->characters;
  guard.AddCdata = ctxt->sax->cdataBlock;
  ctxt->_private = &guard;
  ctxt->sax->internalSubset = RefuseDoctype;
  ctxt->sax->externalSubset = nullptr;
  ctxt->sax->resolveEntity = nullptr;
  ctxt->sax->startElementNs = StartElementBounded;
  if (guard.AddText) ctxt->sax->characters = AddTextMeasured;
  if (guard.AddCdata) ctxt->sax->cdataBlock = AddCdataMeasured;
  ctxt->sax->serror = SilentError;
  ctxt->sax->error = nullptr;
  ctxt->sax->warning = nullptr;
  ctxt->sax->fatalError = nullptr;
  ctxt->vctxt.error = nullptr;
  ctxt->vctxt.warning = nullptr;

  xmlParseDocument(ctxt);
  TDocPtr doc(ctxt->myDoc);
  ctxt->myDoc = nullptr;
  bool ok = ctxt->wellFormed && !guard.Refused && ctxt->errNo == XML_ERR_OK;
  longestText = guard.LongestRun;
  xmlFreeParserCtxt(ctxt);
  if (!ok) return nullptr;
  return doc;
}

// ---------------------------------------------------------------------------
// Nodes, with white-space-only text between elements left out

bool IsBlankText(const xmlNode* n) {
  if (n->type != XML_TEXT_NODE) return false;
  for (const xmlChar* p = n->content; p && *p; ++p)
    if (*p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') return false;
  return true;
}

const xmlNode* SkipBlank(const xmlNode* n) {
  while (n && IsBlankText(n)) n = n->next;
  return n;
}

const xmlNode* FirstChild(const xmlNode* n) {
  return SkipBlank(n->children);
}
const xmlNode* NextSibling(const xmlNode* n) {
  return SkipBlank(n->next);
}
bool HasChildNodes(const xmlNode* n) {
  return FirstChild(n) != nullptr;
}

std::string_view View(const xmlChar* s) {
  return s ? std::string_view(reinterpret_cast<const char*>(s)) : std::string_view();
}

// The namespaces of KML (its versions) and of Google's extensions to it.
bool IsKmlNamespace(std::string_view uri) {
  auto startsWith = [uri](std::string_view start) {
    return EqualsIgnoringAsciiCase(uri.substr(0, start.size()), start);
  };
  return startsWith("http://www.opengis.net/kml/") || startsWith("http://earth.google.com/kml/");
}
constexpr std::string_view kGoogleExtensionNamespace = "http://www.google.com/kml/ext/2.2";
bool IsGoogleExtensionNamespace(std::string_view uri) {
  return EqualsIgnoringAsciiCase(uri, kGoogleExtensionNamespace);
}

// The names the walk dispatches on, compared with the lower-cased qualified
// name: a prefixed element never matches, with one exception: recorded
// tracks, which Google Earth writes as gx:Track and gx:MultiTrack, are also
// known with a prefix of KML's namespace or of Google's extensions.
enum class TTag {
  Other,
  Document,
  Folder,
  Placemark,
  GroundOverlay,
  ScreenOverlay,
  Point,
  LineString,
  Polygon,
  Model,
  Track,
  MultiTrack,
};

// Track or MultiTrack for those local names (letter case aside), else Other.
TTag TrackTagOf(std::string_view localName) {
  if (EqualsIgnoringAsciiCase(localName, "track")) return TTag::Track;
  if (EqualsIgnoringAsciiCase(localName, "multitrack")) return TTag::MultiTrack;
  return TTag::Other;
}

TTag TagOf(const xmlNode* n) {
  if (n->type != XML_ELEMENT_NODE) return TTag::Other;
  std::string_view name = View(n->name);
  if (n->ns && n->ns->prefix && *n->ns->prefix) {
    const std::string_view uri = View(n->ns->href);
    if (IsKmlNamespace(uri) || IsGoogleExtensionNamespace(uri)) return TrackTagOf(name);
    return TTag::Other;
  }
  static constexpr std::pair<std::string_view, TTag> kTags[] = {
      {"document", TTag::Document},
      {"folder", TTag::Folder},
      {"placemark", TTag::Placemark},
      {"groundoverlay", TTag::GroundOverlay},
      {"screenoverlay", TTag::ScreenOverlay},
      {"point", TTag::Point},
      {"linestring", TTag::LineString},
      {"polygon", TTag::Polygon},
      {"model", TTag::Model}};
  for (const auto& [lower, tag] : kTags)
    if (EqualsIgnoringAsciiCase(name, lower)) return tag;
  return TrackTagOf(name);
}

std::string_view NamespaceUri(const xmlNode* n) {
  return n->ns ? View(n->ns->href) : "";
}

// Qualified name or local name equal to name, letter case included.
bool HasName(const xmlNode* n, std::string_view name) {
  std::string_view local = View(n->name);
  if (local == name) return true;
  if (!n->ns || !n->ns->prefix) return false;
  std::string_view prefix = View(n->ns->prefix);
  return name.size() == prefix.size() + 1 + local.size() &&
         name.substr(0, prefix.size()) == prefix && name[prefix.size()] == ':' &&
         name.substr(prefix.size() + 1) == local;
}

// Whether c, a child of e, is the element a child lookup of that name finds:
// when e is in a namespace, the child must be in one with the same URI
// (letter case aside).
bool IsChildNamed(const xmlNode* e, const xmlNode* c, std::string_view name) {
  if (c->type != XML_ELEMENT_NODE || !HasName(c, name)) return false;
  std::string_view uri = NamespaceUri(e);
  return uri.empty() || EqualsIgnoringAsciiCase(NamespaceUri(c), uri);
}

// The first direct child element of e named name (see IsChildNamed).
const xmlNode* FindChild(const xmlNode* e, std::string_view name) {
  for (const xmlNode* c = FirstChild(e); c; c = NextSibling(c))
    if (IsChildNamed(e, c, name)) return c;
  return nullptr;
}

// The first direct child element of e with that tag.
const xmlNode* FindTagChild(const xmlNode* e, TTag tag) {
  for (const xmlNode* c = FirstChild(e); c; c = NextSibling(c))
    if (TagOf(c) == tag) return c;
  return nullptr;
}

// Appends the qualified name of an element or attribute.
void AppendQualifiedName(const xmlNs* ns, const xmlChar* name, std::string& out) {
  if (ns && ns->prefix && *ns->prefix) {
    out += View(ns->prefix);
    out += ':';
  }
  out += View(name);
}

// Appends text with the characters that markup gives a meaning escaped, as
// they stood in the file.
void AppendEscaped(std::string_view text, std::string& out) {
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
}

// The start tag of element e with its attributes; "/>" ends it when e has no
// content.
void AppendStartTag(const xmlNode* e, std::string& out) {
  out += '<';
  AppendQualifiedName(e->ns, e->name, out);
  for (const xmlAttr* a = e->properties; a; a = a->next) {
    out += ' ';
    AppendQualifiedName(a->ns, a->name, out);
    out += "=\"";
    for (const xmlNode* v = a->children; v; v = v->next)
      if (v->type == XML_TEXT_NODE) AppendEscaped(View(v->content), out);
    out += '"';
  }
  out += e->children ? ">" : "/>";
}

void AppendEndTag(const xmlNode* e, std::string& out) {
  out += "</";
  AppendQualifiedName(e->ns, e->name, out);
  out += '>';
}

// Appends the content of element top: its text and CDATA as they are,
// comments and processing instructions left out, and its elements by their
// own content or, with markup, as the markup they are.
void AppendContent(const xmlNode* top, bool markup, std::string& out) {
  const xmlNode* n = top->children;
  while (n) {
    if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
      out += View(n->content);
    } else if (n->type == XML_ELEMENT_NODE) {
      if (markup) AppendStartTag(n, out);
      if (n->children) {
        n = n->children;
        continue;
      }
    }
    while (!n->next) {
      n = n->parent;
      if (n == top) return;
      if (markup) AppendEndTag(n, out);
    }
    n = n->next;
  }
}

// The trimmed text of the element child (none: empty). A single text or
// CDATA node is read where it stands (the view is valid while the document
// lives); the text of several nodes is put together in scratch (see
// AppendContent), where the view points then.
std::string_view TextOf(const xmlNode* child, std::string& scratch, bool markup = false) {
  if (!child) return {};
  const xmlNode* text = FirstChild(child);
  if (!text) return {};
  if (!NextSibling(text) && (text->type == XML_TEXT_NODE || text->type == XML_CDATA_SECTION_NODE))
    return TrimControl(View(text->content));
  scratch.clear();
  AppendContent(child, markup, scratch);
  return TrimControl(scratch);
}

// The trimmed text of the child element name of e.
std::string_view ChildTextView(std::string_view name, const xmlNode* e, std::string& scratch) {
  return TextOf(FindChild(e, name), scratch);
}

std::string ChildText(std::string_view name, const xmlNode* e) {
  std::string scratch;
  return std::string(ChildTextView(name, e, scratch));
}

// The children the fields of an item come from: for each name, the child
// FindChild finds, all in one pass over the children.
struct TFieldChildren {
  const xmlNode* Name = nullptr;
  const xmlNode* TimeStamp = nullptr;
  const xmlNode* TimeSpan = nullptr;
  const xmlNode* Description = nullptr;
  const xmlNode* Snippet = nullptr;
  const xmlNode* Open = nullptr;
  const xmlNode* Visibility = nullptr;
  const xmlNode* StyleUrl = nullptr;
};

TFieldChildren FindFieldChildren(const xmlNode* e) {
  TFieldChildren found;
  // None of these names holds a ":", so a child matches by its local name.
  const std::pair<std::string_view, const xmlNode**> slots[] = {
      {"name", &found.Name},
      {"TimeStamp", &found.TimeStamp},
      {"TimeSpan", &found.TimeSpan},
      {"description", &found.Description},
      {"Snippet", &found.Snippet},
      {"open", &found.Open},
      {"visibility", &found.Visibility},
      {"styleUrl", &found.StyleUrl},
  };
  const std::string_view uri = NamespaceUri(e);
  for (const xmlNode* c = FirstChild(e); c; c = NextSibling(c)) {
    if (c->type != XML_ELEMENT_NODE) continue;
    const std::string_view local = View(c->name);
    for (const auto& [name, slot] : slots) {
      if (local != name) continue;
      if (!*slot && (uri.empty() || EqualsIgnoringAsciiCase(NamespaceUri(c), uri))) *slot = c;
      break;
    }
  }
  return found;
}

// Whether any of the eight bytes of word is below 0x21 (blank, TAB, CR and
// LF are). Never false when one is; now and then true when none is.
constexpr bool MayHoldBlank(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHigh = 0x8080808080808080ull;
  return ((word - 0x21 * kOnes) & ~word & kHigh) != 0;
}

// The coordinates clean-up in one pass from text to out, which may be
// text.data() itself (the output never overtakes the input). Two stages run
// together: the first turns CR, LF and TAB into blanks, folds runs of blanks
// into one and drops blanks beside a comma; the second drops everything after
// a blank up to the next "-" or digit. A blank of the first stage is held back
// until the next character shows whether a comma takes its place. Returns the
// length written.
size_t CleanCoordinatesInto(std::string_view text, char* out) {
  size_t w = 0;
  char last = 0;             // last character of the first stage (0: none yet)
  bool heldBlank = false;    // first stage: a blank not passed on yet
  bool afterBlank = false;   // second stage: dropping up to a "-" or digit
  auto pass = [&](char c) {  // the second stage
    if (afterBlank) {
      if (c != '-' && (c < '0' || c > '9')) return;
      afterBlank = false;
    }
    out[w++] = c;
    if (c == ' ') afterBlank = true;
  };
  const size_t n = text.size();
  for (size_t r = 0; r < n;) {
    if (!heldBlank && !afterBlank) {
      // Between blanks both stages pass every other character on as it is
      // (commas included): copy such runs without the stages, eight bytes at
      // a time while none of them can be a blank.
      while (r + 8 <= n) {
        uint64_t word;
        std::memcpy(&word, text.data() + r, 8);
        if (MayHoldBlank(word)) break;
        std::memcpy(out + w, &word, 8);
        r += 8;
        w += 8;
        last = text[r - 1];
      }
      for (; r < n; ++r) {
        const char c = text[r];
        if (c == ' ' || c == '\r' || c == '\n' || c == '\t') break;
        out[w++] = c;
        last = c;
      }
      if (r == n) break;
    }
    char c = text[r++];
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
    if (c == ' ') {
      if (last == ' ' || last == ',') continue;
      heldBlank = true;
    } else if (c == ',' && heldBlank) {
      heldBlank = false;  // the comma takes the blank's place
      pass(c);
    } else {
      if (heldBlank) {
        heldBlank = false;
        pass(' ');
      }
      pass(c);
    }
    last = c;
  }
  if (heldBlank) pass(' ');
  return w;
}

// 0-9 + - . and e: the characters of a number in a coordinates text.
bool IsNumberChar(char c) {
  return CoordinateCharClass(c) != CoordNotNumber;
}

void SplitCoordinateInto(std::string_view text, TCoord& out, std::string& scratch) {
  scratch.clear();
  for (char c : text)
    if (c != ' ') scratch.push_back(c);
  std::string_view t = scratch;
  size_t comma = t.find(',');
  if (comma == std::string_view::npos) {
    out.Lat.clear();
    out.Lon.clear();
    out.Alt.clear();
    return;
  }
  out.Lon.assign(t.substr(0, comma));
  t.remove_prefix(comma + 1);
  comma = t.find(',');
  if (comma == std::string_view::npos) {
    out.Lat.assign(t);
    out.Alt.assign(1, '0');
    return;
  }
  out.Lat.assign(t.substr(0, comma));
  out.Alt.clear();
  for (char c : t.substr(comma + 1))
    if (c != ',') out.Alt.push_back(c);
}

// The date of the last "when" of a track that ReadTrackWhen read without
// ParseIso8601: its text and its day count. Tracks hold many times of one
// day in a row.
struct TTrackDay {
  char Date[10] = {};
  double Day = 0;
  bool Set = false;
};

// The time of a "when" text of the form trackers write (see ReadTrackWhen),
// as ParseIso8601 reads it; false for any other text. The date comes from
// last when the text starts with it, and is left there.
bool ReadQuickWhen(std::string_view s, TTrackDay* last, TDateTimeZ& t) {
  if (s.size() < 20) return false;
  // count digits at s[at...] as a number.
  auto digits = [&s](size_t at, size_t count, int& value) {
    if (at + count > s.size()) return false;
    value = 0;
    for (size_t i = at; i < at + count; ++i) {
      if (s[i] < '0' || s[i] > '9') return false;
      value = value * 10 + (s[i] - '0');
    }
    return true;
  };
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
  // The date of the last time is not read again.
  const bool sameDay =
      last && last->Set && std::memcmp(s.data(), last->Date, sizeof last->Date) == 0;
  if (!(sameDay || (digits(0, 4, year) && s[4] == '-' && digits(5, 2, month) && s[7] == '-' &&
                    digits(8, 2, day))) ||
      !(s[10] == 'T' || s[10] == 't') || !digits(11, 2, hour) || s[13] != ':' ||
      !digits(14, 2, minute) || s[16] != ':' || !digits(17, 2, second))
    return false;
  size_t pos = 19;
  if (pos < s.size() && s[pos] == '.') {
    size_t end = pos + 1;
    while (end < s.size() && s[end] >= '0' && s[end] <= '9') ++end;
    if (end - pos - 1 < 1 || end - pos - 1 > 3 || !digits(pos + 1, end - pos - 1, ms)) return false;
    pos = end;
  }
  int zone = 0;
  const std::string_view rest = s.substr(pos);
  int zoneHours = 0, zoneMinutes = 0;
  if (rest == "Z" || rest == "z") {
    zone = 0;
  } else if (rest.size() == 6 && (rest[0] == '+' || rest[0] == '-') &&
             digits(pos + 1, 2, zoneHours) && rest[3] == ':' && digits(pos + 4, 2, zoneMinutes)) {
    zone = zoneHours * 60 + zoneMinutes;
    if (rest[0] == '-') zone = -zone;
  } else {
    return false;
  }
  if (!(sameDay || IsValidDate(year, month, day)) || hour >= 24 || minute >= 60 || second >= 60)
    return false;
  double date = 0;
  if (sameDay) {
    date = last->Day;
  } else {
    date = EncodeDate(year, month, day);
    if (last) {
      std::memcpy(last->Date, s.data(), sizeof last->Date);
      last->Day = date;
      last->Set = true;
    }
  }
  // EncodeTime and CombineDateTime, as every time of a track goes through here.
  const int64_t msOfDay = ((hour * 60LL + minute) * 60 + second) * 1000 + ms;
  const double time = static_cast<double>(msOfDay) / 86400000;
  t.DateTime = date >= 0 ? date + time : date - time;
  t.TimeZone = static_cast<int16_t>(zone);
  t.Exists = true;
  return true;
}

// ReadTrackWhen, taking the date from last when the text starts with it, and
// leaving its own there.
TDateTimeZ ReadWhen(std::string_view text, const TTimeContext& context, TTrackDay* last) {
  const std::string_view s = TrimControl(text);
  TDateTimeZ t;
  if (ReadQuickWhen(s, last, t)) return t;
  try {
    t = ParseIso8601(std::string(s), context);
    if (t.Exists) return t;
  } catch (const EConvertError&) {
    // a time that cannot be read: none
  }
  return {};
}

// Writes the position of a track's coord text as "lon,lat,alt " at out (see
// SplitTrackCoordinate), a point that TPathPoints reads in place, and
// answers where it ends: at most text.size() + 3 bytes.
char* WriteTrackCoordinate(std::string_view text, char* out) {
  // The common form first, written as it is read: three number runs with one
  // blank between them.
  char* w = out;
  size_t blanks = 0;
  bool afterBlank = true;  // at the start, a blank is not taken either
  bool plain = true;
  for (char c : text) {
    if (IsNumberChar(c)) {
      *w++ = c;
      afterBlank = false;
    } else if (c == ' ' && !afterBlank) {
      *w++ = ',';
      ++blanks;
      afterBlank = true;
    } else {
      plain = false;
      break;
    }
  }
  if (plain && blanks == 2 && !afterBlank) {
    *w++ = ' ';
    return w;
  }
  std::string_view values[3];
  size_t count = 0;
  const size_t n = text.size();
  auto separator = [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == ','; };
  for (size_t i = 0; count < 3;) {
    while (i < n && separator(text[i])) ++i;
    if (i == n) break;
    const size_t start = i;
    bool number = true;
    for (; i < n && !separator(text[i]); ++i) number = number && IsNumberChar(text[i]);
    values[count++] = number ? text.substr(start, i - start) : std::string_view();
  }
  if (count < 2) values[0] = values[1] = {};
  if (count == 2) values[2] = "0";
  for (size_t v = 0; v < 3; ++v) {
    for (char c : values[v]) *out++ = c;
    *out++ = v < 2 ? ',' : ' ';
  }
  return out;
}

// The number run of t starting at i: its end, and whether it holds an "e".
size_t NumberRunEnd(std::string_view t, size_t i, bool& hasE) {
  uint8_t seen = 0;
  for (; i < t.size(); ++i) {
    const uint8_t c = CoordinateCharClass(t[i]);
    if (c == CoordNotNumber) break;
    seen |= c;
  }
  hasE = (seen & CoordExponent) != 0;
  return i;
}

// Where the parts of a plain tuple stand in a text.
struct TPlainTuple {
  size_t Lon = 0, LonEnd = 0, LatEnd = 0, AltEnd = 0;  // AltEnd 0: "lon,lat" only
  size_t Next = 0;                                     // where the next tuple starts
};

// The common tuples "lon,lat,alt" and "lon,lat" (followed by a blank and a
// number, or by the end) with plain numbers at the front of t, found without
// the general road below; false when the tuple is anything else. Gives what
// the general road gives for these tuples.
bool FindPlainTuple(std::string_view t, TPlainTuple& p) {
  const size_t n = t.size();
  size_t i = 0;
  while (i < n && static_cast<unsigned char>(t[i]) <= ' ') ++i;
  bool e1 = false, e2 = false, e3 = false;
  const size_t lonEnd = NumberRunEnd(t, i, e1);
  if (lonEnd == i || e1 || lonEnd == n || t[lonEnd] != ',') return false;
  const size_t latEnd = NumberRunEnd(t, lonEnd + 1, e2);
  if (latEnd == lonEnd + 1 || e2) return false;
  p.Lon = i;
  p.LonEnd = lonEnd;
  p.LatEnd = latEnd;
  if (latEnd < n && t[latEnd] == ',') {
    const size_t altEnd = NumberRunEnd(t, latEnd + 1, e3);
    if (altEnd == latEnd + 1 || e3) return false;
    p.AltEnd = altEnd;
    p.Next = altEnd < n ? altEnd + 1 : n;
    return true;
  }
  if (latEnd == n || (t[latEnd] == ' ' && latEnd + 1 < n && IsNumberChar(t[latEnd + 1]))) {
    p.AltEnd = 0;
    p.Next = latEnd < n ? latEnd + 1 : n;
    return true;
  }
  return false;
}

bool TakePlainTuple(std::string_view& rest, TCoord& out) {
  TPlainTuple p;
  if (!FindPlainTuple(rest, p)) return false;
  out.Lon.assign(rest.substr(p.Lon, p.LonEnd - p.Lon));
  out.Lat.assign(rest.substr(p.LonEnd + 1, p.LatEnd - p.LonEnd - 1));
  if (p.AltEnd)
    out.Alt.assign(rest.substr(p.LatEnd + 1, p.AltEnd - p.LatEnd - 1));
  else
    out.Alt.assign(1, '0');
  rest.remove_prefix(p.Next);
  return true;
}

// Takes the first tuple off rest into out; false for a lone last number.
// Any tuple: the pieces are put together as text and split again.
bool TakeGeneralTuple(std::string_view& rest, TCoord& out, std::string& u, std::string& scratch) {
  const std::string_view t = rest;
  const size_t n = t.size();
  size_t i = 0;
  u.clear();
  auto number = [&]() {
    size_t start = i;
    while (i < n && IsNumberChar(t[i])) ++i;
    return t.substr(start, i - start);
  };
  auto skipOthers = [&]() {
    while (i < n && !IsNumberChar(t[i])) ++i;
  };
  auto appendPiece = [&](std::string_view piece, bool withSeparator) {
    if (piece.find('e') != std::string_view::npos)
      u += '0';
    else
      u += piece;
    if (withSeparator) u += ", ";
  };

  while (i < n && static_cast<unsigned char>(t[i]) <= ' ') ++i;
  std::string_view first = number();
  if (!first.empty()) appendPiece(first, true);
  skipOthers();
  std::string_view second = number();
  // After skipOthers the text is at a number character or at its end, so a
  // missing second number means the text ran out: a lone last number.
  const bool complete = !second.empty();
  if (!second.empty()) appendPiece(second, true);

  bool blank = true, comma = false;
  if (i < n) {
    blank = false;
    size_t start = i;
    skipOthers();
    for (char c : t.substr(start, i - start)) {
      if (c == ' ') blank = true;
      if (c == ',') comma = true;
    }
  }
  if (comma) {
    std::string_view third = number();
    if (!third.empty()) {
      appendPiece(third, false);
      if (i < n) ++i;
    }
  } else if (blank) {
    u += '0';
  }
  rest = t.substr(i);
  SplitCoordinateInto(TrimControl(u), out, scratch);
  return complete;
}

bool TakeTupleInto(std::string_view& rest, TCoord& out, std::string& u, std::string& scratch) {
  return TakePlainTuple(rest, out) || TakeGeneralTuple(rest, out, u, scratch);
}

// The points of a coordinates text, cleaned and cut into tuples, into points
// (which must be empty). The cleaned text is kept as the points' text: plain
// tuples are read where they stand, any other is appended in its split form.
void ReadPathPoints(std::string_view raw, bool zero, TPathPoints& points,
                    std::string* spare = nullptr) {
  // A spare buffer big enough and not much bigger (its memory is already in
  // use) takes the cleaned text; otherwise a new one.
  std::string cleaned;
  if (spare && raw.size() <= spare->size() && raw.size() >= spare->size() / 2) {
    cleaned = std::move(*spare);
    std::string().swap(*spare);
    cleaned.resize(raw.size());
  } else {
    cleaned.assign(raw.size(), '\0');
  }
  const size_t end = CleanCoordinatesInto(raw, cleaned.data());
  cleaned.resize(end);
  // At most one tuple per blank, and one more.
  points.Reserve(static_cast<size_t>(std::count(cleaned.begin(), cleaned.end(), ' ')) + 1);
  points.SetText(std::move(cleaned));
  // Positions, not views: appending may move the text.
  TCoord position;
  std::string u, scratch;
  for (size_t at = 0; at < end;) {
    std::string_view rest(points.Text().data() + at, end - at);
    TPlainTuple p;
    if (FindPlainTuple(rest, p)) {
      points.AddInPlace(at + p.Lon);
      at += p.Next;
      continue;
    }
    const bool complete = TakeGeneralTuple(rest, position, u, scratch);
    at = end - rest.size();
    if (complete) points.AddCopy(position.Lon, position.Lat, position.Alt);
  }
  points.SetZeroAltitude(zero);
}

// ---------------------------------------------------------------------------
// Recorded tracks, past the XML tree
//
// A recorded track holds two elements per point, a "when" and a "coord"
// (Google Earth writes all its whens, then all its coords). Built into the
// parser's tree, a track of a million points is four million nodes and
// several hundred megabytes, and parsing them takes many times as long as
// the same points in one coordinates text. So before parsing, a scan lifts
// the when and coord children out of the tracks and reads them on the way;
// each track keeps one comment in their place that names what was read. The
// walk takes a track's points from there when it finds that comment, and
// reads its children otherwise; both roads read the texts alike
// (TTrackPoints).
//
// Only what the parser reads as one plain text, unchanged, is lifted: a
// child without attributes whose content is printable ASCII without
// references, markup, "]" or CR, closed by its own end tag, within the depth
// limit and the bounds of MarkupWithinBounds, with a declared prefix. A track
// with any other when or coord child is left whole (its content is scanned
// once more, without lifting), and so is a track inside a track. A text that
// holds the comment's words anywhere is not scanned at all, so no comment of
// a file can pass for one.

constexpr std::string_view kLiftMark = "marovel-lifted-track ";

// The points of a recorded track, from its when and coord children in
// order: the coords' positions as the text of a path's points (see
// WriteTrackCoordinate) with where each starts, and the whens' times (see
// ReadTrackWhen).
class TTrackPoints {
 public:
  explicit TTrackPoints(const TTimeContext& context) : Context_(&context) {}

  // Room for the children of a track of about `bytes` bytes, with the hint
  // for huge pages (a page fault for each of a million points' small pages
  // is much of a load on a virtual machine; the room is only an estimate, so
  // it is not mapped ahead). Real files take some ninety bytes a point, a
  // third of them for its coord; more points make room for themselves.
  void Reserve(size_t bytes) {
    Points_.reserve(bytes / 3 + 64);
    HintHugePages(Points_.data(), Points_.capacity());
    Starts_.reserve(bytes / 64 + 16);
    HintHugePages(Starts_.data(), Starts_.capacity() * sizeof(uint32_t));
    Times_.reserve(bytes / 64 + 16);
    HintHugePages(Times_.data(), Times_.capacity() * sizeof(TDateTimeZ));
  }

  void AddWhen(std::string_view text) { AddTime(ReadWhen(text, *Context_, &Day_)); }
  void AddTime(const TDateTimeZ& time) {
    Times_.push_back(time);
    AnyTime_ = AnyTime_ || time.Exists;
  }

  // A when's text of the form trackers write read straight from the
  // document at p: the "<" that ends it, with its time in t. Null for any
  // other text, which then goes the general road.
  const char* ScanPlainWhen(const char* p, const char* end, TDateTimeZ& t) {
    const char* lt = static_cast<const char*>(
        std::memchr(p, '<', std::min<size_t>(static_cast<size_t>(end - p), 40)));
    if (!lt || !ReadQuickWhen({p, static_cast<size_t>(lt - p)}, &Day_, t)) return nullptr;
    return lt;
  }

  void AddCoord(std::string_view text) {
    char buffer[256];
    if (text.size() + 3 <= sizeof buffer) {
      AddPoint({buffer, static_cast<size_t>(WriteTrackCoordinate(text, buffer) - buffer)});
      return;
    }
    std::string point(text.size() + 3, '\0');
    point.resize(static_cast<size_t>(WriteTrackCoordinate(text, point.data()) - point.data()));
    AddPoint(point);
  }

  // A point as WriteTrackCoordinate writes it.
  void AddPoint(std::string_view point) {
    if (Points_.size() + point.size() >= UINT32_MAX) throw std::bad_alloc();
    Starts_.push_back(static_cast<uint32_t>(Points_.size()));
    Points_ += point;
  }

  // A coord's text of the common form (three number runs with one blank
  // between them, as in WriteTrackCoordinate) read straight from the
  // document at p: the "<" that ends it, with its point written at out (up
  // to outEnd, at most kPlainPoint bytes). Null for any other text, which
  // then goes the general road; this one reads each byte once.
  static constexpr size_t kPlainPoint = 128;
  static const char* ScanPlainCoord(const char* p, const char* end, char* out, char*& outEnd) {
    char* const limit = out + kPlainPoint - 1;
    size_t blanks = 0;
    bool afterBlank = true;
    for (; p != end && out != limit; ++p) {
      const char c = *p;
      if (IsNumberChar(c)) {
        *out++ = c;
        afterBlank = false;
      } else if (c == ' ' && !afterBlank) {
        *out++ = ',';
        ++blanks;
        afterBlank = true;
      } else {
        break;
      }
    }
    if (p == end || *p != '<' || blanks != 2 || afterBlank) return nullptr;
    *out++ = ' ';
    outEnd = out;
    return p;
  }

  // Gives the points to a path: a point per coord, with the time of the
  // when of the same position; whens past the last coord are passed over.
  void MoveTo(TPathPoints& points, bool zeroAltitude) {
    const size_t n = Starts_.size();
    points.SetText(std::move(Points_));
    points.Reserve(n);
    for (uint32_t start : Starts_) points.AddInPlace(start);
    points.SetZeroAltitude(zeroAltitude);
    if (!AnyTime_) return;
    if (Times_.size() > n) {
      Times_.resize(n);
      if (std::none_of(Times_.begin(), Times_.end(), [](const TDateTimeZ& t) { return t.Exists; }))
        return;
    }
    Times_.resize(n);
    points.SetTimes(std::move(Times_));
  }

 private:
  const TTimeContext* Context_;
  std::string Points_;
  std::vector<uint32_t> Starts_;
  std::vector<TDateTimeZ> Times_;  // one per when, Exists false where it has none
  bool AnyTime_ = false;
  TTrackDay Day_;
};

// The lifted tracks of a document, in document order (the comment a track
// keeps names its position here).
struct TLiftedPoints {
  std::vector<TTrackPoints> Tracks;
};

// The bytes a lifted text may hold.
constexpr std::array<bool, 256> kLiftableBytes = [] {
  std::array<bool, 256> table{};
  for (int c = 0x20; c < 0x7F; ++c) table[c] = true;
  table['<'] = table['&'] = table[']'] = false;
  table['\t'] = table['\n'] = true;
  return table;
}();

// Whether any of the eight bytes of word may end a plain text or not belong
// in one: below 0x20 (TAB and LF among them, looked at one by one), 0x7F and
// above, "<", "&" and "]".
constexpr bool MayEndPlainText(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHigh = 0x8080808080808080ull;
  auto hasZero = [](uint64_t v) { return ((v - kOnes) & ~v & kHigh) != 0; };
  return ((word - 0x20 * kOnes) & ~word & kHigh) != 0 || (word & kHigh) != 0 ||
         hasZero(word ^ (0x7F * kOnes)) || hasZero(word ^ ('<' * kOnes)) ||
         hasZero(word ^ ('&' * kOnes)) || hasZero(word ^ (']' * kOnes));
}

// The "<" that ends the plain text starting at p, or null when a byte that
// may not be lifted comes first (or the text does not end).
const char* PlainTextEnd(const char* p, const char* end) {
  for (;;) {
    while (end - p >= 8) {
      uint64_t word;
      std::memcpy(&word, p, 8);
      if (MayEndPlainText(word)) break;
      p += 8;
    }
    const char* stop = end - p >= 8 ? p + 8 : end;
    for (; p < stop; ++p) {
      if (*p == '<') return p;
      if (!kLiftableBytes[static_cast<unsigned char>(*p)]) return nullptr;
    }
    if (p == end) return nullptr;
  }
}

// Where needle first stands in text from `from` on, or npos. memchr finds the
// places of the needle's last character, which in the texts searched here
// (names ending in "k", comment ends) is rarer than its first; a search
// byte by byte would take as long as the rest of the lifting.
size_t FindText(std::string_view text, std::string_view needle, size_t from = 0) {
  const size_t n = needle.size();
  if (n == 0 || text.size() < n || from > text.size() - n) return std::string_view::npos;
  const char last = needle.back();
  const char* const data = text.data();
  for (size_t at = from + n - 1; at < text.size();) {
    const void* hit = std::memchr(data + at, last, text.size() - at);
    if (!hit) break;
    at = static_cast<size_t>(static_cast<const char*>(hit) - data);
    if (std::memcmp(data + at + 1 - n, needle.data(), n - 1) == 0) return at + 1 - n;
    ++at;
  }
  return std::string_view::npos;
}

bool IsBlankRun(const char* p, const char* end) {
  for (; p != end; ++p)
    if (!IsXmlBlank(*p)) return false;
  return true;
}

// LiftTrackPoints, leaving out and lifted to be dropped when it answers
// false.
bool LiftTrackPointsInto(std::string_view text, int maxDepth, const TTimeContext& context,
                         std::string& out, TLiftedPoints& lifted) {
  constexpr size_t npos = std::string_view::npos;
  // Most files hold no track at all: no "<Track", "<gx:Track", "<track"...
  // (a track spelled otherwise is read from the tree).
  bool tracks = false;
  for (size_t at = FindText(text, "rack"); at != npos && !tracks;
       at = FindText(text, "rack", at + 1))
    tracks = at >= 2 && (text[at - 1] == 'T' || text[at - 1] == 't') &&
             (text[at - 2] == '<' || text[at - 2] == ':');
  if (!tracks || FindText(text, kLiftMark.substr(0, kLiftMark.size() - 1)) != npos) return false;
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  // The namespace declarations in scope, innermost last; Known is false for
  // a name written with a reference, which is not looked into.
  struct TDeclaration {
    std::string_view Prefix;
    std::string_view Uri;
    bool Known;
  };
  std::vector<TDeclaration> scope;
  enum class TTrack : uint8_t { No, Lifting, Whole };
  struct TOpen {
    std::string_view Name;
    size_t ScopeSize = 0;  // declarations in scope before its start tag
    TTrack Track = TTrack::No;
    // Tracks: where the content starts, and the sizes of out, scope and
    // lifted.Tracks then (to go back to when the track is to stay whole).
    const char* Content = nullptr;
    size_t OutSize = 0, ContentScope = 0, Tracks = 0;
    size_t Lifted = SIZE_MAX;  // its entry in lifted.Tracks, once it has one
  };
  std::vector<TOpen> open;
  size_t openTracks = 0;       // open tracks, lifting or whole
  bool lifting = false;        // a track's children are being lifted
  const char* copied = begin;  // the text is in out up to here

  auto nameEnd = [end](const char* k) {
    while (k < end && !kNameEnds[static_cast<unsigned char>(*k)]) ++k;
    return k;
  };
  auto skipBlanks = [end](const char* k) {
    while (k < end && IsXmlBlank(*k)) ++k;
    return k;
  };
  auto startsWith = [end](const char* k, std::string_view s) {
    if (static_cast<size_t>(end - k) < s.size()) return false;
    for (char c : s)  // short names: quicker than a call
      if (*k++ != c) return false;
    return true;
  };
  auto find = [end](const char* k, std::string_view s) -> const char* {
    const size_t found = FindText(std::string_view(k, static_cast<size_t>(end - k)), s);
    return found == npos ? nullptr : k + found;
  };
  // The declaration of prefix among the innermost kMaxNamespaceSearch.
  auto lookUp = [&scope](std::string_view prefix) -> const TDeclaration* {
    const size_t last = scope.size() > kMaxNamespaceSearch ? scope.size() - kMaxNamespaceSearch : 0;
    for (size_t k = scope.size(); k > last; --k)
      if (scope[k - 1].Prefix == prefix) return &scope[k - 1];
    return nullptr;
  };
  auto is = [](std::string_view name, std::string_view fixed) {
    return name.size() == fixed.size() && std::memcmp(name.data(), fixed.data(), fixed.size()) == 0;
  };
  // The end of the child whose start tag "<name>" ends at tagEnd, when its
  // content is a plain text closed by its own end tag; else null.
  // The end of a child named name whose content ends at textEnd, when its
  // own end tag stands there; else null.
  auto closed = [&](std::string_view name, const char* textEnd) -> const char* {
    if (!textEnd || textEnd + 1 == end || textEnd[1] != '/' || !startsWith(textEnd + 2, name))
      return nullptr;
    const char* close = skipBlanks(textEnd + 2 + name.size());
    return close == end || *close != '>' ? nullptr : close + 1;
  };
  // The end of the child whose start tag "<name>" ends at tagEnd, when its
  // content is a plain text closed by its own end tag; else null.
  auto plainEnd = [&](std::string_view name, const char* tagEnd, std::string_view& content) {
    const char* textEnd = PlainTextEnd(tagEnd, end);
    const char* after = closed(name, textEnd);
    if (after) content = std::string_view(tagEnd, static_cast<size_t>(textEnd - tagEnd));
    return after;
  };
  // Lifts the child at [lt, after) of the track on top, with its content.
  auto lift = [&](const char* lt, const char* after, bool when, std::string_view content) {
    TOpen& track = open.back();
    if (track.Lifted == SIZE_MAX) {
      out.append(copied, lt);
      track.Lifted = lifted.Tracks.size();
      TTrackPoints& points = lifted.Tracks.emplace_back(context);
      // The track's end tag bounds its size.
      const char* close = find(lt, std::string("</").append(track.Name));
      points.Reserve(static_cast<size_t>((close ? close : end) - lt));
      out += "<!--";
      out += kLiftMark;
      out += std::to_string(track.Lifted);
      out += "-->";
    } else if (!IsBlankRun(copied, lt)) {
      out.append(copied, lt);
    }
    TTrackPoints& points = lifted.Tracks[track.Lifted];
    if (when)
      points.AddWhen(content);
    else
      points.AddCoord(content);
    copied = after;
  };

  const char* p = begin;
  while (p < end) {
    const char* lt = static_cast<const char*>(std::memchr(p, '<', static_cast<size_t>(end - p)));
    if (!lt) break;
    const char* q = lt + 1;
    if (q == end) return false;
    if (*q == '?' || *q == '!') {
      std::string_view closing;
      const char* close = nullptr;
      if (*q == '?')
        close = find(q + 1, closing = "?>");
      else if (startsWith(q, "!--"))
        close = find(q + 3, closing = "-->");
      else if (startsWith(q, "![CDATA["))
        close = find(q + 8, closing = "]]>");
      else
        return false;  // a document type declaration: refused by the reader
      if (!close) return false;
      p = close + closing.size();
      continue;
    }
    if (*q == '/') {
      if (open.empty()) return false;
      const TOpen& closing = open.back();
      if (closing.Track == TTrack::Lifting) lifting = false;
      if (closing.Track != TTrack::No) --openTracks;
      scope.resize(closing.ScopeSize);
      open.pop_back();
      const char* close =
          static_cast<const char*>(std::memchr(q, '>', static_cast<size_t>(end - q)));
      if (!close) return false;
      p = close + 1;
      continue;
    }

    // A start tag: its name, then name="value" pairs up to ">" or "/>".
    const size_t before = scope.size();
    const char* k = nameEnd(q);
    if (k == q) return false;
    const std::string_view name(q, static_cast<size_t>(k - q));
    size_t attributes = 0;
    bool empty = false;
    for (;;) {
      k = skipBlanks(k);
      if (k >= end) return false;
      if (*k == '>') break;
      if (*k == '/') {
        if (k + 1 >= end || k[1] != '>') return false;
        empty = true;
        ++k;
        break;
      }
      const char* attributeStart = k;
      k = nameEnd(k);
      if (k == attributeStart) return false;
      const std::string_view attribute(attributeStart, static_cast<size_t>(k - attributeStart));
      ++attributes;
      k = skipBlanks(k);
      if (k >= end || *k != '=') return false;
      k = skipBlanks(k + 1);
      if (k >= end || (*k != '"' && *k != '\'')) return false;
      const char* valueEnd =
          static_cast<const char*>(std::memchr(k + 1, *k, static_cast<size_t>(end - k - 1)));
      if (!valueEnd) return false;
      const std::string_view value(k + 1, static_cast<size_t>(valueEnd - k - 1));
      k = valueEnd + 1;
      const bool known = value.find('&') == npos;
      if (attribute == "xmlns")
        scope.push_back({{}, value, known});
      else if (attribute.starts_with("xmlns:"))
        scope.push_back({attribute.substr(6), value, known});
    }
    const char* const tagEnd = k + 1;
    size_t colon = 0;
    while (colon < name.size() && name[colon] != ':') ++colon;
    const bool prefixed = colon < name.size();
    const std::string_view prefix = prefixed ? name.substr(0, colon) : std::string_view();
    const std::string_view local = prefixed ? name.substr(colon + 1) : name;

    // A when or coord child of a track whose children are being lifted.
    if (lifting && open.back().Track == TTrack::Lifting &&
        (is(local, "when") || is(local, "coord"))) {
      const bool when = is(local, "when");
      // The name's namespace as MarkupWithinBounds finds it, and declared.
      const bool bounded = prefix.empty() ? scope.size() <= kMaxNamespaceSearch || lookUp({})
                                          : lookUp(prefix) != nullptr;
      std::string_view content;
      const char* after = tagEnd;
      if (attributes != 0 || open.size() + 1 > static_cast<size_t>(maxDepth) || !bounded ||
          (!empty && !(after = plainEnd(name, tagEnd, content)))) {
        // The track stays whole: back to its content, read again without
        // lifting.
        TOpen& track = open.back();
        out.resize(track.OutSize);
        scope.resize(track.ContentScope);
        lifted.Tracks.erase(lifted.Tracks.begin() + static_cast<std::ptrdiff_t>(track.Tracks),
                            lifted.Tracks.end());
        track.Track = TTrack::Whole;
        track.Lifted = SIZE_MAX;
        lifting = false;
        copied = p = track.Content;
        continue;
      }
      lift(lt, after, when, content);
      p = after;
      // The siblings that follow with the same name and nothing around them
      // but blanks, as trackers write them, at once.
      if (!empty) {
        for (;;) {
          const char* next = skipBlanks(p);
          if (next == end || *next != '<' || !startsWith(next + 1, name)) break;
          const char* nextTagEnd = next + 1 + name.size();
          if (nextTagEnd == end || *nextTagEnd != '>') break;
          // The common forms, read in one pass.
          TTrackPoints& points = lifted.Tracks[open.back().Lifted];
          if (when) {
            TDateTimeZ time;
            const char* textEnd = points.ScanPlainWhen(nextTagEnd + 1, end, time);
            if (const char* after = textEnd ? closed(name, textEnd) : nullptr) {
              points.AddTime(time);
              copied = p = after;
              continue;
            }
          } else {
            char point[TTrackPoints::kPlainPoint];
            char* pointEnd = nullptr;
            const char* textEnd =
                TTrackPoints::ScanPlainCoord(nextTagEnd + 1, end, point, pointEnd);
            if (const char* after = textEnd ? closed(name, textEnd) : nullptr) {
              points.AddPoint({point, static_cast<size_t>(pointEnd - point)});
              copied = p = after;
              continue;
            }
          }
          const char* nextAfter = plainEnd(name, nextTagEnd + 1, content);
          if (!nextAfter) break;
          lift(next, nextAfter, when, content);
          p = nextAfter;
        }
      }
      continue;
    }

    if (empty) {
      scope.resize(before);
      p = tagEnd;
      continue;
    }
    TOpen element;
    element.Name = name;
    element.ScopeSize = before;
    const TDeclaration* declaration = prefix.empty() ? nullptr : lookUp(prefix);
    if (openTracks == 0 && TrackTagOf(local) == TTag::Track &&
        (prefix.empty() ||
         (declaration && declaration->Known &&
          (IsKmlNamespace(declaration->Uri) || IsGoogleExtensionNamespace(declaration->Uri))))) {
      element.Track = TTrack::Lifting;
      lifting = true;
      ++openTracks;
      out.append(copied, tagEnd);
      copied = tagEnd;
      element.Content = tagEnd;
      element.OutSize = out.size();
      element.ContentScope = scope.size();
      element.Tracks = lifted.Tracks.size();
    }
    open.push_back(element);
    p = tagEnd;
  }
  if (lifted.Tracks.empty()) return false;
  out.append(copied, end);
  return true;
}

// Lifts the when and coord children of the tracks of text (see above),
// reading them into lifted, and writes the rest of the text to out. False,
// with both empty, when nothing was lifted: the text is then parsed as it
// is. maxDepth is the reader's depth limit, context the time context of the
// reading.
bool LiftTrackPoints(std::string_view text, int maxDepth, const TTimeContext& context,
                     std::string& out, TLiftedPoints& lifted) {
  if (LiftTrackPointsInto(text, maxDepth, context, out, lifted)) return true;
  std::string().swap(out);
  lifted = TLiftedPoints();
  return false;
}

// ---------------------------------------------------------------------------
// The walk

class TKmlWalker {
 public:
  // spare: memory that the walk may take for the cleaned coordinates text of
  // one big path, or null.
  // lifted: the lifted points of the document's tracks, or null.
  TKmlWalker(TKmlTree& tree, const TKmlReadOptions& options, std::string* spare,
             TLiftedPoints* lifted)
      : Tree_(tree), Options_(options), Spare_(spare), Lifted_(lifted) {}

  // Handles x and its following siblings, with tree parent p. Iterative: the
  // depth of the document costs no stack.
  void WalkKmlNodes(const xmlNode* x, TKmlNode* p) {
    struct TFrame {
      const xmlNode* X;
      TKmlNode* P;
    };
    std::vector<TFrame> stack{{x, p}};
    while (!stack.empty()) {
      TFrame& frame = stack.back();
      if (!frame.X) {
        stack.pop_back();
        continue;
      }
      const xmlNode* node = frame.X;
      TKmlNode* parent = frame.P;
      frame.X = NextSibling(node);
      const xmlNode* first = FirstChild(node);
      if (!first) continue;  // a node without content is passed over
      switch (TagOf(node)) {
        case TTag::Document:
        case TTag::Folder: {
          bool doc = TagOf(node) == TTag::Document;
          TKmlItem item;
          ReadCommonFields(item, node, "noname", false);
          item.Kind = doc ? KndDocument : KndFolder;
          TKmlNode* added =
              Tree_.AddNode(parent, Keep(std::move(item)), doc ? ImgDocument : ImgFolder);
          stack.push_back({first, added});
          break;
        }
        case TTag::Placemark:
          ReadPlacemark(node, parent);
          break;
        case TTag::GroundOverlay:
        case TTag::ScreenOverlay: {
          TKmlItem item;
          ReadCommonFields(item, node,
                           TagOf(node) == TTag::GroundOverlay ? "noname (GroundOverlay)"
                                                              : "noname (ScreenOverlay)",
                           false);
          item.Kind = KndNotsupported;
          Tree_.AddNode(parent, Keep(std::move(item)), ImgOverlay);
          break;
        }
        default:
          stack.push_back({first, parent});  // walked as if it stood in its place
          break;
      }
    }
  }

 private:
  TKmlItem* Keep(TKmlItem&& item) {
    TKmlItem* kept = Tree_.NewItem();
    *kept = std::move(item);
    return kept;
  }

  // The times of an item from its TimeStamp and TimeSpan children (or none).
  TKmlDateTime ReadKmlTime(const xmlNode* stamp, const xmlNode* span) {
    TKmlDateTime time;
    const xmlNode* s = stamp;
    if (s && HasChildNodes(s))
      time.TimeWhen = ParseIso8601(ChildText("when", s), Options_.TimeContext);
    s = span;
    if (s && HasChildNodes(s)) {
      time.TimeBegin = ParseIso8601(ChildText("begin", s), Options_.TimeContext);
      time.TimeEnd = ParseIso8601(ChildText("end", s), Options_.TimeContext);
    }
    return time;
  }

  void ReadCommonFields(TKmlItem& item, const xmlNode* e, const char* defaultName, bool styleUrl) {
    const TFieldChildren c = FindFieldChildren(e);
    std::string& s = Scratch_;
    item.Name = TextOf(c.Name, s);
    if (item.Name.empty() && defaultName) item.Name = defaultName;
    item.Time = ReadKmlTime(c.TimeStamp, c.TimeSpan);
    // Elements in a description are the HTML they are, as if escaped.
    item.Description = HtmlToText(std::string(TextOf(c.Description, s, true)));
    item.Snippet = TextOf(c.Snippet, s);
    item.Open = TextOf(c.Open, s);
    item.Visibility = TextOf(c.Visibility, s);
    if (styleUrl) item.StyleUrl = TextOf(c.StyleUrl, s);
  }

  // The fields ReadCommonFields sets.
  static void CopyCommonFields(const TKmlItem& from, TKmlItem& to) {
    to.Name = from.Name;
    to.Time = from.Time;
    to.Description = from.Description;
    to.Snippet = from.Snippet;
    to.Open = from.Open;
    to.Visibility = from.Visibility;
    to.StyleUrl = from.StyleUrl;
  }

  void ReadPlacemark(const xmlNode* m, TKmlNode* p) {
    const xmlNode* g = FindChild(m, "GeometryCollection");
    if (!g) g = FindChild(m, "MultiGeometry");
    if (!g) g = FindTagChild(m, TTag::MultiTrack);
    TKmlItem* multi = nullptr;
    TKmlNode* geometryParent = p;
    const xmlNode* owner = m;
    if (g) {
      TKmlItem item;
      ReadCommonFields(item, m, "noname", true);
      item.Kind = KndRouteSegments;
      item.DataSet = std::make_unique<std::vector<TKmlItem*>>();
      multi = Keep(std::move(item));
      geometryParent = Tree_.AddNode(p, multi, ImgTrack);
      owner = g;
    }
    // Every geometry takes the same fields of its owner, and every model those
    // of the placemark: each set is read (and its description converted) once,
    // when first needed, whatever the number of geometries.
    std::optional<TKmlItem> ownerFields;
    std::optional<TKmlItem> modelFields;
    // Multi-geometries (and multi-tracks) nested in the owner give their
    // geometries as if these stood in the owner, in document order: where
    // the walk goes on after each nested one.
    std::vector<const xmlNode*> after;
    const xmlNode* c = FirstChild(owner);
    while (c || !after.empty()) {
      if (!c) {
        c = after.back();
        after.pop_back();
        continue;
      }
      const xmlNode* next = NextSibling(c);
      const TTag tag = TagOf(c);
      if (multi && (tag == TTag::MultiTrack || IsChildNamed(c->parent, c, "MultiGeometry") ||
                    IsChildNamed(c->parent, c, "GeometryCollection"))) {
        after.push_back(next);
        c = FirstChild(c);
        continue;
      }
      if (tag == TTag::Point || tag == TTag::LineString || tag == TTag::Polygon ||
          tag == TTag::Track) {
        if (!ownerFields) ReadCommonFields(ownerFields.emplace(), owner, nullptr, true);
        TKmlItem fields;
        CopyCommonFields(*ownerFields, fields);
        fields.Kind = KndNotsupported;
        TKmlItem* item = Keep(std::move(fields));
        TKmlNode* node = Tree_.AddNode(geometryParent, item);  // caption and picture follow
        if (multi) multi->DataSet->push_back(item);
        int type = ReadGeometry(c, *item);
        FinishGeometryNode(node, *item, type);
      } else if (tag == TTag::Model) {
        if (!modelFields) ReadCommonFields(modelFields.emplace(), m, "noname (3D model)", false);
        TKmlItem item;
        CopyCommonFields(*modelFields, item);
        item.Kind = KndNotsupported;
        Tree_.AddNode(p, Keep(std::move(item)), ImgModel);
      }
      c = next;
    }
  }

  // 0 none, 1 point, 2 line string (or recorded track), 3 polygon.
  int ReadGeometry(const xmlNode* c, TKmlItem& item) {
    switch (TagOf(c)) {
      case TTag::Point:
        if (HasChildNodes(c)) {
          item.Kind = KndPoint;
          bool keep = true;
          item.Point = ReadPointCoordinates(c, keep);
          if (!keep) item.Point.Alt.assign(1, '0');
        }
        return 1;
      case TTag::LineString:
        if (HasChildNodes(c)) {
          bool zero = ZeroAltitude(c);
          item.Kind = KndRoutePoints;
          ReadCoordinateList(c, item, zero);
        }
        return 2;
      case TTag::Polygon:
        if (HasChildNodes(c)) {
          bool zero = ZeroAltitude(c);
          const xmlNode* b = FindChild(c, "outerBoundaryIs");
          const xmlNode* r = b ? FindChild(b, "LinearRing") : nullptr;
          if (r) {
            item.Kind = KndRoutePoints;
            ReadCoordinateList(r, item, zero);
          }
        }
        return 3;
      case TTag::Track:
        if (HasChildNodes(c)) {
          item.Kind = KndRoutePoints;
          ReadTrack(c, item);
        }
        return 2;
      default:
        return 0;
    }
  }

  // A recorded track: a path whose points come from its "coord" elements,
  // "lon lat alt" each, and carry as their time the "when" element of the
  // same position. Every coord makes a point: one whose time is missing or
  // not readable has none, and whens past the last coord are passed over.
  // The altitude rule is that of line strings, with the track's KML
  // altitudeMode (Google's gx:altitudeMode is not one, as for line strings).
  void ReadTrack(const xmlNode* c, TKmlItem& item) {
    TTrackPoints read(Options_.TimeContext);
    TTrackPoints* lifted = nullptr;
    const xmlNode* mode = nullptr;
    for (const xmlNode* e = FirstChild(c); e; e = NextSibling(e)) {
      if (e->type == XML_COMMENT_NODE) {
        if (TTrackPoints* found = LiftedTrackOf(e)) lifted = found;
        continue;
      }
      if (e->type != XML_ELEMENT_NODE) continue;
      const std::string_view local = View(e->name);
      if (local == "when")
        read.AddWhen(TextOf(e, Scratch_));
      else if (local == "coord")
        read.AddCoord(TextOf(e, Scratch_));
      else if (!mode && local == "altitudeMode" && !IsGoogleExtensionNamespace(NamespaceUri(e)))
        mode = e;
    }
    bool zero = false;
    if (mode) {
      const std::string_view t = TextOf(mode, Scratch_);
      zero = !t.empty() && t != "absolute";
    }
    item.PathPoints = std::make_unique<TPathPoints>();
    (lifted ? *lifted : read).MoveTo(*item.PathPoints, zero);
  }

  // The lifted points of a track, when comment e is the mark that the
  // lifting left in the track; each is taken once.
  TTrackPoints* LiftedTrackOf(const xmlNode* e) const {
    if (!Lifted_) return nullptr;
    std::string_view t = View(e->content);
    if (!t.starts_with(kLiftMark)) return nullptr;
    long long index = 0;
    if (!ParseWholeNumber(t.substr(kLiftMark.size()), index) || index < 0 ||
        static_cast<size_t>(index) >= Lifted_->Tracks.size())
      return nullptr;
    return &Lifted_->Tracks[static_cast<size_t>(index)];
  }

  // Altitudes are kept without altitudeMode, with an empty one, or with
  // exactly "absolute"; any other mode puts the geometry on the ground.
  static bool ZeroAltitude(const xmlNode* c) {
    if (!FindChild(c, "altitudeMode")) return false;
    std::string t = ChildText("altitudeMode", c);
    return !t.empty() && t != "absolute";
  }

  TCoord ReadPointCoordinates(const xmlNode* c, bool& keep) {
    std::string scratch;
    TCoord position;
    SplitCoordinateInto(ChildText("coordinates", c), position, scratch);
    std::string t = ChildText("altitudeMode", c);
    keep = t.empty() || t == "absolute";
    return position;
  }

  void ReadCoordinateList(const xmlNode* e, TKmlItem& item, bool zero) {
    if (!item.PathPoints) item.PathPoints = std::make_unique<TPathPoints>();
    ReadPathPoints(ChildTextView("coordinates", e, Scratch_), zero, *item.PathPoints, Spare_);
  }

  void FinishGeometryNode(TKmlNode* node, TKmlItem& item, int type) {
    switch (item.Kind) {
      case KndPoint:
        if (item.Name.empty()) item.Name = "Point";
        Tree_.FinishNode(node, ImgPoint);
        break;
      case KndRoutePoints:
        if (item.Name.empty())
          item.Name = (type == 3 ? "Polygon (" : "Path (") +
                      std::to_string(item.PathPoints->size()) + " points)";
        Tree_.FinishNode(node, type == 3 ? ImgPolygon : ImgLineString);
        break;
      default:
        if (item.Name.empty()) item.Name = "noname";
        Tree_.FinishNode(node, ImgUnsupported);
        break;
    }
  }

  TKmlTree& Tree_;
  const TKmlReadOptions& Options_;
  std::string* Spare_;
  TLiftedPoints* Lifted_;
  // Where the text of an element of several nodes is put together.
  std::string Scratch_;
};

// With releaseText, text is emptied (its memory given back) once it is parsed.
int ReadKmlText(const std::string& text, std::string* releaseText, TKmlTree& tree,
                const TKmlReadOptions& options, IWorkFeedback& feedback) {
  TBusyScope busy(feedback, true);
  TDocPtr doc;
  size_t longestText = 0;
  TLiftedPoints lifted;
  try {
    doc = ParseKmlText(text, options.MaxDepth, options.TimeContext, longestText,
                       options.QuickTracks ? &lifted : nullptr);
  } catch (const std::bad_alloc&) {
    doc.reset();  // not readable
    lifted = TLiftedPoints();
  }
  // A given-away text is given back now, unless one text of the document is
  // at least half of it (a long track): then its memory, in use already, is
  // kept for that path's cleaned coordinates.
  std::string spare;
  if (releaseText) {
    if (doc && longestText >= releaseText->size() / 2) spare = std::move(*releaseText);
    std::string().swap(*releaseText);
  }
  if (!doc) return KmlReadNotReadable;
  const xmlNode* root = xmlDocGetRootElement(doc.get());
  if (!root) return KmlReadNotReadable;
  const xmlNode* first = FirstChild(root);
  if (!first) return KmlReadNoContent;
  try {
    TKmlWalker(tree, options, spare.empty() ? nullptr : &spare,
               lifted.Tracks.empty() ? nullptr : &lifted)
        .WalkKmlNodes(first, nullptr);
  } catch (const EConvertError&) {
    return KmlReadNotReadable;
  } catch (const std::bad_alloc&) {
    return KmlReadNotReadable;
  }
  return KmlReadOk;
}

}  // namespace

int ReadKmlDocument(const std::string& text, TKmlTree& tree, const TKmlReadOptions& options,
                    IWorkFeedback& feedback) {
  return ReadKmlText(text, nullptr, tree, options, feedback);
}

int ReadKmlDocument(std::string&& text, TKmlTree& tree, const TKmlReadOptions& options,
                    IWorkFeedback& feedback) {
  return ReadKmlText(text, &text, tree, options, feedback);
}

void ReleaseKmlTree(TKmlTree& tree, IWorkFeedback& feedback) {
  if (ShowsWaitPanel(TWorkKind::Build, tree.NodeCount())) {
    feedback.ShowWaitPanel();
    feedback.ProcessEvents();
  }
  tree.Clear();
}

TCoord SplitCoordinate(std::string_view text) {
  TCoord result;
  std::string scratch;
  SplitCoordinateInto(text, result, scratch);
  return result;
}

void CleanCoordinateText(std::string& text) {
  text.resize(CleanCoordinatesInto(text, text.data()));
}

TCoord TakeCoordinateTuple(std::string_view& rest, bool& complete) {
  std::string u, scratch;
  TCoord position;
  complete = TakeTupleInto(rest, position, u, scratch);
  return position;
}

TDateTimeZ ReadTrackWhen(std::string_view text, const TTimeContext& context) {
  return ReadWhen(text, context, nullptr);
}

TCoord SplitTrackCoordinate(std::string_view text) {
  std::string point(text.size() + 3, '\0');
  point.resize(static_cast<size_t>(WriteTrackCoordinate(text, point.data()) - point.data()));
  TPathPoints points;
  points.SetText(std::move(point));
  points.AddInPlace(0);
  return points.Coord(0);
}

std::vector<TCoord> SplitCoordinateList(std::string_view text, bool zeroAltitude) {
  TPathPoints points;
  ReadPathPoints(text, zeroAltitude, points);
  std::vector<TCoord> result;
  result.reserve(points.size());
  for (size_t i = 0; i < points.size(); ++i) result.push_back(points.Coord(i));
  return result;
}

}  // namespace marovel
