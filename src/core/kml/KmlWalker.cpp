#include "kml/KmlWalker.h"

#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "common/AsciiText.h"
#include "convert/HtmlConvert.h"
#include "convert/TextNumbers.h"
#include "kml/KmlCoordinates.h"
#include "kml/KmlNames.h"
#include "kml/TrackPoints.h"

namespace marovel {

namespace {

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

// Whether c, a child of the multi-geometry or multi-track e, is a nested
// multi-geometry or multi-track, whose geometries count as e's own. Google's
// namespace holds KML's elements, so a child in either of the two counts
// inside a parent in either of them (a gx:MultiTrack holding a
// MultiGeometry, for one).
bool IsNestedMulti(const xmlNode* e, const xmlNode* c) {
  if (TagOf(c) == TTag::MultiTrack) return true;
  if (c->type != XML_ELEMENT_NODE) return false;
  for (const std::string_view name :
       {std::string_view("MultiGeometry"), std::string_view("GeometryCollection")}) {
    if (!HasName(c, name)) continue;
    if (IsChildNamed(e, c, name)) return true;
    auto kmlOrGoogle = [](std::string_view uri) {
      return IsKmlNamespace(uri) || IsGoogleExtensionNamespace(uri);
    };
    return kmlOrGoogle(NamespaceUri(e)) && kmlOrGoogle(NamespaceUri(c));
  }
  return false;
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

// What ReadGeometry found, numbered as geometry types are counted (0 none,
// 1 point, 2 line string, 3 polygon).
enum class TGeometryType : int {
  None = 0,        // not a geometry
  Point = 1,       // Point
  LineString = 2,  // LineString, or a recorded track
  Polygon = 3,     // Polygon
};

class TKmlWalker {
 public:
  // spare: memory that the walk may take for the cleaned coordinates text of
  // one big path, or null.
  // lifted: the lifted points of the document's tracks, or null.
  TKmlWalker(TKmlTree& tree, const TTimeContext& context, std::string* spare, TLiftedPoints* lifted)
      : Tree_(tree), Context_(context), Spare_(spare), Lifted_(lifted) {}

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
          TKmlItem item;
          ReadContainerFields(item, node);
          stack.push_back({first, AddContainer(node, parent, std::move(item))});
          break;
        }
        case TTag::Placemark:
          ReadPlacemark(node, parent);
          break;
        case TTag::GroundOverlay:
        case TTag::ScreenOverlay:
          ReadOverlay(node, parent);
          break;
        default:
          stack.push_back({first, parent});  // walked as if it stood in its place
          break;
      }
    }
  }

  // The fields of a Document or Folder.
  void ReadContainerFields(TKmlItem& item, const xmlNode* e) {
    ReadCommonFields(item, e, "noname", false);
  }

  // The node of Document or Folder e, with item (its fields), below parent.
  TKmlNode* AddContainer(const xmlNode* e, TKmlNode* parent, TKmlItem&& item) {
    const bool doc = TagOf(e) == TTag::Document;
    item.Kind = doc ? KndDocument : KndFolder;
    return Tree_.AddNode(parent, Keep(std::move(item)), doc ? ImgDocument : ImgFolder);
  }

  // Reads the fields of container e into item, its kind left as it is.
  void FillContainerFields(const xmlNode* e, TKmlItem& item) {
    TKmlItem fields;
    ReadContainerFields(fields, e);
    CopyCommonFields(fields, item);
  }

  // A placemark or an overlay with content, alone (not its siblings).
  void WalkFeature(const xmlNode* e, TKmlNode* parent) {
    if (!FirstChild(e)) return;
    if (TagOf(e) == TTag::Placemark)
      ReadPlacemark(e, parent);
    else
      ReadOverlay(e, parent);
  }

  // The root element m, a placemark, or with bare a geometry.
  void ReadRootPlacemark(const xmlNode* m, bool bare) { ReadPlacemark(m, nullptr, bare); }

 private:
  void ReadOverlay(const xmlNode* e, TKmlNode* parent) {
    TKmlItem item;
    ReadCommonFields(
        item, e,
        TagOf(e) == TTag::GroundOverlay ? "noname (GroundOverlay)" : "noname (ScreenOverlay)",
        false);
    item.Kind = KndNotsupported;
    Tree_.AddNode(parent, Keep(std::move(item)), ImgOverlay);
  }

  TKmlItem* Keep(TKmlItem&& item) {
    TKmlItem* kept = Tree_.NewItem();
    *kept = std::move(item);
    return kept;
  }

  // The times of an item from its TimeStamp and TimeSpan children (or none).
  TKmlDateTime ReadKmlTime(const xmlNode* stamp, const xmlNode* span) {
    TKmlDateTime time;
    const xmlNode* s = stamp;
    if (s && HasChildNodes(s)) time.TimeWhen = ParseIso8601(ChildText("when", s), Context_);
    s = span;
    if (s && HasChildNodes(s)) {
      const TDateTimeZ begin = ParseIso8601(ChildText("begin", s), Context_);
      time.SetSpan(begin, ParseIso8601(ChildText("end", s), Context_));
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
    if (styleUrl) item.StyleUrl = Tree_.Repeated(TextOf(c.StyleUrl, s));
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

  // The fields of a placemark or geometry e as ReadCommonFields reads them,
  // or, for a geometry standing alone (bare), none but the default name.
  void ReadFields(TKmlItem& item, const xmlNode* e, const char* defaultName, bool styleUrl,
                  bool bare) {
    if (bare) {
      if (defaultName) item.Name = defaultName;
      return;
    }
    ReadCommonFields(item, e, defaultName, styleUrl);
  }

  // A placemark m with parent p; with bare, m is a geometry standing alone,
  // read as a placemark of no fields that holds it.
  void ReadPlacemark(const xmlNode* m, TKmlNode* p, bool bare = false) {
    const xmlNode* g = nullptr;
    if (bare) {
      if (TagOf(m) == TTag::MultiTrack || HasName(m, "MultiGeometry") ||
          HasName(m, "GeometryCollection"))
        g = m;
    } else {
      g = FindChild(m, "GeometryCollection");
      if (!g) g = FindChild(m, "MultiGeometry");
      if (!g) g = FindTagChild(m, TTag::MultiTrack);
    }
    TKmlItem* multi = nullptr;
    TKmlNode* geometryParent = p;
    const xmlNode* owner = m;
    if (g) {
      TKmlItem item;
      ReadFields(item, m, "noname", true, bare);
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
    // A bare single geometry is the one child of its placemark.
    const bool alone = bare && !g;
    const xmlNode* c = alone ? m : FirstChild(owner);
    while (c || !after.empty()) {
      if (!c) {
        c = after.back();
        after.pop_back();
        continue;
      }
      const xmlNode* next = alone && c == m ? nullptr : NextSibling(c);
      const TTag tag = TagOf(c);
      if (multi && IsNestedMulti(c->parent, c)) {
        after.push_back(next);
        c = FirstChild(c);
        continue;
      }
      if (tag == TTag::Point || tag == TTag::LineString || tag == TTag::Polygon ||
          tag == TTag::Track) {
        if (!ownerFields) ReadFields(ownerFields.emplace(), owner, nullptr, true, bare);
        TKmlItem fields;
        CopyCommonFields(*ownerFields, fields);
        fields.Kind = KndNotsupported;
        TKmlItem* item = Keep(std::move(fields));
        TKmlNode* node = Tree_.AddNode(geometryParent, item);  // caption and picture follow
        if (multi) multi->DataSet->push_back(item);
        const TGeometryType type = ReadGeometry(c, *item);
        FinishGeometryNode(node, *item, type);
      } else if (tag == TTag::Model) {
        if (!modelFields) ReadFields(modelFields.emplace(), m, "noname (3D model)", false, bare);
        TKmlItem item;
        CopyCommonFields(*modelFields, item);
        item.Kind = KndNotsupported;
        Tree_.AddNode(p, Keep(std::move(item)), ImgModel);
      }
      c = next;
    }
  }

  TGeometryType ReadGeometry(const xmlNode* c, TKmlItem& item) {
    switch (TagOf(c)) {
      case TTag::Point:
        if (HasChildNodes(c)) {
          item.Kind = KndPoint;
          bool keep = true;
          TCoord position = ReadPointCoordinates(c, keep);
          if (!keep) position.Alt.assign(1, '0');
          item.Point = position;
        }
        return TGeometryType::Point;
      case TTag::LineString:
        if (HasChildNodes(c)) {
          bool zero = ZeroAltitude(c);
          item.Kind = KndRoutePoints;
          ReadCoordinateList(c, item, zero);
        }
        return TGeometryType::LineString;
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
        return TGeometryType::Polygon;
      case TTag::Track:
        if (HasChildNodes(c)) {
          item.Kind = KndRoutePoints;
          ReadTrack(c, item);
        }
        return TGeometryType::LineString;
      default:
        return TGeometryType::None;
    }
  }

  // A recorded track: a path whose points come from its "coord" elements,
  // "lon lat alt" each, and carry as their time the "when" element of the
  // same position. Every coord makes a point: one whose time is missing or
  // not readable has none, and whens past the last coord are passed over.
  // The altitude rule is that of line strings, with the track's KML
  // altitudeMode (Google's gx:altitudeMode is not one, as for line strings).
  // A lifted track keeps a mark where its first lifted child stood; children
  // that a lifting read a piece at a time left to the parser follow it, and
  // add to the lifted points.
  void ReadTrack(const xmlNode* c, TKmlItem& item) {
    TTrackPoints read(Context_);
    TTrackPoints* points = &read;
    const xmlNode* mode = nullptr;
    for (const xmlNode* e = FirstChild(c); e; e = NextSibling(e)) {
      if (e->type == XML_COMMENT_NODE) {
        if (TTrackPoints* found = LiftedTrackOf(e)) points = found;
        continue;
      }
      if (e->type != XML_ELEMENT_NODE) continue;
      const std::string_view local = View(e->name);
      if (local == "when")
        points->AddWhen(TextOf(e, Scratch_));
      else if (local == "coord")
        points->AddCoord(TextOf(e, Scratch_));
      else if (!mode && local == "altitudeMode" && !IsGoogleExtensionNamespace(NamespaceUri(e)))
        mode = e;
    }
    bool zero = false;
    if (mode) {
      const std::string_view t = TextOf(mode, Scratch_);
      zero = !t.empty() && t != "absolute";
    }
    item.PathPoints = std::make_unique<TPathPoints>();
    points->MoveTo(*item.PathPoints, zero);
  }

  // The lifted points of a track, when comment e is the mark that the
  // lifting left in the track.
  TTrackPoints* LiftedTrackOf(const xmlNode* e) const {
    return Lifted_ ? Lifted_->TrackOf(View(e->content)) : nullptr;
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

  void FinishGeometryNode(TKmlNode* node, TKmlItem& item, TGeometryType type) {
    switch (item.Kind) {
      case KndPoint:
        if (item.Name.empty()) item.Name = "Point";
        Tree_.FinishNode(node, ImgPoint);
        break;
      case KndRoutePoints:
        if (item.Name.empty())
          item.Name = (type == TGeometryType::Polygon ? "Polygon (" : "Path (") +
                      std::to_string(item.PathPoints->size()) + " points)";
        Tree_.FinishNode(node, type == TGeometryType::Polygon ? ImgPolygon : ImgLineString);
        break;
      default:
        if (item.Name.empty()) item.Name = "noname";
        Tree_.FinishNode(node, ImgUnsupported);
        break;
    }
  }

  TKmlTree& Tree_;
  const TTimeContext& Context_;
  std::string* Spare_;
  TLiftedPoints* Lifted_;
  // Where the text of an element of several nodes is put together.
  std::string Scratch_;
};

}  // namespace

bool WalkKmlRoot(const xmlNode* root, TKmlTree& tree, const TTimeContext& context,
                 std::string* spare, TLiftedPoints* lifted) {
  const xmlNode* first = FirstChild(root);
  if (!first) return false;
  TKmlWalker walker(tree, context, spare, lifted);
  // A root that is itself content, a placemark or a geometry, is read as if
  // it stood inside a kml element; a geometry as a placemark that holds it.
  switch (RootContentOf(root)) {
    case TKmlRootContent::Placemark:
      walker.ReadRootPlacemark(root, false);
      return true;
    case TKmlRootContent::Geometry:
      walker.ReadRootPlacemark(root, true);
      return true;
    case TKmlRootContent::None:
      break;
  }
  walker.WalkKmlNodes(first, nullptr);
  return true;
}

TKmlRootContent RootContentOf(const xmlNode* root) {
  switch (TagOf(root)) {
    case TTag::Placemark:
      return TKmlRootContent::Placemark;
    case TTag::Point:
    case TTag::LineString:
    case TTag::Polygon:
    case TTag::Model:
    case TTag::Track:
    case TTag::MultiTrack:
      return TKmlRootContent::Geometry;
    default:
      return HasName(root, "MultiGeometry") || HasName(root, "GeometryCollection")
                 ? TKmlRootContent::Geometry
                 : TKmlRootContent::None;
  }
}

TKmlWalkPart WalkPartOf(const xmlNode* e) {
  switch (TagOf(e)) {
    case TTag::Document:
    case TTag::Folder:
      return TKmlWalkPart::Container;
    case TTag::Placemark:
    case TTag::GroundOverlay:
    case TTag::ScreenOverlay:
      return TKmlWalkPart::Feature;
    default:
      return TKmlWalkPart::PassedThrough;
  }
}

bool HasKmlContent(const xmlNode* e) {
  return HasChildNodes(e);
}

void WalkKmlFeature(const xmlNode* e, TKmlNode* parent, TKmlTree& tree, const TTimeContext& context,
                    std::string* spare, TLiftedPoints* lifted) {
  TKmlWalker(tree, context, spare, lifted).WalkFeature(e, parent);
}

TKmlNode* AddKmlContainer(const xmlNode* e, TKmlNode* parent, TKmlTree& tree,
                          const TTimeContext& context) {
  return TKmlWalker(tree, context, nullptr, nullptr).AddContainer(e, parent, TKmlItem());
}

void ReadKmlContainerFields(const xmlNode* e, TKmlItem& item, TKmlTree& tree,
                            const TTimeContext& context) {
  TKmlWalker(tree, context, nullptr, nullptr).FillContainerFields(e, item);
}

}  // namespace marovel
