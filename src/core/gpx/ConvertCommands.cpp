#include "gpx/ConvertCommands.h"

#include <memory>
#include <utility>
#include <vector>

#include "convert/HtmlConvert.h"
#include "gpx/GpxCoordinates.h"

namespace marovel {

namespace {

// A point as the commands read it: a point item of its own node, or one point
// of a path, read from the path's list without making an item for it.
struct TPointView {
  const TKmlItem* Item = nullptr;
  const TPathPoints* Path = nullptr;
  size_t Index = 0;

  static TPointView OfItem(const TKmlItem* item) { return {item, nullptr, 0}; }
  static TPointView OfPath(const TPathPoints* path, size_t i) { return {nullptr, path, i}; }

  std::string Name() const { return Item ? Item->Name.str() : Path->Name(Index); }
  std::string_view Lat() const { return Item ? Item->Point.Lat() : Path->Lat(Index); }
  std::string_view Lon() const { return Item ? Item->Point.Lon() : Path->Lon(Index); }
  std::string_view Alt() const { return Item ? Item->Point.Alt() : Path->Alt(Index); }
  // A path's points have no texts; those of a recorded track have times.
  TDateTimeZ Time() const { return Item ? ItemTime(*Item) : Path->Time(Index); }
  TSharedText Text() const { return Item ? ItemText(*Item) : TSharedText(); }
  // Whether its latitude and longitude are coordinates GPX takes; the
  // commands leave out the points that have none.
  // Numbers written with an exponent count in their plain form.
  bool Usable() const {
    std::string lat, lon;
    if (Item)
      return IsGpxLatitude(PlainDecimal(Item->Point.Lat(), lat)) &&
             IsGpxLongitude(PlainDecimal(Item->Point.Lon(), lon));
    const TPathPoints::TTexts t = Path->Texts(Index);
    return IsGpxLatitude(PlainDecimal(t.Lat, lat)) && IsGpxLongitude(PlainDecimal(t.Lon, lon));
  }
};

// Points counted by a command: those it can convert, and those it leaves
// out for their coordinates.
struct TPointCount {
  size_t Usable = 0;
  size_t LeftOut = 0;

  void Add(const TPointView& p) { ++(p.Usable() ? Usable : LeftOut); }
  TPointCount& operator+=(const TPointCount& other) {
    Usable += other.Usable;
    LeftOut += other.LeftOut;
    return *this;
  }
};

// An elevation GPX takes, in plain form (see PlainDecimal, which may write
// it at buffer), or none.
std::string_view GpxElevation(std::string_view alt, std::string& buffer) {
  alt = PlainDecimal(alt, buffer);
  return IsGpxDecimal(alt) ? alt : alt.substr(0, 0);  // never null: it is copied
}

// The stored node of a ref, or null for a path point row or a leaf line
// (neither has children that carry items).
const TKmlNode* StoredNode(TKmlNodeRef ref) {
  if (ref.IsNull() || ref.Leaf >= 0 || ref.Point != TKmlNodeRef::NoPoint) return nullptr;
  return ref.Node;
}

// The point view of ref when it carries a point item.
bool PointOf(TKmlNodeRef ref, TPointView& view) {
  if (ref.IsPathPoint()) {
    view = TPointView::OfPath(ref.Node->PathPoints(), ref.Point);
    return true;
  }
  const TKmlNode* node = StoredNode(ref);
  if (!node || !IsPointItem(node->Data())) return false;
  view = TPointView::OfItem(node->Data());
  return true;
}

// Calls f(view) for each direct child of ref that carries a point item, in
// order.
template <typename F>
void ForEachPointChild(TKmlNodeRef ref, F f) {
  const TKmlNode* node = StoredNode(ref);
  if (!node) return;
  for (size_t i = 0; i < node->RealChildCount(); ++i) {
    const TKmlItem* item = node->RealChild(i)->Data();
    if (IsPointItem(item)) f(TPointView::OfItem(item));
  }
  if (const TPathPoints* path = node->PathPoints())
    for (size_t i = 0; i < path->size(); ++i) f(TPointView::OfPath(path, i));
}

// The direct children of ref that carry a point item.
TPointCount CountPointChildren(TKmlNodeRef ref) {
  TPointCount n;
  ForEachPointChild(ref, [&n](const TPointView& p) { n.Add(p); });
  return n;
}

const TKmlItem* ItemOf(TKmlNodeRef ref) {
  const TKmlNode* node = StoredNode(ref);
  return node ? node->Data() : nullptr;
}

const TSharedText kWaypointSymbol("Waypoint");

template <typename T>
void FillWaypointFields(T& wpt, const TPointView& p) {
  std::string latBuffer, lonBuffer, eleBuffer;
  const std::string_view lat = PlainDecimal(p.Lat(), latBuffer);
  const std::string_view lon = PlainDecimal(p.Lon(), lonBuffer);
  const std::string_view ele = GpxElevation(p.Alt(), eleBuffer);
  // Mostly the item's own texts: the waypoint then shares them.
  const auto same = [](std::string_view a, std::string_view b) {
    return a.data() == b.data() && a.size() == b.size();
  };
  if (p.Item && same(lat, p.Lat()) && same(lon, p.Lon()) && same(ele, p.Alt()))
    wpt.SharePosition(p.Item->Point.Text());
  else
    wpt.SetPosition(lat, lon, ele);
  wpt.Time = p.Time();
  wpt.Cmt = p.Text();
  wpt.Desc = wpt.Cmt;
  wpt.Sym = kWaypointSymbol;
}

std::unique_ptr<TWpt> MakeWpt(const TPointView& p, std::string name) {
  auto wpt = std::make_unique<TWpt>();
  FillWaypointFields(*wpt, p);
  wpt->Name = std::move(name);
  return wpt;
}

std::unique_ptr<TRtePt> MakeRtePt(const TPointView& p, std::string name) {
  auto pt = std::make_unique<TRtePt>();
  FillWaypointFields(*pt, p);
  pt->Name = std::move(name);
  return pt;
}

// Appends the point to the segment, or counts it as left out.
void AppendTrkPt(TTrkSeg& seg, const TPointView& p, size_t& leftOut) {
  // Numbers written with an exponent go in their plain form.
  std::string latBuffer, lonBuffer, altBuffer;
  if (p.Path) {
    const TPathPoints::TTexts t = p.Path->Texts(p.Index);
    const std::string_view lat = PlainDecimal(t.Lat, latBuffer);
    const std::string_view lon = PlainDecimal(t.Lon, lonBuffer);
    if (!IsGpxLatitude(lat) || !IsGpxLongitude(lon)) {
      ++leftOut;
      return;
    }
    seg.Append(lat, lon, GpxElevation(t.Alt, altBuffer), p.Path->Time(p.Index));
    return;
  }
  if (!p.Usable()) {
    ++leftOut;
    return;
  }
  seg.Append(PlainDecimal(p.Lat(), latBuffer), PlainDecimal(p.Lon(), lonBuffer),
             GpxElevation(p.Alt(), altBuffer), p.Time());
}

// The bytes a field takes in a segment's text (see TTrkSeg::Append).
size_t SegmentFieldBytes(std::string_view field) {
  return field.substr(0, field.find('\0')).size() + 1;
}

// The room the points of a path take in a segment (see AppendTrkPt),
// exactly when every point is kept: a quick pass over them costs less than a
// buffer bigger than needed, held as long as the list lives.
void ReserveFor(TTrkSeg& seg, const TPathPoints& path) {
  std::string buffer;
  size_t bytes = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    const TPathPoints::TTexts t = path.Texts(i);
    bytes += SegmentFieldBytes(PlainDecimal(t.Lat, buffer)) +
             SegmentFieldBytes(PlainDecimal(t.Lon, buffer)) +
             SegmentFieldBytes(PlainDecimal(t.Alt, buffer));
  }
  seg.Reserve(path.size(), bytes, path.HasTimes());
}

// The item's name, or the selected node's caption when it is empty.
std::string NameOrSelectedCaption(const TKmlItem& item, const TConvertContext& c) {
  return item.Name.empty() ? Caption(c.Selected) : item.Name.str();
}

void Notice(TConvertContext& c, const std::string& text) {
  ShowMessage(c.Messages, text, IconInformation);
}

std::string Quoted(const std::string& name) {
  return "\"" + name + "\"";
}

// The notice that follows a command's own messages when it left out points
// whose coordinates GPX cannot take.
void LeftOutNotice(TConvertContext& c, size_t leftOut) {
  if (leftOut == 1)
    Notice(c, "1 point does not have valid coordinates, it was left out.");
  else if (leftOut > 1)
    Notice(c,
           std::to_string(leftOut) + " points do not have valid coordinates, they were left out.");
}

// The notice of a command that found no point to convert ("folder", "route"
// or "track"); true when it was shown. When there were points, all of them
// without valid coordinates, the count of those left out says it alone: the
// item does have waypoints, none that GPX can take.
bool NoPointsNotice(TConvertContext& c, const char* what, const std::string& name,
                    const TPointCount& n) {
  if (n.Usable != 0) return false;
  if (n.LeftOut > 0)
    LeftOutNotice(c, n.LeftOut);
  else
    Notice(c, std::string("The ") + what + " " + Quoted(name) +
                  " does not have waypoints, cannot continue.");
  return true;
}

// The points of the paths in a multi-geometry placemark's list.
TPointCount CountDataSetPoints(const TKmlItem& item) {
  TPointCount n;
  for (const TKmlItem* entry : *item.DataSet) {
    if (entry->Kind != KndRoutePoints || !entry->PathPoints) continue;
    const TPathPoints& path = *entry->PathPoints;
    for (size_t i = 0; i < path.size(); ++i) n.Add(TPointView::OfPath(&path, i));
  }
  return n;
}

// Calls f(path) for each path entry of a multi-geometry placemark's list.
template <typename F>
void ForEachDataSetPath(const TKmlItem& item, F f) {
  for (const TKmlItem* entry : *item.DataSet)
    if (entry->Kind == KndRoutePoints && entry->PathPoints) f(*entry->PathPoints);
}

}  // namespace

// ---------------------------------------------------------------------------
// Item rules

bool IsPointItem(const TKmlItem* item) {
  return item && (item->Kind == KndPoint || item->Kind == KndRtePoint);
}

TDateTimeZ ItemTime(const TKmlItem& item) {
  TDateTimeZ t;
  if (item.Time.TimeWhen.Exists)
    t = item.Time.TimeWhen;
  else if (item.Time.TimeBegin().Exists)
    t = item.Time.TimeBegin();
  else if (item.Time.TimeEnd().Exists)
    t = item.Time.TimeEnd();
  else
    return {};
  t.Exists = true;
  return t;
}

TSharedText ItemText(const TKmlItem& item) {
  // Mostly the description is plain text already: the records share it.
  if (item.Snippet.empty() && HtmlToTextKeeps(item.Description)) return item.Description;
  std::string desc = HtmlToText(item.Description);
  if (item.Snippet.empty()) {
    if (desc == item.Description) return item.Description;
    return TSharedText(desc);
  }
  std::string text = item.Snippet;
  if (!desc.empty()) {
    if (!text.empty()) text += ' ';
    text += desc;
  }
  return text;
}

// ---------------------------------------------------------------------------
// Commands

TFinishedOn AddWaypoint(TConvertContext& c, TKmlNodeRef node) {
  // The menu and the drops bring only point nodes here; anything else with
  // an item is taken as a point all the same, as its position is.
  TPointView p;
  if (!PointOf(node, p)) {
    const TKmlItem* item = ItemOf(node);
    if (!item) return TFinishedOn::Nothing;
    p = TPointView::OfItem(item);
  }
  if (!p.Usable()) {
    LeftOutNotice(c, 1);
    return TFinishedOn::Nothing;
  }
  std::string name = p.Name();
  if (name.empty()) name = Caption(c.Selected);
  name = UniqueWaypointName(c.Lists, name);
  AddWaypointNode(c.Lists, MakeWpt(p, std::move(name)));
  return TFinishedOn::Waypoints;
}

TFinishedOn AddFolderWaypoints(TConvertContext& c, TKmlNodeRef folderNode) {
  const TPointCount count = CountPointChildren(folderNode);
  const size_t n = count.Usable;
  if (NoPointsNotice(c, "folder", Caption(folderNode), count)) return TFinishedOn::Nothing;
  TBusyScope busy(c.Feedback, TWorkKind::Build, n);
  const TKmlItem* folder = ItemOf(folderNode);
  size_t j = 0;
  ForEachPointChild(folderNode, [&](const TPointView& p) {
    if (!p.Usable()) return;
    // A child's caption is its item's name, so an empty name stays empty.
    auto wpt = MakeWpt(p, UniqueWaypointName(c.Lists, p.Name()));
    if (!wpt->Time.Exists && folder) {
      const TKmlDateTime& ft = folder->Time;
      if (ft.TimeWhen.Exists)
        wpt->Time = ft.TimeWhen;
      else if (j == 0 && ft.TimeBegin().Exists)
        wpt->Time = ft.TimeBegin();
      else if (j == n - 1 && ft.TimeEnd().Exists)
        wpt->Time = ft.TimeEnd();
    }
    AddWaypointNode(c.Lists, std::move(wpt));
    ++j;
  });
  LeftOutNotice(c, count.LeftOut);
  return TFinishedOn::Waypoints;
}

TFinishedOn AddFolderWaysAsRoute(TConvertContext& c, TKmlNodeRef folderNode) {
  const TKmlItem* item = ItemOf(folderNode);
  if (!item) return TFinishedOn::Nothing;
  const std::string name = UniqueRouteName(c.Lists, NameOrSelectedCaption(*item, c));
  const TPointCount count = CountPointChildren(folderNode);
  const size_t n = count.Usable;
  if (NoPointsNotice(c, "route", name, count)) return TFinishedOn::Nothing;
  if (n == 1) {
    Notice(c, "The route " + Quoted(name) + " has only one waypoint, cannot continue.");
    LeftOutNotice(c, count.LeftOut);
    return TFinishedOn::Nothing;
  }
  TBusyScope busy(c.Feedback, TWorkKind::Build, n);
  auto rte = std::make_unique<TRte>();
  rte->Name = name;
  rte->Points.reserve(n);
  size_t j = 0;
  ForEachPointChild(folderNode, [&](const TPointView& p) {
    if (!p.Usable()) return;
    ++j;
    std::string ptName = p.Name();
    if (ptName.empty()) ptName = "Point " + std::to_string(j);
    rte->Points.push_back(MakeRtePt(p, std::move(ptName)));
  });
  AddRouteNode(c.Lists, std::move(rte));
  LeftOutNotice(c, count.LeftOut);
  return TFinishedOn::Routes;
}

TFinishedOn AddFolderWaysAsTrack(TConvertContext& c, TKmlNodeRef folderNode) {
  const TKmlItem* item = ItemOf(folderNode);
  if (!item) return TFinishedOn::Nothing;
  const std::string name = UniqueTrackName(c.Lists, NameOrSelectedCaption(*item, c));
  const TKmlNode* node = StoredNode(folderNode);
  // A folder whose first entry is a path with points gives that path.
  TKmlNodeRef source = folderNode;
  if (ChildCount(folderNode) > 0) {
    const TKmlNodeRef first = Child(folderNode, 0);
    const TKmlNode* firstNode = StoredNode(first);
    if (firstNode && firstNode->Data() && firstNode->Data()->Kind == KndRoutePoints &&
        firstNode->ChildCount() > 0)
      source = first;
  }
  // Counted: the points among the children and in every path among them;
  // converted: those of the source. The segment is built first, its points'
  // coordinates checked on the way; the others are looked at only when it
  // comes out empty.
  size_t n = node->PointCount();
  for (size_t i = 0; i < node->RealChildCount(); ++i) {
    const TKmlNode* child = node->RealChild(i);
    if (IsPointItem(child->Data())) ++n;
    if (child->Data() && child->Data()->Kind == KndRoutePoints) n += child->PointCount();
  }
  auto trk = std::make_unique<TTrk>();
  trk->Name = name;
  auto seg = std::make_unique<TTrkSeg>();
  size_t leftOut = 0;
  if (n > 0) {
    TBusyScope busy(c.Feedback, TWorkKind::Build, n);
    if (const TKmlNode* sourceNode = StoredNode(source); sourceNode && sourceNode->PathPoints())
      ReserveFor(*seg, *sourceNode->PathPoints());
    ForEachPointChild(source, [&](const TPointView& p) { AppendTrkPt(*seg, p, leftOut); });
  }
  if (seg->empty()) {
    TPointCount count = CountPointChildren(folderNode);
    for (size_t i = 0; i < node->RealChildCount(); ++i) {
      const TKmlNode* child = node->RealChild(i);
      if (child->Data() && child->Data()->Kind == KndRoutePoints)
        count += CountPointChildren({child});
    }
    if (count.Usable == 0) {
      NoPointsNotice(c, "track", name, {0, leftOut});
      return TFinishedOn::Nothing;
    }
  }
  trk->Segments.push_back(std::move(seg));
  AddTrackNode(c.Lists, std::move(trk));
  LeftOutNotice(c, leftOut);
  return TFinishedOn::Tracks;
}

TFinishedOn AddTrkSegWaysAsTrack(TConvertContext& c, TKmlNodeRef nodeSelected) {
  const TKmlItem* item = ItemOf(nodeSelected);
  if (!item || !item->DataSet) return TFinishedOn::Nothing;
  const std::string name = UniqueTrackName(c.Lists, NameOrSelectedCaption(*item, c));
  // Built first, the points' coordinates checked on the way.
  size_t n = 0, leftOut = 0;
  ForEachDataSetPath(*item, [&n](const TPathPoints& path) { n += path.size(); });
  auto trk = std::make_unique<TTrk>();
  trk->Name = name;
  size_t made = 0;
  if (n > 0) {
    TBusyScope busy(c.Feedback, TWorkKind::Build, n);
    ForEachDataSetPath(*item, [&](const TPathPoints& path) {
      auto seg = std::make_unique<TTrkSeg>();
      ReserveFor(*seg, path);
      for (size_t i = 0; i < path.size(); ++i)
        AppendTrkPt(*seg, TPointView::OfPath(&path, i), leftOut);
      made += seg->size();
      trk->Segments.push_back(std::move(seg));
    });
  }
  if (NoPointsNotice(c, "track", name, {made, leftOut})) return TFinishedOn::Nothing;
  AddTrackNode(c.Lists, std::move(trk));
  LeftOutNotice(c, leftOut);
  return TFinishedOn::Tracks;
}

TFinishedOn AddTrkSegWaysAsRoute(TConvertContext& c, TKmlNodeRef nodeSelected) {
  const TKmlItem* item = ItemOf(nodeSelected);
  if (!item || !item->DataSet) return TFinishedOn::Nothing;
  const std::string name =
      UniqueRouteName(c.Lists, item->Name.empty() ? Caption(nodeSelected) : item->Name.str());
  const TPointCount count = CountDataSetPoints(*item);
  if (NoPointsNotice(c, "track", name, count)) return TFinishedOn::Nothing;
  TBusyScope busy(c.Feedback, TWorkKind::Build, count.Usable);
  auto rte = std::make_unique<TRte>();
  rte->Name = name;
  rte->Points.reserve(count.Usable);
  ForEachDataSetPath(*item, [&](const TPathPoints& path) {
    for (size_t i = 0; i < path.size(); ++i) {
      const TPointView p = TPointView::OfPath(&path, i);
      if (p.Usable()) rte->Points.push_back(MakeRtePt(p, path.Name(i)));
    }
  });
  AddRouteNode(c.Lists, std::move(rte));
  LeftOutNotice(c, count.LeftOut);
  return TFinishedOn::Routes;
}

TFinishedOn AddTrkSegAllWays(TConvertContext& c, TKmlNodeRef nodeSelected) {
  const TKmlItem* item = ItemOf(nodeSelected);
  if (!item || !item->DataSet) return TFinishedOn::Nothing;
  const TPointCount count = CountDataSetPoints(*item);
  const std::string name = item->Name.empty() ? Caption(nodeSelected) : item->Name.str();
  if (NoPointsNotice(c, "track", name, count)) return TFinishedOn::Nothing;
  TBusyScope busy(c.Feedback, TWorkKind::Build, count.Usable);
  ForEachDataSetPath(*item, [&](const TPathPoints& path) {
    for (size_t i = 0; i < path.size(); ++i) {
      const TPointView p = TPointView::OfPath(&path, i);
      if (p.Usable())
        AddWaypointNode(c.Lists, MakeWpt(p, UniqueWaypointName(c.Lists, path.Name(i))));
    }
  });
  LeftOutNotice(c, count.LeftOut);
  return TFinishedOn::Waypoints;
}

// ---------------------------------------------------------------------------
// Counting

size_t CountPointItems(const TKmlTree& tree, TKmlNodeRef ref) {
  if (ref.IsNull()) {
    size_t n = 0;
    for (size_t i = 0; i < tree.TopLevelCount(); ++i)
      n += CountPointItems(tree, tree.TopLevelRef(i));
    return n;
  }
  if (ref.Leaf >= 0) return 0;
  if (ref.IsPathPoint()) return 1;
  // A stored node and everything below it, without recursion.
  size_t n = 0;
  std::vector<const TKmlNode*> stack{ref.Node};
  while (!stack.empty()) {
    const TKmlNode* node = stack.back();
    stack.pop_back();
    if (IsPointItem(node->Data())) ++n;
    n += node->PointCount();
    for (size_t i = 0; i < node->RealChildCount(); ++i) stack.push_back(node->RealChild(i));
  }
  return n;
}

void CountWaypointsCommand(const TKmlTree& tree, TKmlNodeRef selected, ITaskMessages& messages,
                           IWorkFeedback& feedback) {
  if (tree.Empty()) {
    ShowMessage(messages, "No items to count", IconInformation);
    return;
  }
  size_t n = 0;
  {
    TBusyScope busy(feedback, TWorkKind::Build, tree.NodeCount());
    n = CountPointItems(tree, selected);
  }
  ShowMessage(messages, std::to_string(n) + " waypoints", IconInformation);
}

}  // namespace marovel
