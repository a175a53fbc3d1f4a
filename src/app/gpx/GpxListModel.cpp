#include "gpx/GpxListModel.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "widgets/Images.h"

// How an index names its node
//
// Rows move: the editor removes items and points while the view keeps
// persistent indexes, so an index cannot carry the positions of its node.
// Instead its internal id names the node's PARENT, by record: 0 for the
// top-level rows, otherwise an entry of the registry below, made the first
// time the children of that node are asked for. An entry holds the records
// of its node (the item, the route point or segment, and for a track point
// its segment and number), which do not move while the node lives. The row
// of the index itself is the one thing Qt adjusts on removals; the
// positions of the parent are looked up again whenever they are needed.
//
// Entries are dropped as soon as their records go, so that a new record that
// happens to get the address of a freed one starts without an entry. Ids are
// never handed out twice.

namespace marovel {

namespace {

constexpr size_t kGone = SIZE_MAX;

// Both attribute layouts (waypoint and track point) put the time fourth.
constexpr int kTimeRow = 3;

// Above this many "Time:" lines in reach, a format change repaints the views
// at once instead of line by line.
constexpr size_t kManyTimeLines = 1000;

// Ids are handed out scattered over the whole range: Qt files persistent
// indexes by row + id, and consecutive ids of a million point rows would pile
// up in a few places of that table, making every expansion slower than the
// one before. The mix is a bijection that keeps 0 for 0 only.
quintptr Scatter(uint64_t n) {
  n = (n ^ (n >> 30)) * 0xBF58476D1CE4E5B9ull;
  n = (n ^ (n >> 27)) * 0x94D049BB133111EBull;
  return static_cast<quintptr>(n ^ (n >> 31));
}

// Scatter undone: each step inverted in the reverse order (the multipliers'
// inverses modulo 2^64).
uint64_t Gather(quintptr id) {
  uint64_t n = id;
  n ^= (n >> 31) ^ (n >> 62);
  n *= 0x319642B2D24D8EC3ull;
  n ^= (n >> 27) ^ (n >> 54);
  n *= 0x96DE1B173F119089ull;
  n ^= (n >> 30) ^ (n >> 60);
  return n;
}

// The children of a track point (its attribute lines) carry an id packed
// from the number of its segment's entry and its own number, made without
// an entry: a segment of a million points opened all the way down would
// otherwise need a million of them. Entries are numbered below 2^31.
constexpr uint64_t kPointTag = uint64_t{1} << 63;
constexpr uint64_t kMaxPackedEntry = (uint64_t{1} << 31) - 1;

int ToInt(size_t n) {
  return n > static_cast<size_t>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                  : static_cast<int>(n);
}

// Whether ref names a node of the list's tree as it is now.
bool NamesNode(const TGpxLists& lists, TGpxListKind list, const TGpxNodeRef& ref) {
  if (ref.List != list || ref.IsNull()) return false;
  // Walk down from the top, checking every row against its level.
  TGpxNodeRef walk;
  walk.List = list;
  for (const int64_t row : {ref.Item, ref.Sub, ref.Point, static_cast<int64_t>(ref.Attribute)}) {
    if (row < 0) continue;
    if (static_cast<size_t>(row) >= ChildCount(lists, walk)) return false;
    walk = Child(walk, static_cast<size_t>(row));
  }
  // A ref with a row on a level its list does not have ends up elsewhere.
  return walk == ref;
}

}  // namespace

class TGpxListModel::TRegistry {
 public:
  TRegistry(TGpxLists& lists, TGpxListKind list) : Lists_(lists), List_(list) {}

  // The node whose children carry this id, at its current positions: the
  // root for 0. False when there is no such node (any more).
  bool NodeOf(quintptr id, TGpxNodeRef& ref) {
    ref = {};
    ref.List = List_;
    if (id == 0) return true;
    // A view asks for the same parent row after row.
    if (LastNode_.Valid && LastNode_.Id == id) {
      ref = LastNode_.Ref;
      return true;
    }
    if (!FindNode(id, ref)) return false;
    LastNode_ = {true, id, ref};
    return true;
  }

  bool FindNode(quintptr id, TGpxNodeRef& ref) {
    const auto it = Entries_.find(id);
    if (it == Entries_.end()) return PointOf(id, ref);
    TEntry& e = it->second;
    const size_t item = ItemRowOf(e);
    if (item == kGone) return false;
    ref.Item = static_cast<int64_t>(item);
    if (e.Kind == TKind::Item) return true;
    const size_t sub = SubRowOf(e);
    if (sub == kGone) return false;
    ref.Sub = static_cast<int64_t>(sub);
    if (e.Kind != TKind::TrackPoint) return true;
    const size_t point = static_cast<const TTrkSeg*>(e.Sub)->RowOfNumber(e.Number);
    if (point == kGone) return false;
    ref.Point = static_cast<int64_t>(point);
    return true;
  }

  // The row of that node among its siblings, and the id its own index
  // carries. False for the root and for unknown ids.
  bool RowOf(quintptr id, size_t& row, quintptr& parentId) {
    const auto it = Entries_.find(id);
    if (it == Entries_.end()) {
      // A track point's packed id: its row in its segment.
      const uint64_t raw = Gather(id);
      if ((raw & kPointTag) == 0) return false;
      const auto segment = Entries_.find(Scatter((raw & ~kPointTag) >> 32));
      if (segment == Entries_.end()) return false;
      row = static_cast<const TTrkSeg*>(segment->second.Sub)
                ->RowOfNumber(static_cast<uint32_t>(raw & 0xFFFFFFFFu));
      parentId = segment->first;
      return row != kGone;
    }
    TEntry& e = it->second;
    switch (e.Kind) {
      case TKind::Item:
        row = ItemRowOf(e);
        break;
      case TKind::RoutePoint:
      case TKind::Segment:
        row = SubRowOf(e);
        break;
      case TKind::TrackPoint:
        row = static_cast<const TTrkSeg*>(e.Sub)->RowOfNumber(e.Number);
        break;
    }
    parentId = e.ParentId;
    return row != kGone;
  }

  // The id for the children of an existing node with children (0 for the
  // root), made on first use.
  quintptr IdFor(const TGpxNodeRef& ref) {
    if (ref.IsNull()) return 0;
    if (LastId_.Valid && LastId_.Ref == ref) return LastId_.Id;
    const quintptr id = MakeId(ref);
    LastId_ = {true, id, ref};
    return id;
  }

  quintptr MakeId(const TGpxNodeRef& ref) {
    if (const std::optional<quintptr> packed = PackedId(ref, true)) return *packed;
    TEntry e = Describe(ref);
    const TKey key = KeyOf(e);
    if (const auto it = Ids_.find(key); it != Ids_.end()) return it->second;
    e.ParentId = IdFor(Parent(ref));
    const quintptr id = Scatter(NextId_++);
    Entries_.emplace(id, e);
    Ids_.emplace(key, id);
    return id;
  }

  // The same without making one: no index below a node without an id exists.
  std::optional<quintptr> FindId(const TGpxNodeRef& ref) const {
    if (ref.IsNull()) return 0;
    // Without make, PackedId only looks.
    if (const std::optional<quintptr> packed = const_cast<TRegistry*>(this)->PackedId(ref, false))
      return packed;
    const auto it = Ids_.find(KeyOf(Describe(ref)));
    if (it == Ids_.end()) return std::nullopt;
    return it->second;
  }

  // The ids whose children are attribute lines, "Time:" among them.
  std::vector<quintptr> RecordIds() const {
    const TKind kind = List_ == TGpxListKind::Waypoints ? TKind::Item
                       : List_ == TGpxListKind::Routes  ? TKind::RoutePoint
                                                        : TKind::TrackPoint;
    std::vector<quintptr> ids;
    for (const auto& [id, e] : Entries_)
      if (e.Kind == kind) ids.push_back(id);
    return ids;
  }

  // The ids of the lines of every point of the segments that were opened,
  // up to limit (more: limit + 1 ids, the rest left out): track points'
  // ids are packed, so they are made here.
  std::vector<quintptr> PointIds(size_t limit) {
    std::vector<quintptr> ids;
    std::vector<quintptr> segments;
    for (const auto& [id, e] : Entries_)
      if (e.Kind == TKind::Segment) segments.push_back(id);
    for (const quintptr segment : segments) {
      TGpxNodeRef ref;
      if (!NodeOf(segment, ref)) continue;
      const size_t points = ChildCount(Lists_, ref);
      for (size_t point = 0; point < points; ++point) {
        if (ids.size() > limit) return ids;
        if (const std::optional<quintptr> id = PackedId(Child(ref, point), false))
          ids.push_back(*id);
      }
    }
    return ids;
  }

  // ---- Changes. Each Forget runs after the core change and before the
  // views hear of it.

  void ItemsAppended() {
    ItemRowsValid_ = false;
    Moved();
  }

  // Rows moved or records went: what was looked up last may be wrong now.
  void Moved() {
    LastNode_.Valid = false;
    LastId_.Valid = false;
  }

  // Notes the records of the items about to go.
  void BeginItemRemoval(size_t first, size_t count) {
    Moved();
    Removing_.clear();
    // When every item goes, every entry goes (ForgetRemovedItems).
    if (first == 0 && count == TopLevelCount(Lists_, List_)) return;
    for (size_t row = first; row < first + count; ++row) Removing_.insert(ItemAt(row));
  }

  void ForgetRemovedItems() {
    Moved();
    ItemRowsValid_ = false;
    if (TopLevelCount(Lists_, List_) == 0) {
      Entries_.clear();
      Ids_.clear();
      SubRows_.clear();
    } else {
      ForgetIf([&](const TEntry& e) { return Removing_.count(e.Item) != 0; });
      for (const void* item : Removing_) SubRows_.erase(item);
    }
    Removing_.clear();
  }

  void ForgetRoutePoint(const TRte* route, const TRtePt* point) {
    Moved();
    SubRows_.erase(route);
    Forget({point, 0, TKind::RoutePoint});
  }

  void ForgetSegment(const TTrk* track, const TTrkSeg* segment) {
    Moved();
    SubRows_.erase(track);
    ForgetIf([&](const TEntry& e) { return e.Sub == segment; });
  }

  void ForgetTrackPoint(const TTrkSeg* segment, uint32_t number) {
    Moved();
    Forget({segment, number, TKind::TrackPoint});
  }

 private:
  enum class TKind : uint8_t { Item, RoutePoint, Segment, TrackPoint };

  // A node with children, by its records.
  struct TEntry {
    TKind Kind = TKind::Item;
    uint32_t Number = 0;         // a track point's number in its segment
    const void* Item = nullptr;  // TWpt, TRte or TTrk
    const void* Sub = nullptr;   // TRtePt or TTrkSeg; null for items
    quintptr ParentId = 0;       // what the node's own index carries
    // Where Item and Sub were found last.
    size_t ItemRow = 0;
    size_t SubRow = 0;
  };

  struct TKey {
    const void* Record;  // the item, route point or segment
    uint32_t Number;     // track points: the number within the segment
    TKind Kind;
    bool operator==(const TKey&) const = default;
  };
  struct TKeyHash {
    size_t operator()(const TKey& k) const {
      const uint64_t extra = (uint64_t{k.Number} << 8) | static_cast<uint64_t>(k.Kind);
      return std::hash<const void*>{}(k.Record) ^
             static_cast<size_t>(extra * 0x9E3779B97F4A7C15ull);
    }
  };

  using TRowMap = std::unordered_map<const void*, size_t>;

  // The packed id of a track point's children (make: the segment's entry
  // made when missing); nothing for other nodes, or for a segment whose
  // entry number does not fit, which then get entries.
  std::optional<quintptr> PackedId(const TGpxNodeRef& ref, bool make) {
    if (List_ != TGpxListKind::Tracks || ref.Point < 0 || ref.IsAttribute()) return std::nullopt;
    TGpxNodeRef segmentRef = ref;
    segmentRef.Point = -1;
    const std::optional<quintptr> segment = make ? IdFor(segmentRef) : FindId(segmentRef);
    if (!segment) return std::nullopt;
    const uint64_t entry = Gather(*segment);
    if (entry > kMaxPackedEntry) return std::nullopt;
    const uint32_t number = Lists_.Tracks[static_cast<size_t>(ref.Item)]
                                .Segments[static_cast<size_t>(ref.Sub)]
                                ->PointNumber(static_cast<size_t>(ref.Point));
    return Scatter(kPointTag | (entry << 32) | number);
  }

  // The track point a packed id names, at its current positions.
  bool PointOf(quintptr id, TGpxNodeRef& ref) {
    const uint64_t raw = Gather(id);
    if ((raw & kPointTag) == 0) return false;
    const quintptr segment = Scatter((raw & ~kPointTag) >> 32);
    if (Entries_.find(segment) == Entries_.end() || !NodeOf(segment, ref)) return false;
    const auto* records =
        Lists_.Tracks[static_cast<size_t>(ref.Item)].Segments[static_cast<size_t>(ref.Sub)].get();
    const size_t point = records->RowOfNumber(static_cast<uint32_t>(raw & 0xFFFFFFFFu));
    if (point == kGone) return false;
    ref.Point = static_cast<int64_t>(point);
    return true;
  }

  static TKey KeyOf(const TEntry& e) {
    return {e.Kind == TKind::Item ? e.Item : e.Sub, e.Number, e.Kind};
  }

  const void* ItemAt(size_t row) const {
    switch (List_) {
      case TGpxListKind::Waypoints:
        return &Lists_.Waypoints[row];
      case TGpxListKind::Routes:
        return &Lists_.Routes[row];
      default:
        return &Lists_.Tracks[row];
    }
  }

  // The entry of an existing node, all but ParentId.
  TEntry Describe(const TGpxNodeRef& ref) const {
    TEntry e;
    const auto item = static_cast<size_t>(ref.Item);
    e.Item = ItemAt(item);
    e.ItemRow = item;
    if (ref.Sub < 0) return e;
    const auto sub = static_cast<size_t>(ref.Sub);
    e.SubRow = sub;
    if (List_ == TGpxListKind::Routes) {
      e.Kind = TKind::RoutePoint;
      e.Sub = Lists_.Routes[item].Points[sub].get();
      return e;
    }
    const TTrkSeg* segment = Lists_.Tracks[item].Segments[sub].get();
    e.Sub = segment;
    if (ref.Point < 0) {
      e.Kind = TKind::Segment;
      return e;
    }
    e.Kind = TKind::TrackPoint;
    e.Number = segment->PointNumber(static_cast<size_t>(ref.Point));
    return e;
  }

  // The row of `record` among `count` siblings, at(row) being the record of a
  // row. Rows only move up, when earlier siblings go, so the last row and a
  // few above it are tried before the whole level is mapped.
  template <typename At, typename MapOf>
  static size_t FindRow(const void* record, size_t count, const At& at, size_t& hint,
                        const MapOf& mapOf) {
    constexpr size_t kNearby = 8;
    for (size_t back = 0; back <= kNearby && back <= hint; ++back) {
      const size_t row = hint - back;
      if (row < count && at(row) == record) return hint = row;
    }
    const TRowMap& map = mapOf();
    const auto it = map.find(record);
    if (it == map.end() || it->second >= count || at(it->second) != record) return kGone;
    return hint = it->second;
  }

  template <typename At>
  static void MapRows(TRowMap& map, size_t count, const At& at) {
    map.clear();
    map.reserve(count);
    for (size_t row = 0; row < count; ++row) map.emplace(at(row), row);
  }

  size_t ItemRowOf(TEntry& e) {
    const size_t count = TopLevelCount(Lists_, List_);
    const auto at = [this](size_t row) { return ItemAt(row); };
    return FindRow(e.Item, count, at, e.ItemRow, [&]() -> const TRowMap& {
      if (!ItemRowsValid_) {
        MapRows(ItemRows_, count, at);
        ItemRowsValid_ = true;
      }
      return ItemRows_;
    });
  }

  // The row of e.Sub in its route or track.
  size_t SubRowOf(TEntry& e) {
    if (List_ == TGpxListKind::Routes) return SubRowIn(static_cast<const TRte*>(e.Item)->Points, e);
    return SubRowIn(static_cast<const TTrk*>(e.Item)->Segments, e);
  }

  template <typename T>
  size_t SubRowIn(const std::vector<std::unique_ptr<T>>& children, TEntry& e) {
    const auto at = [&children](size_t row) -> const void* { return children[row].get(); };
    return FindRow(e.Sub, children.size(), at, e.SubRow, [&]() -> const TRowMap& {
      const auto [it, made] = SubRows_.try_emplace(e.Item);
      if (made) MapRows(it->second, children.size(), at);
      return it->second;
    });
  }

  void Forget(const TKey& key) {
    const auto it = Ids_.find(key);
    if (it == Ids_.end()) return;
    Entries_.erase(it->second);
    Ids_.erase(it);
  }

  template <typename Pred>
  void ForgetIf(const Pred& gone) {
    for (auto it = Entries_.begin(); it != Entries_.end();) {
      if (gone(it->second)) {
        Ids_.erase(KeyOf(it->second));
        it = Entries_.erase(it);
      } else {
        ++it;
      }
    }
  }

  TGpxLists& Lists_;
  TGpxListKind List_;
  std::unordered_map<quintptr, TEntry> Entries_;
  std::unordered_map<TKey, quintptr, TKeyHash> Ids_;
  uint64_t NextId_ = 1;  // scattered before use
  // Rows by record, made when a record is not where it was last found:
  // the items of the list, and the children of routes and tracks.
  TRowMap ItemRows_;
  bool ItemRowsValid_ = false;
  std::unordered_map<const void*, TRowMap> SubRows_;
  // The node and the id found last, until rows move.
  struct TLast {
    bool Valid = false;
    quintptr Id = 0;
    TGpxNodeRef Ref;
  };
  TLast LastNode_, LastId_;
  // The records of the items between BeginRemove and EndRemove.
  std::unordered_set<const void*> Removing_;
};

static_assert(sizeof(quintptr) >= sizeof(uint64_t), "node ids need 64 bits");

TGpxListModel::TGpxListModel(TGpxLists& lists, TGpxListKind list, QObject* parent)
    : QAbstractItemModel(parent),
      Lists_(lists),
      List_(list),
      Registry_(std::make_unique<TRegistry>(lists, list)) {}

TGpxListModel::~TGpxListModel() = default;

void TGpxListModel::SetFormats(const TRegionalFormats& formats) {
  Formats_ = formats;
  // Only the "Time:" lines show formats. Lines below nodes without an id
  // have never been shown.
  std::vector<quintptr> ids = Registry_->RecordIds();
  if (List_ == TGpxListKind::Tracks && ids.size() <= kManyTimeLines) {
    const std::vector<quintptr> points = Registry_->PointIds(kManyTimeLines);
    ids.insert(ids.end(), points.begin(), points.end());
  }
  if (ids.size() > kManyTimeLines) {
    emit layoutAboutToBeChanged();
    emit layoutChanged();
    return;
  }
  for (const quintptr id : ids) {
    const QModelIndex time = createIndex(kTimeRow, 0, id);
    emit dataChanged(time, time, {Qt::DisplayRole});
  }
}

TGpxNodeRef TGpxListModel::NodeRef(const QModelIndex& index) const {
  if (!index.isValid() || index.model() != this) return {};
  TGpxNodeRef parent;
  if (!Registry_->NodeOf(index.internalId(), parent)) return {};
  const auto row = static_cast<size_t>(index.row());
  if (row >= ChildCount(Lists_, parent)) return {};
  return Child(parent, row);
}

QModelIndex TGpxListModel::IndexOf(const TGpxNodeRef& ref) const {
  if (!NamesNode(Lists_, List_, ref)) return {};
  return createIndex(ToInt(Row(ref)), 0, Registry_->IdFor(Parent(ref)));
}

void TGpxListModel::NodeChanged(const TGpxNodeRef& ref) {
  if (!NamesNode(Lists_, List_, ref)) return;
  // A line of a record stands for the record.
  const TGpxNodeRef node = ref.IsAttribute() ? Parent(ref) : ref;
  const QModelIndex index = IndexOf(node);
  emit dataChanged(index, index, {Qt::DisplayRole});
  const size_t children = ChildCount(Lists_, node);
  if (children == 0 || !Child(node, 0).IsAttribute()) return;
  if (const std::optional<quintptr> id = Registry_->FindId(node))
    emit dataChanged(createIndex(0, 0, *id), createIndex(ToInt(children - 1), 0, *id),
                     {Qt::DisplayRole});
}

void TGpxListModel::RemoveBelowItem(const TGpxNodeRef& ref) {
  if (!NamesNode(Lists_, List_, ref) || ref.IsAttribute() || ref.Sub < 0) return;
  const QModelIndex parent = IndexOf(Parent(ref));
  const int row = ToInt(Row(ref));
  const auto item = static_cast<size_t>(ref.Item);
  const auto sub = static_cast<size_t>(ref.Sub);
  beginRemoveRows(parent, row, row);
  if (List_ == TGpxListKind::Routes) {
    TRte& route = Lists_.Routes[item];
    const std::unique_ptr<TRtePt> point = std::move(route.Points[sub]);
    route.Points.erase(route.Points.begin() + static_cast<std::ptrdiff_t>(sub));
    Registry_->ForgetRoutePoint(&route, point.get());
  } else if (ref.Point < 0) {
    TTrk& track = Lists_.Tracks[item];
    const std::unique_ptr<TTrkSeg> segment = std::move(track.Segments[sub]);
    track.Segments.erase(track.Segments.begin() + static_cast<std::ptrdiff_t>(sub));
    Registry_->ForgetSegment(&track, segment.get());
  } else {
    TTrkSeg& segment = *Lists_.Tracks[item].Segments[sub];
    const auto point = static_cast<size_t>(ref.Point);
    const uint32_t number = segment.PointNumber(point);
    segment.Remove(point);
    Registry_->ForgetTrackPoint(&segment, number);
  }
  endRemoveRows();
}

void TGpxListModel::BeginAppend(size_t first, size_t count) {
  beginInsertRows({}, ToInt(first), ToInt(first + count - 1));
}

void TGpxListModel::EndAppend() {
  Registry_->ItemsAppended();
  endInsertRows();
}

void TGpxListModel::BeginRemove(size_t first, size_t count) {
  Registry_->BeginItemRemoval(first, count);
  beginRemoveRows({}, ToInt(first), ToInt(first + count - 1));
}

void TGpxListModel::EndRemove() {
  Registry_->ForgetRemovedItems();
  endRemoveRows();
}

void TGpxListModel::Renamed(size_t row) {
  const QModelIndex item = index(ToInt(row), 0);
  emit dataChanged(item, item, {Qt::DisplayRole});
}

QModelIndex TGpxListModel::index(int row, int column, const QModelIndex& parent) const {
  if (row < 0 || column != 0) return {};
  if (!parent.isValid()) {
    if (static_cast<size_t>(row) >= TopLevelCount(Lists_, List_)) return {};
    return createIndex(row, 0, quintptr{0});
  }
  const TGpxNodeRef ref = NodeRef(parent);
  if (ref.IsNull() || static_cast<size_t>(row) >= ChildCount(Lists_, ref)) return {};
  return createIndex(row, 0, Registry_->IdFor(ref));
}

QModelIndex TGpxListModel::parent(const QModelIndex& child) const {
  if (!child.isValid() || child.model() != this) return {};
  size_t row = 0;
  quintptr parentId = 0;
  if (!Registry_->RowOf(child.internalId(), row, parentId)) return {};
  return createIndex(ToInt(row), 0, parentId);
}

int TGpxListModel::rowCount(const QModelIndex& parent) const {
  if (parent.column() > 0) return 0;
  if (!parent.isValid()) return ToInt(TopLevelCount(Lists_, List_));
  const TGpxNodeRef ref = NodeRef(parent);
  return ref.IsNull() ? 0 : ToInt(ChildCount(Lists_, ref));
}

int TGpxListModel::columnCount(const QModelIndex&) const {
  return 1;
}

bool TGpxListModel::hasChildren(const QModelIndex& parent) const {
  return rowCount(parent) > 0;
}

QVariant TGpxListModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole && role != Qt::DecorationRole) return {};
  const TGpxNodeRef ref = NodeRef(index);
  if (ref.IsNull()) return {};
  if (role == Qt::DisplayRole) return QString::fromStdString(Caption(Lists_, ref, Formats_));
  return ItemImage(ImageIndex(ref));
}

Qt::ItemFlags TGpxListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  // Said of the attribute lines, the view skips looking up whether each is
  // expanded: four of the five rows of an open track.
  if (NodeRef(index).IsAttribute())
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

// ---------------------------------------------------------------------------
// TGpxListsObserver

void TGpxListsObserver::BeginAppend(TGpxListKind list, size_t first, size_t count) {
  if (TGpxListModel* model = Of(list)) model->BeginAppend(first, count);
}

void TGpxListsObserver::EndAppend(TGpxListKind list) {
  if (TGpxListModel* model = Of(list)) model->EndAppend();
}

void TGpxListsObserver::BeginRemove(TGpxListKind list, size_t first, size_t count) {
  if (TGpxListModel* model = Of(list)) model->BeginRemove(first, count);
}

void TGpxListsObserver::EndRemove(TGpxListKind list) {
  if (TGpxListModel* model = Of(list)) model->EndRemove();
}

void TGpxListsObserver::Renamed(TGpxListKind list, size_t row) {
  if (TGpxListModel* model = Of(list)) model->Renamed(row);
}

}  // namespace marovel
