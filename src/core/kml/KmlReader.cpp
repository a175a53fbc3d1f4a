#include "kml/KmlReader.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <charconv>
#include <climits>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>

#include "common/AsciiText.h"
#include "common/ConvertError.h"
#include "convert/HtmlConvert.h"
#include "convert/TextNumbers.h"

namespace marovel {

namespace {

// A looked-up child that holds more than one text: the reading ends (result 1).
class EKmlReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// ---------------------------------------------------------------------------
// Parsing

struct TParseGuard {
  bool Refused = false;
  int MaxDepth = 0;
  startElementNsSAX2Func BuildElement = nullptr;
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

void SilentError(void*, xmlErrorPtr) {}

struct TDocFree {
  void operator()(xmlDocPtr doc) const { xmlFreeDoc(doc); }
};
using TDocPtr = std::unique_ptr<xmlDoc, TDocFree>;

// Null when the text is not a well-formed document we accept.
TDocPtr ParseKmlText(const std::string& text, int maxDepth) {
  if (text.empty() || text.size() > static_cast<size_t>(INT_MAX)) return nullptr;
  xmlParserCtxtPtr ctxt = xmlCreateMemoryParserCtxt(text.data(), static_cast<int>(text.size()));
  if (!ctxt) return nullptr;
  // Huge: one text node of a million-point path is about 40 MB. Entities stay
  // closed because a document type declaration is refused before its internal
  // subset is read, and without one only the predefined entities exist.
  xmlCtxtUseOptions(ctxt, XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_HUGE |
                              XML_PARSE_IGNORE_ENC | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  TParseGuard guard;
  guard.MaxDepth = maxDepth;
  guard.BuildElement = ctxt->sax->startElementNs;
  ctxt->_private = &guard;
  ctxt->sax->internalSubset = RefuseDoctype;
  ctxt->sax->externalSubset = nullptr;
  ctxt->sax->resolveEntity = nullptr;
  ctxt->sax->startElementNs = StartElementBounded;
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

// The names the walk dispatches on, compared with the lower-cased qualified
// name: a prefixed element never matches.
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
  Model
};

TTag TagOf(const xmlNode* n) {
  if (n->type != XML_ELEMENT_NODE) return TTag::Other;
  if (n->ns && n->ns->prefix && *n->ns->prefix) return TTag::Other;
  std::string_view name = View(n->name);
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
  return TTag::Other;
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

// The first direct child element of e named name. When e is in a namespace,
// the child must be in one with the same URI (letter case aside).
const xmlNode* FindChild(const xmlNode* e, std::string_view name) {
  std::string_view uri = NamespaceUri(e);
  for (const xmlNode* c = FirstChild(e); c; c = NextSibling(c)) {
    if (c->type != XML_ELEMENT_NODE || !HasName(c, name)) continue;
    if (!uri.empty() && !EqualsIgnoringAsciiCase(NamespaceUri(c), uri)) continue;
    return c;
  }
  return nullptr;
}

// The trimmed text of the child element name of e, as a view into the
// document (valid while the document lives).
std::string_view ChildTextView(std::string_view name, const xmlNode* e) {
  if (!HasChildNodes(e)) return {};
  const xmlNode* child = FindChild(e, name);
  if (!child) return {};
  const xmlNode* text = FirstChild(child);
  if (!text) return {};
  if (NextSibling(text) || (text->type != XML_TEXT_NODE && text->type != XML_CDATA_SECTION_NODE))
    throw EKmlReadError("element holds more than one text");
  return TrimControl(View(text->content));
}

std::string ChildText(std::string_view name, const xmlNode* e) {
  return std::string(ChildTextView(name, e));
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
      // (commas included): copy such runs without the stages.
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

bool IsNumberChar(char c) {
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e';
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

// The number run of t starting at i: its end, and whether it holds an "e".
size_t NumberRunEnd(std::string_view t, size_t i, bool& hasE) {
  hasE = false;
  for (; i < t.size() && IsNumberChar(t[i]); ++i)
    if (t[i] == 'e') hasE = true;
  return i;
}

// The common tuples "lon,lat,alt" and "lon,lat" (followed by a blank and a
// number, or by the end) with plain numbers, read without the general road
// below; false when the tuple is anything else. Gives what the general road
// gives for these tuples.
bool TakePlainTuple(std::string_view& rest, TCoord& out) {
  const std::string_view t = rest;
  const size_t n = t.size();
  size_t i = 0;
  while (i < n && static_cast<unsigned char>(t[i]) <= ' ') ++i;
  bool e1 = false, e2 = false, e3 = false;
  const size_t lonEnd = NumberRunEnd(t, i, e1);
  if (lonEnd == i || e1 || lonEnd == n || t[lonEnd] != ',') return false;
  const size_t latEnd = NumberRunEnd(t, lonEnd + 1, e2);
  if (latEnd == lonEnd + 1 || e2) return false;
  if (latEnd < n && t[latEnd] == ',') {
    const size_t altEnd = NumberRunEnd(t, latEnd + 1, e3);
    if (altEnd == latEnd + 1 || e3) return false;
    out.Lon.assign(t.substr(i, lonEnd - i));
    out.Lat.assign(t.substr(lonEnd + 1, latEnd - lonEnd - 1));
    out.Alt.assign(t.substr(latEnd + 1, altEnd - latEnd - 1));
    rest = t.substr(altEnd < n ? altEnd + 1 : n);
    return true;
  }
  if (latEnd == n || (t[latEnd] == ' ' && latEnd + 1 < n && IsNumberChar(t[latEnd + 1]))) {
    out.Lon.assign(t.substr(i, lonEnd - i));
    out.Lat.assign(t.substr(lonEnd + 1, latEnd - lonEnd - 1));
    out.Alt.assign(1, '0');
    rest = t.substr(latEnd < n ? latEnd + 1 : n);
    return true;
  }
  return false;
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

// ---------------------------------------------------------------------------
// The walk

class TKmlWalker {
 public:
  TKmlWalker(TKmlTree& tree, const TKmlReadOptions& options) : Tree_(tree), Options_(options) {}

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

  TKmlDateTime ReadKmlTime(const xmlNode* e) {
    TKmlDateTime time;
    const xmlNode* s = HasChildNodes(e) ? FindChild(e, "TimeStamp") : nullptr;
    if (s && HasChildNodes(s))
      time.TimeWhen = ParseIso8601(ChildText("when", s), Options_.TimeContext);
    s = HasChildNodes(e) ? FindChild(e, "TimeSpan") : nullptr;
    if (s && HasChildNodes(s)) {
      time.TimeBegin = ParseIso8601(ChildText("begin", s), Options_.TimeContext);
      time.TimeEnd = ParseIso8601(ChildText("end", s), Options_.TimeContext);
    }
    return time;
  }

  void ReadCommonFields(TKmlItem& item, const xmlNode* e, const char* defaultName, bool styleUrl) {
    item.Name = ChildText("name", e);
    if (item.Name.empty() && defaultName) item.Name = defaultName;
    item.Time = ReadKmlTime(e);
    item.Description = HtmlToText(ChildText("description", e));
    item.Snippet = ChildText("Snippet", e);
    item.Open = ChildText("open", e);
    item.Visibility = ChildText("visibility", e);
    if (styleUrl) item.StyleUrl = ChildText("styleUrl", e);
  }

  void ReadPlacemark(const xmlNode* m, TKmlNode* p) {
    const xmlNode* g = FindChild(m, "GeometryCollection");
    if (!g) g = FindChild(m, "MultiGeometry");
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
    for (const xmlNode* c = FirstChild(owner); c; c = NextSibling(c)) {
      TTag tag = TagOf(c);
      if (tag == TTag::Point || tag == TTag::LineString || tag == TTag::Polygon) {
        TKmlItem fields;
        ReadCommonFields(fields, owner, nullptr, true);
        fields.Kind = KndNotsupported;
        TKmlItem* item = Keep(std::move(fields));
        TKmlNode* node = Tree_.AddNode(geometryParent, item);  // caption and picture follow
        if (multi) multi->DataSet->push_back(item);
        int type = ReadGeometry(c, *item);
        FinishGeometryNode(node, *item, type);
      } else if (tag == TTag::Model) {
        TKmlItem item;
        ReadCommonFields(item, m, "noname (3D model)", false);
        item.Kind = KndNotsupported;
        Tree_.AddNode(p, Keep(std::move(item)), ImgModel);
      }
    }
  }

  // 0 none, 1 point, 2 line string, 3 polygon.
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
      default:
        return 0;
    }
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
    if (!item.DataSet) item.DataSet = std::make_unique<std::vector<TKmlItem*>>();
    std::vector<TKmlItem*>& list = *item.DataSet;
    // Cleaned on the way out of the document: the text (tens of megabytes
    // for a long track) is copied once.
    const std::string_view raw = ChildTextView("coordinates", e);
    auto cleaned = std::make_unique_for_overwrite<char[]>(raw.size());
    std::string_view rest(cleaned.get(), CleanCoordinatesInto(raw, cleaned.get()));
    TCoord position;
    std::string u, scratch;
    char name[32] = "Point ";
    // Each item is made before its tuple is read, so that plain tuples go
    // straight into it; after a lone last number one blank item stays unused.
    TKmlItem* point = nullptr;
    while (!rest.empty()) {
      if (!point) point = Tree_.NewItem();
      if (!TakePlainTuple(rest, point->Point)) {
        if (!TakeGeneralTuple(rest, position, u, scratch)) continue;  // a lone last number
        point->Point = std::move(position);
      }
      char* end = std::to_chars(name + 6, name + sizeof name, list.size() + 1).ptr;
      point->Name.assign(name, end);
      point->Kind = KndRtePoint;
      if (zero) point->Point.Alt.assign(1, '0');
      list.push_back(std::exchange(point, nullptr));
    }
  }

  void FinishGeometryNode(TKmlNode* node, TKmlItem& item, int type) {
    switch (item.Kind) {
      case KndPoint:
        if (item.Name.empty()) item.Name = "Point";
        Tree_.FinishNode(node, ImgPoint);
        break;
      case KndRoutePoints: {
        const std::vector<TKmlItem*>& list = *item.DataSet;
        if (item.Name.empty())
          item.Name =
              (type == 3 ? "Polygon (" : "Path (") + std::to_string(list.size()) + " points)";
        Tree_.FinishNode(node, type == 3 ? ImgPolygon : ImgLineString);
        Tree_.ReserveChildren(node, list.size());
        for (TKmlItem* point : list) Tree_.AddPathPointNode(node, point);
        break;
      }
      default:
        if (item.Name.empty()) item.Name = "noname";
        Tree_.FinishNode(node, ImgUnsupported);
        break;
    }
  }

  TKmlTree& Tree_;
  const TKmlReadOptions& Options_;
};

// Restores the window's state whatever way the reading ends.
class TBusyScope {
 public:
  explicit TBusyScope(IWorkFeedback& feedback) : Feedback_(feedback) {
    Feedback_.SetBusyCursor(true);
    Feedback_.SetOpenEnabled(false);
    Feedback_.ShowWaitPanel();
    Feedback_.ProcessEvents();
  }
  ~TBusyScope() {
    Feedback_.SetOpenEnabled(true);
    Feedback_.SetBusyCursor(false);
  }
  TBusyScope(const TBusyScope&) = delete;
  TBusyScope& operator=(const TBusyScope&) = delete;

 private:
  IWorkFeedback& Feedback_;
};

// With releaseText, text is emptied (its memory given back) once it is parsed.
int ReadKmlText(const std::string& text, std::string* releaseText, TKmlTree& tree,
                const TKmlReadOptions& options, IWorkFeedback& feedback) {
  TBusyScope busy(feedback);
  TDocPtr doc;
  try {
    doc = ParseKmlText(text, options.MaxDepth);
  } catch (const std::bad_alloc&) {
    doc.reset();  // not readable
  }
  if (releaseText) std::string().swap(*releaseText);
  if (!doc) return KmlReadNotReadable;
  const xmlNode* root = xmlDocGetRootElement(doc.get());
  if (!root) return KmlReadNotReadable;
  const xmlNode* first = FirstChild(root);
  if (!first) return KmlReadNoContent;
  try {
    TKmlWalker(tree, options).WalkKmlNodes(first, nullptr);
  } catch (const EKmlReadError&) {
    return KmlReadNotReadable;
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
  if (tree.NodeCount() > 300) {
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

std::vector<TCoord> SplitCoordinateList(std::string text, bool zeroAltitude) {
  CleanCoordinateText(text);
  std::vector<TCoord> points;
  std::string_view rest = text;
  std::string u, scratch;
  TCoord position;
  while (!rest.empty()) {
    if (!TakeTupleInto(rest, position, u, scratch)) continue;
    if (zeroAltitude) position.Alt.assign(1, '0');
    points.push_back(std::move(position));
  }
  return points;
}

}  // namespace marovel
