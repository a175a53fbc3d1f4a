// The KML tree: what the reader makes of a KML document and what the tree view
// and the conversion commands work on.
//
// An ordered forest of nodes. Most nodes carry one TKmlItem (a document,
// folder, placemark geometry, path point, model or overlay). Under every point
// node (KndPoint and KndRtePoint items) hang three leaf lines without an item:
// "Lat: ...", "Lon: ..." and "Alt: ...". A path of n points therefore shows
// 4n + 1 nodes. The leaf lines are not stored: a point node answers them on
// demand after its real children, and a TKmlNodeRef names them. Node counts
// include them.
//
// The tree owns its nodes and items; items live until ReleaseKmlTree or the
// destruction of the tree. Pointers to nodes and items stay valid until then.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "convert/Iso8601.h"

namespace marovel {

// What an item is. One byte; the values and their order are fixed.
enum TKind : uint8_t {
  KndDocument = 0,       // a Document container
  KndFolder = 1,         // a Folder container
  KndPoint = 2,          // a single position (a waypoint candidate)
  KndRouteSegments = 3,  // a placemark made of several geometries (MultiGeometry)
  KndRoutePoints = 4,    // an ordered sequence of positions (LineString, polygon ring)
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

// Time information of an item. A value the KML does not give has Exists false.
struct TKmlDateTime {
  TDateTimeZ TimeWhen;   // from TimeStamp
  TDateTimeZ TimeBegin;  // from TimeSpan
  TDateTimeZ TimeEnd;    // from TimeSpan
};

// One record per KML construct.
struct TKmlItem {
  std::string Name;
  std::string Description;  // plain text (HtmlToText of the description)
  std::string Snippet;
  TKmlDateTime Time;
  std::string Open;        // kept as written; nothing reads it
  std::string Visibility;  // kept as written; nothing reads it
  std::string StyleUrl;    // placemark items only; nothing reads it
  TKind Kind = KndNotsupported;
  TCoord Point;  // KndPoint and KndRtePoint only
  // KndRouteSegments: its geometry items in document order. KndRoutePoints:
  // its KndRtePoint items in coordinate order (always a list, maybe empty).
  // Null for every other kind. The entries are not owned by the list: each is
  // the item of a child node.
  std::unique_ptr<std::vector<TKmlItem*>> DataSet;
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
  const std::string& Caption() const;

  // Children stored as objects, in order.
  size_t RealChildCount() const { return Children_.size(); }
  const TKmlNode* RealChild(size_t row) const { return Children_[row]; }
  // Leaf lines after the real children: 3 for a finished point node
  // (KndPoint or KndRtePoint item), otherwise 0.
  size_t LeafCount() const { return HasLeaves_ ? 3 : 0; }
  // All rows the view shows under this node: real children, then leaf lines.
  size_t ChildCount() const { return Children_.size() + LeafCount(); }

 private:
  friend class TKmlTree;
  TKmlNode* Parent_ = nullptr;
  TKmlItem* Data_ = nullptr;
  std::vector<TKmlNode*> Children_;
  uint32_t Row_ = 0;
  int8_t Image_ = ImgNone;
  bool CaptionIsName_ = false;
  bool HasLeaves_ = false;
};

// Names any row of the tree: a stored node (Leaf < 0) or the leaf line number
// Leaf (0 "Lat: ", 1 "Lon: ", 2 "Alt: ") under the point node Node.
// A null Node names nothing (the invisible root above the top-level nodes).
struct TKmlNodeRef {
  const TKmlNode* Node = nullptr;
  int Leaf = -1;

  bool IsNull() const { return Node == nullptr; }
  bool IsLeaf() const { return Node != nullptr && Leaf >= 0; }
  friend bool operator==(const TKmlNodeRef&, const TKmlNodeRef&) = default;
};

// What a tree view needs of any row.
std::string Caption(TKmlNodeRef ref);
int ImageIndex(TKmlNodeRef ref);                 // 8, 8, 9 for the leaf lines
const TKmlItem* Data(TKmlNodeRef ref);           // null for leaf lines
TKmlNodeRef Parent(TKmlNodeRef ref);             // null ref for top-level nodes
size_t Row(TKmlNodeRef ref);                     // leaf lines come after the real children
size_t ChildCount(TKmlNodeRef ref);              // 0 for leaf lines
TKmlNodeRef Child(TKmlNodeRef ref, size_t row);  // row < ChildCount(ref)

// A ref packed into one integer and back (for QModelIndex::internalId).
// Zero is the null ref. Nodes are aligned to 8 bytes, so the leaf number
// fits in the low bits.
uintptr_t ToId(TKmlNodeRef ref);
TKmlNodeRef FromId(uintptr_t id);

// The forest of nodes, owner of every node and item in it.
class TKmlTree {
 public:
  TKmlTree();
  ~TKmlTree();
  TKmlTree(const TKmlTree&) = delete;
  TKmlTree& operator=(const TKmlTree&) = delete;

  size_t TopLevelCount() const { return TopLevel_.size(); }
  const TKmlNode* TopLevel(size_t row) const { return TopLevel_[row]; }
  TKmlNodeRef TopLevelRef(size_t row) const { return {TopLevel_[row], -1}; }
  bool Empty() const { return TopLevel_.empty(); }

  // Every node the view shows, leaf lines included.
  size_t NodeCount() const { return StoredNodes_ + 3 * LeafParents_; }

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
  // Gives the node its picture and its item's Name as caption; a node whose
  // item is a point kind gets its three leaf lines.
  void FinishNode(TKmlNode* node, int image);
  // A finished node for a path point (a KndRtePoint item): picture 5, the
  // item's Name as caption, three leaf lines. Does not look at the item, so a
  // million points stay cheap.
  TKmlNode* AddPathPointNode(TKmlNode* parent, TKmlItem* item) {
    TKmlNode* node = AddNode(parent, item);
    node->Image_ = ImgPathPoint;
    node->CaptionIsName_ = true;
    node->HasLeaves_ = true;
    ++LeafParents_;
    return node;
  }
  // Room for count more children of node (a path about to get its points).
  void ReserveChildren(TKmlNode* node, size_t count) {
    node->Children_.reserve(node->Children_.size() + count);
  }

  // Releases every item and every node; the tree is empty afterwards.
  void Clear();

 private:
  template <typename T>
  class TStore;
  std::unique_ptr<TStore<TKmlNode>> NodeStore_;
  std::unique_ptr<TStore<TKmlItem>> ItemStore_;
  std::vector<TKmlNode*> TopLevel_;
  size_t StoredNodes_ = 0;
  size_t LeafParents_ = 0;
};

}  // namespace marovel
