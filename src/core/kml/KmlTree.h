// The KML tree: what the reader makes of a KML document and what the tree view
// and the conversion commands work on.
//
// An ordered forest of nodes. Most nodes carry one TKmlItem (a document,
// folder, placemark geometry, path point, model or overlay). Under every point
// node (KndPoint and KndRtePoint items) hang three leaf lines without an item:
// "Lat: ...", "Lon: ..." and "Alt: ...". A path of n points therefore shows
// 4n + 1 nodes.
//
// Only documents, folders, placemark geometries, models and overlays are
// stored as node objects. A path keeps its points compactly (TPathPoints);
// the rows of its points and every leaf line are answered on demand, and a
// TKmlNodeRef names any row, stored or not. Node counts include them all.
//
// The tree owns its nodes and items; items live until ReleaseKmlTree or the
// destruction of the tree. Pointers to nodes and items stay valid until then.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/SharedText.h"
#include "convert/Iso8601.h"

namespace marovel {

// What an item is. One byte; the values and their order are fixed.
enum TKind : uint8_t {
  KndDocument = 0,       // a Document container
  KndFolder = 1,         // a Folder container
  KndPoint = 2,          // a single position (a waypoint candidate)
  KndRouteSegments = 3,  // a placemark made of several geometries (MultiGeometry)
  KndRoutePoints = 4,    // an ordered sequence of positions (LineString, polygon ring, track)
  KndRtePoint = 5,       // one position of a KndRoutePoints sequence
  KndNotsupported = 6,   // shown, but not convertible (model, overlay, unreadable geometry)
};

// Name of a kind value as written in code ("KndPoint"); empty for unknown values.
const char* KindName(TKind kind);

// A position as the texts written in the KML file; never converted to numbers.
// All three are empty when no position was read.
struct TCoord {
  std::string Lat;
  std::string Lon;
  std::string Alt;
};

// The position of a point item: the three texts of a TCoord kept in one
// shared block, one pointer wide. All three are empty when no position was
// read.
class TItemPoint {
 public:
  TItemPoint() = default;
  TItemPoint(const TCoord& coord) { *this = coord; }
  TItemPoint& operator=(const TCoord& coord);

  std::string_view Lat() const { return Field(0); }
  std::string_view Lon() const { return Field(1); }
  std::string_view Alt() const { return Field(2); }
  TCoord Coord() const { return {std::string(Lat()), std::string(Lon()), std::string(Alt())}; }
  void SetAlt(std::string_view alt);
  // The three as kept, for records that hold the same position.
  const TSharedText& Text() const { return Text_; }

 private:
  std::string_view Field(int field) const;
  TSharedText Text_;  // "lat NUL lon NUL alt", empty when all three are
};

// Time information of an item. A value the KML does not give has Exists false.
// A time span is rare: its two values are kept apart, and only when they
// hold anything.
class TKmlDateTime {
 public:
  TKmlDateTime() = default;
  TKmlDateTime(const TKmlDateTime& other) { *this = other; }
  TKmlDateTime(TKmlDateTime&&) noexcept = default;
  TKmlDateTime& operator=(const TKmlDateTime& other);
  TKmlDateTime& operator=(TKmlDateTime&&) noexcept = default;

  TDateTimeZ TimeWhen;                  // from TimeStamp
  const TDateTimeZ& TimeBegin() const;  // from TimeSpan
  const TDateTimeZ& TimeEnd() const;    // from TimeSpan
  void SetSpan(const TDateTimeZ& begin, const TDateTimeZ& end);

 private:
  std::unique_ptr<std::array<TDateTimeZ, 2>> Span_;  // null while both are empty values
};

class TPathPoints;

// One record per KML construct.
struct TKmlItem {
  TSharedText Name;
  TSharedText Description;  // plain text (HtmlToText of the description)
  TSharedText Snippet;
  TKmlDateTime Time;
  TSharedText Open;        // kept as written; nothing reads it
  TSharedText Visibility;  // kept as written; nothing reads it
  TSharedText StyleUrl;    // placemark items only; nothing reads it
  TKind Kind = KndNotsupported;
  TItemPoint Point;  // KndPoint and KndRtePoint only
  // KndRouteSegments: its geometry items in document order. Null for every
  // other kind. The entries are not owned by the list: each is the item of a
  // child node.
  std::unique_ptr<std::vector<TKmlItem*>> DataSet;
  // KndRoutePoints: its points in coordinate order (always there, maybe
  // empty). Null for every other kind.
  std::unique_ptr<TPathPoints> PathPoints;

  // Entries of the item's point or geometry list (DataSet or PathPoints), or
  // -1 when it has none.
  long long ListSize() const;
};

// Classes of the characters of a coordinates text: numbers are made of
// 0-9 + - . (CoordNumber) and e (CoordExponent).
enum : uint8_t { CoordNotNumber = 0, CoordNumber = 1, CoordExponent = 2 };
inline constexpr std::array<uint8_t, 256> kCoordinateCharClasses = [] {
  std::array<uint8_t, 256> table{};
  for (int c = '0'; c <= '9'; ++c) table[c] = CoordNumber;
  table['+'] = table['-'] = table['.'] = CoordNumber;
  table['e'] = CoordExponent;
  return table;
}();
inline uint8_t CoordinateCharClass(char c) {
  return kCoordinateCharClasses[static_cast<unsigned char>(c)];
}

// The points of one path, in coordinate order. A point is one offset into a
// text that holds "lon,lat,alt" (or "lon,lat", whose altitude is "0") for
// every point: mostly the path's own cleaned coordinates text, read in place.
// Each of the three values is a run of the characters 0-9 + - . e (maybe
// empty), so a point costs four bytes beside its text.
//
// Each point stands for a KndRtePoint item named "Point " + its position
// from 1, with its position as Point and, for the points of a recorded track,
// its time as TimeWhen; Item() makes it.
class TPathPoints {
 public:
  TPathPoints() = default;
  TPathPoints(const TPathPoints&) = delete;
  TPathPoints& operator=(const TPathPoints&) = delete;

  size_t size() const { return Starts_.size(); }
  bool empty() const { return Starts_.empty(); }
  // The texts of point i (from 0), as the item's Point holds them.
  std::string_view Lon(size_t i) const;
  std::string_view Lat(size_t i) const;
  std::string_view Alt(size_t i) const;
  // The three at once, read in one pass.
  struct TTexts {
    std::string_view Lon, Lat, Alt;
  };
  TTexts Texts(size_t i) const;
  TCoord Coord(size_t i) const;
  // The time of point i (Exists false when it has none).
  TDateTimeZ Time(size_t i) const { return Times_.empty() ? TDateTimeZ{} : Times_[i]; }
  bool HasTimes() const { return !Times_.empty(); }
  // "Point " + (i + 1).
  std::string Name(size_t i) const;
  // A new item for point i.
  TKmlItem Item(size_t i) const;
  // The item of point i, made on first request and kept (at the same
  // address) as long as the points are. For callers that need an item
  // pointer; whoever walks many points reads the texts above instead.
  const TKmlItem& KeptItem(size_t i) const;

  // ---- Building (used by the reader) ----

  // The text the points are read from, which must not contain a NUL. The
  // points added in place refer into it; the text must not change after.
  void SetText(std::string text);
  const std::string& Text() const { return Text_; }
  // A point whose "lon,lat,alt" or "lon,lat" stands in the text at start: the
  // longitude and latitude are number runs, with a "," after each but the
  // last; the altitude run follows the second ",", if there is one.
  void AddInPlace(size_t start);
  // A point with these texts (each a number run, maybe empty).
  void AddCopy(std::string_view lon, std::string_view lat, std::string_view alt);
  // Every altitude reads "0" (a path on the ground).
  void SetZeroAltitude(bool zero) { ZeroAltitude_ = zero; }
  void Reserve(size_t points) { Starts_.reserve(points); }
  // The times of the points, one for each point in order, or none at all.
  void SetTimes(std::vector<TDateTimeZ> times) { Times_ = std::move(times); }

 private:
  std::string Text_;
  std::vector<uint32_t> Starts_;
  std::vector<TDateTimeZ> Times_;  // empty, or one per point
  bool ZeroAltitude_ = false;
  mutable std::unique_ptr<std::unordered_map<size_t, std::unique_ptr<TKmlItem>>> Kept_;
};

// Indexes of the item pictures (shared with the GPX lists and tabs).
enum TItemImage : int8_t {
  ImgNone = -1,  // no picture set (a node left half-made by a failed reading)
  ImgDocument = 0,
  ImgFolder = 1,
  ImgPoint = 2,
  ImgRoute = 3,
  ImgTrack = 4,  // KndRouteSegments nodes
  ImgPathPoint = 5,
  ImgLineString = 6,
  ImgUnsupported = 7,
  ImgLatLon = 8,
  ImgAlt = 9,
  ImgPolygon = 10,
  ImgOverlay = 11,
  ImgModel = 12,
};

class TKmlTree;

// A node of the tree that is stored as an object (every node but the leaf
// lines). Read-only for everyone but the tree and the reader.
class TKmlNode {
 public:
  // Null for a top-level node.
  const TKmlNode* Parent() const { return Parent_; }
  // Position among the parent's children (or among the top-level nodes).
  size_t Row() const { return Row_; }
  // The node's item, or null.
  const TKmlItem* Data() const { return Data_; }
  TKmlItem* Data() { return Data_; }
  // Picture index (ImgNone only for a node left half-made by a failed reading).
  int ImageIndex() const { return Image_; }
  // The caption shown in the tree. For a node with an item it is the item's
  // Name; a geometry node whose reading failed half-way has an empty caption.
  std::string Caption() const;

  // Children stored as objects, in order.
  size_t RealChildCount() const { return Children_ ? Children_->size() : 0; }
  const TKmlNode* RealChild(size_t row) const { return (*Children_)[row]; }
  // Leaf lines after the real children: 3 for a finished point node
  // (a KndPoint item), otherwise 0.
  size_t LeafCount() const { return HasLeaves_ ? 3 : 0; }
  // Point rows of a finished path node (a KndRoutePoints item), otherwise 0.
  // A path node has no other children.
  const TPathPoints* PathPoints() const { return ShowsPoints_ ? Data_->PathPoints.get() : nullptr; }
  size_t PointCount() const;
  // All rows the view shows under this node: real children, then leaf lines
  // or point rows.
  size_t ChildCount() const { return RealChildCount() + LeafCount() + PointCount(); }

 private:
  friend class TKmlTree;
  TKmlNode* Parent_ = nullptr;
  TKmlItem* Data_ = nullptr;
  // Null while the node has no stored children (most nodes never have any).
  std::unique_ptr<std::vector<TKmlNode*>> Children_;
  uint64_t FirstPointId_ = 0;  // path nodes: tree-wide number of the first point
  uint32_t Row_ = 0;
  int8_t Image_ = ImgNone;
  bool CaptionIsName_ = false;
  bool HasLeaves_ = false;
  bool ShowsPoints_ = false;
};

// Names any row of the tree:
//   a stored node                        {Node, NoPoint, -1}
//   a leaf line of a stored point node   {Node, NoPoint, Leaf}
//   the row of point Point of a path     {path node, Point, -1}
//   a leaf line of that point            {path node, Point, Leaf}
// Leaf lines are 0 "Lat: ", 1 "Lon: ", 2 "Alt: ". A null Node names nothing
// (the invisible root above the top-level nodes).
struct TKmlNodeRef {
  static constexpr size_t NoPoint = SIZE_MAX;
  const TKmlNode* Node = nullptr;
  size_t Point = NoPoint;
  int Leaf = -1;

  bool IsNull() const { return Node == nullptr; }
  bool IsLeaf() const { return Node != nullptr && Leaf >= 0; }
  bool IsPathPoint() const { return Node != nullptr && Point != NoPoint && Leaf < 0; }
  friend bool operator==(const TKmlNodeRef&, const TKmlNodeRef&) = default;
};

// What a tree view needs of any row.
std::string Caption(TKmlNodeRef ref);
int ImageIndex(TKmlNodeRef ref);  // 8, 8, 9 for the leaf lines
// The row's item; null for leaf lines. A path point's item is made on the
// first request (see TPathPoints::KeptItem).
const TKmlItem* Data(TKmlNodeRef ref);
TKmlNodeRef Parent(TKmlNodeRef ref);             // null ref for top-level nodes
size_t Row(TKmlNodeRef ref);                     // leaf lines come after the real children
size_t ChildCount(TKmlNodeRef ref);              // 0 for leaf lines
TKmlNodeRef Child(TKmlNodeRef ref, size_t row);  // row < ChildCount(ref)

// The forest of nodes, owner of every node and item in it.
class TKmlTree {
 public:
  TKmlTree();
  ~TKmlTree();
  TKmlTree(const TKmlTree&) = delete;
  TKmlTree& operator=(const TKmlTree&) = delete;

  size_t TopLevelCount() const { return TopLevel_.size(); }
  const TKmlNode* TopLevel(size_t row) const { return TopLevel_[row]; }
  TKmlNodeRef TopLevelRef(size_t row) const { return {TopLevel_[row]}; }
  bool Empty() const { return TopLevel_.empty(); }

  // Every node the view shows, point rows and leaf lines included.
  size_t NodeCount() const { return StoredNodes_ + 3 * LeafParents_ + 4 * PathPointCount_; }

  // A ref packed into one integer and back (for QModelIndex::internalId).
  // Zero is the null ref. Stored nodes are aligned to 8 bytes, so a leaf
  // number fits in the low bits of a node's address; path point rows are
  // numbered through the whole tree.
  uint64_t ToId(TKmlNodeRef ref) const;
  TKmlNodeRef FromId(uint64_t id) const;

  // ---- Building (used by the reader) ----

  // A new empty item owned by the tree.
  TKmlItem* NewItem();
  // A new last child of parent (a top-level node when parent is null) with
  // the given item (or none). Without image the node is unfinished: empty
  // caption, no picture, no leaf lines, until FinishNode.
  TKmlNode* AddNode(TKmlNode* parent, TKmlItem* item);
  TKmlNode* AddNode(TKmlNode* parent, TKmlItem* item, int image) {
    TKmlNode* node = AddNode(parent, item);
    FinishNode(node, image);
    return node;
  }
  // Gives the node its picture and its item's Name as caption. A node whose
  // item is a KndPoint gets its three leaf lines; one whose item is a
  // KndRoutePoints shows the rows of its points from now on (the points must
  // not change after).
  void FinishNode(TKmlNode* node, int image);

  // Where the building stands, to go back to with RemoveSince.
  struct TMark {
    size_t Nodes = 0;
    size_t Items = 0;
  };
  TMark Mark() const;
  // Takes back every node and item added since mark, as if they had never
  // been: the reading that made them turned out not to stand.
  void RemoveSince(const TMark& mark);

  // Releases every item and every node; the tree is empty afterwards.
  void Clear();

  // The text as a shared text, the very one given out before when a recent
  // call had an equal text: for fields that many items repeat (the styleUrl
  // of placemarks), which then cost one block.
  TSharedText Repeated(std::string_view text);

 private:
  template <typename T>
  class TStore;
  std::unique_ptr<TStore<TKmlNode>> NodeStore_;
  std::unique_ptr<TStore<TKmlItem>> ItemStore_;
  std::vector<TKmlNode*> TopLevel_;
  // The path nodes showing points, in the order their numbers were given.
  std::vector<const TKmlNode*> Paths_;
  size_t StoredNodes_ = 0;
  size_t LeafParents_ = 0;
  size_t PathPointCount_ = 0;
  std::array<TSharedText, 8> Repeated_;  // the last texts Repeated made
  size_t NextRepeated_ = 0;
};

}  // namespace marovel
