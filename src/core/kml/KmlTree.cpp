#include "kml/KmlTree.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

#include "platform/MemoryPages.h"

namespace marovel {

const char* KindName(TKind kind) {
  switch (kind) {
    case KndDocument:
      return "KndDocument";
    case KndFolder:
      return "KndFolder";
    case KndPoint:
      return "KndPoint";
    case KndRouteSegments:
      return "KndRouteSegments";
    case KndRoutePoints:
      return "KndRoutePoints";
    case KndRtePoint:
      return "KndRtePoint";
    case KndNotsupported:
      return "KndNotsupported";
  }
  return "";
}

namespace {
const char* const kLeafPrefix[3] = {"Lat: ", "Lon: ", "Alt: "};
}  // namespace

long long TKmlItem::ListSize() const {
  if (DataSet) return static_cast<long long>(DataSet->size());
  if (PathPoints) return static_cast<long long>(PathPoints->size());
  return -1;
}

// ---------------------------------------------------------------------------
// TKmlDateTime

namespace {
bool IsEmptyValue(const TDateTimeZ& t) {
  return t.DateTime == 0.0 && t.TimeZone == 0 && !t.Exists;
}
const TDateTimeZ kNoTime;
}  // namespace

TKmlDateTime& TKmlDateTime::operator=(const TKmlDateTime& other) {
  if (this == &other) return *this;
  TimeWhen = other.TimeWhen;
  if (other.Span_)
    Span_ = std::make_unique<std::array<TDateTimeZ, 2>>(*other.Span_);
  else
    Span_.reset();
  return *this;
}

const TDateTimeZ& TKmlDateTime::TimeBegin() const {
  return Span_ ? (*Span_)[0] : kNoTime;
}

const TDateTimeZ& TKmlDateTime::TimeEnd() const {
  return Span_ ? (*Span_)[1] : kNoTime;
}

void TKmlDateTime::SetSpan(const TDateTimeZ& begin, const TDateTimeZ& end) {
  if (IsEmptyValue(begin) && IsEmptyValue(end))
    Span_.reset();
  else
    Span_ = std::make_unique<std::array<TDateTimeZ, 2>>(std::array<TDateTimeZ, 2>{begin, end});
}

// ---------------------------------------------------------------------------
// TItemPoint

TItemPoint& TItemPoint::operator=(const TCoord& coord) {
  if (coord.Lat.empty() && coord.Lon.empty() && coord.Alt.empty()) {
    Text_ = TSharedText();
    return *this;
  }
  std::string text;
  text.reserve(coord.Lat.size() + coord.Lon.size() + coord.Alt.size() + 2);
  text += coord.Lat;
  text += '\0';
  text += coord.Lon;
  text += '\0';
  text += coord.Alt;
  Text_ = text;
  return *this;
}

void TItemPoint::SetAlt(std::string_view alt) {
  TCoord coord = Coord();
  coord.Alt = alt;
  *this = coord;
}

// The texts hold no NUL of their own (XML text cannot carry one).
std::string_view TItemPoint::Field(int field) const {
  return NulSeparatedField(Text_.view(), field);
}

// ---------------------------------------------------------------------------
// TPathPoints

std::string_view TPathPoints::Lon(size_t i) const {
  return Texts(i).Lon;
}
std::string_view TPathPoints::Lat(size_t i) const {
  return Texts(i).Lat;
}
std::string_view TPathPoints::Alt(size_t i) const {
  return Texts(i).Alt;
}

// "lon,lat" or "lon,lat,alt"; a value that is not there is "0". The text ends
// with a NUL (std::string), which is no number character, so no run can go
// past it.
TPathPoints::TTexts TPathPoints::Texts(size_t i) const {
  TTexts texts{"0", "0", "0"};
  std::string_view* const fields[] = {&texts.Lon, &texts.Lat, &texts.Alt};
  const char* p = Text_.data() + Starts_[i];
  for (std::string_view* field : fields) {
    const char* start = p;
    while (CoordinateCharClass(*p) != CoordNotNumber) ++p;
    *field = {start, static_cast<size_t>(p - start)};
    if (*p != ',') break;
    ++p;
  }
  if (ZeroAltitude_) texts.Alt = "0";
  return texts;
}

TCoord TPathPoints::Coord(size_t i) const {
  return {std::string(Lat(i)), std::string(Lon(i)), std::string(Alt(i))};
}

std::string TPathPoints::Name(size_t i) const {
  return "Point " + std::to_string(i + 1);
}

TKmlItem TPathPoints::Item(size_t i) const {
  TKmlItem item;
  item.Name = Name(i);
  item.Kind = KndRtePoint;
  item.Point = Coord(i);
  item.Time.TimeWhen = Time(i);
  return item;
}

const TKmlItem& TPathPoints::KeptItem(size_t i) const {
  if (!Kept_) Kept_ = std::make_unique<std::unordered_map<size_t, std::unique_ptr<TKmlItem>>>();
  std::unique_ptr<TKmlItem>& kept = (*Kept_)[i];
  if (!kept) kept = std::make_unique<TKmlItem>(Item(i));
  return *kept;
}

void TPathPoints::SetText(std::string text) {
  // Offsets are 32 bits (a coordinates text is at most about 1 GB).
  if (text.size() >= UINT32_MAX) throw std::bad_alloc();
  Text_ = std::move(text);
  // A blank after the text ends a last "lon,lat" before anything AddCopy
  // appends.
  Text_ += ' ';
}

void TPathPoints::AddInPlace(size_t start) {
  assert(start < Text_.size());
  Starts_.push_back(static_cast<uint32_t>(start));
}

void TPathPoints::AddCopy(std::string_view lon, std::string_view lat, std::string_view alt) {
  const size_t start = Text_.size();
  if (start + lon.size() + lat.size() + alt.size() + 3 > UINT32_MAX) throw std::bad_alloc();
  Text_ += lon;
  Text_ += ',';
  Text_ += lat;
  Text_ += ',';
  Text_ += alt;
  Text_ += ' ';
  Starts_.push_back(static_cast<uint32_t>(start));
}

// ---------------------------------------------------------------------------
// Nodes and refs

std::string TKmlNode::Caption() const {
  return CaptionIsName_ && Data_ ? Data_->Name.str() : std::string();
}

size_t TKmlNode::PointCount() const {
  const TPathPoints* points = PathPoints();
  return points ? points->size() : 0;
}

std::string Caption(TKmlNodeRef ref) {
  if (!ref.Node) return {};
  if (ref.Point != TKmlNodeRef::NoPoint) {
    const TPathPoints& points = *ref.Node->PathPoints();
    if (ref.Leaf < 0) return points.Name(ref.Point);
    const std::string_view value = ref.Leaf == 0   ? points.Lat(ref.Point)
                                   : ref.Leaf == 1 ? points.Lon(ref.Point)
                                                   : points.Alt(ref.Point);
    return kLeafPrefix[ref.Leaf] + std::string(value);
  }
  if (ref.Leaf < 0) return ref.Node->Caption();
  const TItemPoint& p = ref.Node->Data()->Point;
  const std::string_view value = ref.Leaf == 0 ? p.Lat() : ref.Leaf == 1 ? p.Lon() : p.Alt();
  return kLeafPrefix[ref.Leaf] + std::string(value);
}

int ImageIndex(TKmlNodeRef ref) {
  if (!ref.Node) return ImgNone;
  if (ref.Leaf >= 0) return ref.Leaf == 2 ? ImgAlt : ImgLatLon;
  if (ref.Point != TKmlNodeRef::NoPoint) return ImgPathPoint;
  return ref.Node->ImageIndex();
}

const TKmlItem* Data(TKmlNodeRef ref) {
  if (!ref.Node || ref.Leaf >= 0) return nullptr;
  if (ref.Point != TKmlNodeRef::NoPoint) return &ref.Node->PathPoints()->KeptItem(ref.Point);
  return ref.Node->Data();
}

TKmlNodeRef Parent(TKmlNodeRef ref) {
  if (!ref.Node) return {};
  if (ref.Leaf >= 0) return {ref.Node, ref.Point, -1};
  if (ref.Point != TKmlNodeRef::NoPoint) return {ref.Node};
  return {ref.Node->Parent()};
}

size_t Row(TKmlNodeRef ref) {
  if (!ref.Node) return 0;
  if (ref.Leaf >= 0) {
    const size_t before = ref.Point != TKmlNodeRef::NoPoint ? 0 : ref.Node->RealChildCount();
    return before + static_cast<size_t>(ref.Leaf);
  }
  if (ref.Point != TKmlNodeRef::NoPoint) return ref.Node->RealChildCount() + ref.Point;
  return ref.Node->Row();
}

size_t ChildCount(TKmlNodeRef ref) {
  if (!ref.Node || ref.Leaf >= 0) return 0;
  if (ref.Point != TKmlNodeRef::NoPoint) return 3;
  return ref.Node->ChildCount();
}

TKmlNodeRef Child(TKmlNodeRef ref, size_t row) {
  if (!ref.Node || ref.Leaf >= 0) return {};
  if (ref.Point != TKmlNodeRef::NoPoint)
    return row < 3 ? TKmlNodeRef{ref.Node, ref.Point, static_cast<int>(row)} : TKmlNodeRef{};
  const size_t real = ref.Node->RealChildCount();
  if (row < real) return {ref.Node->RealChild(row)};
  row -= real;
  if (row < ref.Node->LeafCount()) return {ref.Node, TKmlNodeRef::NoPoint, static_cast<int>(row)};
  if (row < ref.Node->PointCount()) return {ref.Node, row, -1};
  return {};
}

// Ids: the low three bits say what the rest is.
//   0      the address of a stored node (never 0 itself)
//   1-3    the address of a stored point node, leaf line 0-2
//   4      the tree-wide number of a path point, its row
//   5-7    the same, leaf line 0-2
static_assert(alignof(TKmlNode) >= 8, "leaf numbers are packed into the low bits of node pointers");

uint64_t TKmlTree::ToId(TKmlNodeRef ref) const {
  if (!ref.Node) return 0;
  const uint64_t leaf = static_cast<uint64_t>(ref.Leaf + 1);
  if (ref.Point == TKmlNodeRef::NoPoint) return reinterpret_cast<uintptr_t>(ref.Node) | leaf;
  return ((ref.Node->FirstPointId_ + ref.Point) << 3) | 4 | leaf;
}

TKmlNodeRef TKmlTree::FromId(uint64_t id) const {
  if (id == 0) return {};
  const int tag = static_cast<int>(id & 7);
  if (tag < 4)
    return {reinterpret_cast<const TKmlNode*>(static_cast<uintptr_t>(id & ~uint64_t{7})),
            TKmlNodeRef::NoPoint, tag - 1};
  // The path whose numbers hold this one: the last one starting at or
  // before it.
  const uint64_t number = id >> 3;
  auto after =
      std::upper_bound(Paths_.begin(), Paths_.end(), number,
                       [](uint64_t n, const TKmlNode* path) { return n < path->FirstPointId_; });
  if (after == Paths_.begin()) return {};
  const TKmlNode* path = *(after - 1);
  const uint64_t point = number - path->FirstPointId_;
  if (point >= path->PointCount()) return {};
  return {path, static_cast<size_t>(point), tag - 5};
}

// Objects of one type in blocks that never move: few allocations, stable
// addresses, and freeing a million of them needs no recursion. The first
// blocks are small heap blocks, so a small tree stays small. Later blocks are
// 2 MiB mappings of their own (aligned, so a kernel that uses huge pages on
// its own can), which go back to the system when the tree is released. They
// are not marked for huge pages: where the kernel compacts memory on demand
// for such regions, loads stalled now and then for up to a second.
template <typename T>
class TKmlTree::TStore {
 public:
  TStore() = default;
  TStore(const TStore&) = delete;
  TStore& operator=(const TStore&) = delete;
  ~TStore() { Clear(); }

  T* Add() {
    if (Blocks_.empty() || Blocks_.back().Count == Blocks_.back().Capacity) NewBlock();
    TBlock& block = Blocks_.back();
    T* object = ::new (static_cast<void*>(block.Objects + block.Count)) T();
    ++block.Count;
    return object;
  }

  size_t Size() const {
    size_t size = 0;
    for (const TBlock& block : Blocks_) size += block.Count;
    return size;
  }

  // Calls f on every object from number first on, the last first.
  template <typename F>
  void ForEachBackTo(size_t first, F f) {
    size_t end = Size();
    for (size_t b = Blocks_.size(); b-- > 0 && end > first;) {
      TBlock& block = Blocks_[b];
      const size_t start = end - block.Count;
      for (size_t i = block.Count; i-- > 0 && start + i >= first;) f(block.Objects[i]);
      end = start;
    }
  }

  // Destroys the objects from number size on.
  void Truncate(size_t size) {
    size_t end = Size();
    while (!Blocks_.empty() && end > size) {
      TBlock& block = Blocks_.back();
      const size_t start = end - block.Count;
      const size_t keep = size > start ? size - start : 0;
      if constexpr (!std::is_trivially_destructible_v<T>)
        for (size_t i = keep; i < block.Count; ++i) block.Objects[i].~T();
      block.Count = keep;
      if (keep == 0) {
        Free(block);
        Blocks_.pop_back();
      }
      end = start;
    }
  }

  void Clear() {
    for (TBlock& block : Blocks_) {
      if constexpr (!std::is_trivially_destructible_v<T>)
        for (size_t i = 0; i < block.Count; ++i) block.Objects[i].~T();
      Free(block);
    }
    Blocks_.clear();
    Blocks_.shrink_to_fit();
  }

 private:
  struct TBlock {
    T* Objects = nullptr;
    size_t Count = 0;
    size_t Capacity = 0;
    bool Mapped = false;
  };

  static constexpr size_t kSmallBlocks = 8;
  static constexpr size_t kSmallCapacity = 64;
  static constexpr size_t kHugeBytes = size_t{2} << 20;
  static_assert(sizeof(T) <= kHugeBytes);
  static_assert(alignof(T) <= alignof(std::max_align_t));

  void NewBlock() {
    // Room first: nothing below may throw with a block in hand.
    if (Blocks_.size() == Blocks_.capacity())
      Blocks_.reserve(Blocks_.empty() ? 16 : 2 * Blocks_.size());
    TBlock block;
    if (Blocks_.size() >= kSmallBlocks) {
      block.Objects = static_cast<T*>(MapAligned(kHugeBytes));
      if (block.Objects) {
        block.Capacity = kHugeBytes / sizeof(T);
        block.Mapped = true;
      }
    }
    if (!block.Objects) {
      block.Objects = static_cast<T*>(::operator new(kSmallCapacity * sizeof(T)));
      block.Capacity = kSmallCapacity;
    }
    Blocks_.push_back(block);
  }

  static void Free(const TBlock& block) {
    if (block.Mapped)
      UnmapAligned(block.Objects, kHugeBytes);
    else
      ::operator delete(block.Objects);
  }

  std::vector<TBlock> Blocks_;
};

TKmlTree::TKmlTree()
    : NodeStore_(std::make_unique<TStore<TKmlNode>>()),
      ItemStore_(std::make_unique<TStore<TKmlItem>>()) {}

TKmlTree::~TKmlTree() = default;

TKmlItem* TKmlTree::NewItem() {
  return ItemStore_->Add();
}

TKmlNode* TKmlTree::AddNode(TKmlNode* parent, TKmlItem* item) {
  if (parent && !parent->Children_) parent->Children_ = std::make_unique<std::vector<TKmlNode*>>();
  std::vector<TKmlNode*>& siblings = parent ? *parent->Children_ : TopLevel_;
  TKmlNode* node = NodeStore_->Add();
  node->Parent_ = parent;
  node->Data_ = item;
  node->Row_ = static_cast<uint32_t>(siblings.size());
  siblings.push_back(node);
  ++StoredNodes_;
  return node;
}

void TKmlTree::FinishNode(TKmlNode* node, int image) {
  node->Image_ = static_cast<int8_t>(image);
  node->CaptionIsName_ = true;
  const TKmlItem* item = node->Data_;
  if (!item) return;
  if (item->Kind == KndPoint && !node->HasLeaves_) {
    node->HasLeaves_ = true;
    ++LeafParents_;
  }
  if (item->Kind == KndRoutePoints && item->PathPoints && !node->ShowsPoints_) {
    // Room first (nothing below throws), doubling so that a file of many
    // paths costs no more than one copy of the list per path on average.
    if (Paths_.size() == Paths_.capacity()) Paths_.reserve(std::max<size_t>(16, 2 * Paths_.size()));
    node->ShowsPoints_ = true;
    node->FirstPointId_ = PathPointCount_;
    PathPointCount_ += item->PathPoints->size();
    Paths_.push_back(node);
  }
}

TKmlTree::TMark TKmlTree::Mark() const {
  return {NodeStore_->Size(), ItemStore_->Size()};
}

void TKmlTree::RemoveSince(const TMark& mark) {
  // The last node added is the last child of its parent, and stays so as
  // the nodes go in the opposite order.
  NodeStore_->ForEachBackTo(mark.Nodes, [this](TKmlNode& node) {
    std::vector<TKmlNode*>& siblings = node.Parent_ ? *node.Parent_->Children_ : TopLevel_;
    if (!siblings.empty() && siblings.back() == &node) siblings.pop_back();
    --StoredNodes_;
    if (node.HasLeaves_) --LeafParents_;
    if (node.ShowsPoints_) {
      PathPointCount_ -= node.PointCount();
      if (!Paths_.empty() && Paths_.back() == &node) Paths_.pop_back();
    }
  });
  NodeStore_->Truncate(mark.Nodes);
  ItemStore_->Truncate(mark.Items);
}

TSharedText TKmlTree::Repeated(std::string_view text) {
  if (text.empty()) return {};
  for (const TSharedText& r : Repeated_)
    if (r.view() == text) return r;
  TSharedText made(text);
  Repeated_[NextRepeated_] = made;
  NextRepeated_ = (NextRepeated_ + 1) % Repeated_.size();
  return made;
}

void TKmlTree::Clear() {
  Repeated_ = {};
  NextRepeated_ = 0;
  TopLevel_.clear();
  TopLevel_.shrink_to_fit();
  Paths_.clear();
  Paths_.shrink_to_fit();
  NodeStore_->Clear();
  ItemStore_->Clear();
  StoredNodes_ = 0;
  LeafParents_ = 0;
  PathPointCount_ = 0;
}

}  // namespace marovel
