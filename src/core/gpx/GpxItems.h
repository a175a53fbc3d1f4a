// The GPX collection: the records of waypoints, routes and tracks, and the
// three lists that will become the GPX file.
//
// A list is the store: its items in order, each owning its record and
// everything under it. The window shows each list as a tree:
//
//   waypoints   Name [2]
//                 Lat: / Lon: / Ele: / Time: / Desc: [8]   Cmt: [9]
//   routes      Name [3]
//                 point Name [5]
//                   the six attribute lines of a waypoint
//   tracks      Name [4]
//                 "Segment " + number [6]
//                   "Point " + number [5]
//                     Lat: / Lon: / Ele: [8]   Time: [9]
//
// Attribute lines are not stored: they are answered from the record they
// belong to (TGpxNodeRef and the functions after it). Segments and track
// points keep the number they were given when added, so their captions stay
// the same after others are deleted.
//
// Records are held through unique_ptr so that their addresses stay the same
// while the lists grow and shrink; a view may keep pointers to them until it
// is told that they go (IGpxListObserver).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/SharedText.h"
#include "convert/DisplayDateTime.h"
#include "convert/Iso8601.h"

namespace marovel {

// A waypoint. Its texts that are often long or alike are shared: the
// comment and the description the conversion commands make are one text,
// often the very text of the KML item's description, and its position is
// one text "lat NUL lon NUL ele", mostly the KML item's own; an edit gives
// the record a text of its own.
struct TWpt {
  std::string Name;  // unique in its list
  TDateTimeZ Time;   // Exists false when there is none
  TSharedText Cmt;
  TSharedText Desc;
  TSharedText Sym;  // "Waypoint" for everything the conversion commands make

  std::string_view Lat() const { return PositionField(0); }  // decimal degrees, as the KML wrote it
  std::string_view Lon() const { return PositionField(1); }  // decimal degrees, as the KML wrote it
  std::string_view Ele() const { return PositionField(2); }  // the KML altitude; may be empty
  void SetPosition(std::string_view lat, std::string_view lon, std::string_view ele);
  void SetLat(std::string_view lat) { SetPosition(lat, Lon(), Ele()); }
  void SetLon(std::string_view lon) { SetPosition(Lat(), lon, Ele()); }
  void SetEle(std::string_view ele) { SetPosition(Lat(), Lon(), ele); }
  // Takes a position kept as "lat NUL lon NUL ele" (empty when all three
  // are), sharing the text.
  void SharePosition(const TSharedText& position) { Position_ = position; }
  const TSharedText& Position() const { return Position_; }

 private:
  std::string_view PositionField(int field) const;
  TSharedText Position_;
};

// A route point: the fields of a waypoint; Name is unique among the points of
// its route.
struct TRtePt : TWpt {};

// A track point, as a value: a segment keeps its points compactly and hands
// out copies (TTrkSeg::Point).
struct TTrkPt {
  std::string Lat;
  std::string Lon;
  std::string Ele;
  TDateTimeZ Time;
};

// A track segment, owner of its points. A track from a long path has a
// million points, so they are not objects of their own: their texts stand in
// one buffer, their times in a list that exists only once a point has one.
// Each point keeps the number it was given when added (its node caption
// "Point " + number), also after others are removed; numbers grow with the
// rows, so a point is found again by its number.
class TTrkSeg {
 public:
  uint32_t Number = 0;  // its node caption: "Segment " + Number

  size_t size() const { return Wide_ ? WideStarts_.size() : Starts_.size(); }
  bool empty() const { return size() == 0; }
  std::string_view Lat(size_t i) const { return Field(i, 0); }
  std::string_view Lon(size_t i) const { return Field(i, 1); }
  std::string_view Ele(size_t i) const { return Field(i, 2); }
  TDateTimeZ Time(size_t i) const { return Times_.empty() ? TDateTimeZ{} : Times_[i]; }
  // Point i's texts as they are kept: "lat NUL lon NUL ele NUL".
  const char* Fields(size_t i) const { return Text_.data() + Start(i); }
  TTrkPt Point(size_t i) const;
  // The caption number of point i.
  uint32_t PointNumber(size_t i) const {
    return Numbers_.empty() ? static_cast<uint32_t>(i + 1) : Numbers_[i];
  }
  // The row of the point numbered n, or SIZE_MAX when it is gone.
  size_t RowOfNumber(uint32_t n) const;

  // Appends a point, numbered after the last. Texts end at a NUL (the KML
  // reader never makes one).
  void Append(std::string_view lat, std::string_view lon, std::string_view ele,
              const TDateTimeZ& time = {});
  void Append(const TTrkPt& pt) { Append(pt.Lat, pt.Lon, pt.Ele, pt.Time); }
  // Room for points and their texts, and with times for their times.
  void Reserve(size_t points, size_t textBytes, bool times = false);
  void SetTime(size_t i, const TDateTimeZ& time);
  // Removes point i; the others keep their numbers.
  void Remove(size_t i);
  // Numbers the points 1, 2, ... in their order.
  void Renumber() { Numbers_.clear(); }

 private:
  std::string_view Field(size_t i, int field) const;
  // Moves the starts to 8 bytes each.
  void Widen();
  uint64_t Start(size_t i) const { return Wide_ ? WideStarts_[i] : Starts_[i]; }
  // "lat NUL lon NUL ele NUL" for every point ever added.
  std::string Text_;
  // Where each point's texts start: in 4 bytes while the text is under
  // 4 GiB, in WideStarts_ alone (Starts_ then empty) once Wide_.
  std::vector<uint32_t> Starts_;
  std::vector<uint64_t> WideStarts_;
  bool Wide_ = false;
  std::vector<uint32_t> Numbers_;  // empty while every number is row + 1
  std::vector<TDateTimeZ> Times_;  // empty while no point has a time
};

// A route, owner of its points.
struct TRte {
  std::string Name;  // unique in its list
  std::vector<std::unique_ptr<TRtePt>> Points;
};

// A track, owner of its segments.
struct TTrk {
  std::string Name;  // unique in its list
  std::vector<std::unique_ptr<TTrkSeg>> Segments;
};

// ---------------------------------------------------------------------------
// Unique names.

// The names of one level of a list (items, or the points of one route),
// counted by their ASCII-lower-cased text, so that the first free name is
// found without looking through the level again and again.
class TNameIndex {
 public:
  void Add(std::string_view name);
  void Remove(std::string_view name);
  void Clear();
  bool Contains(std::string_view name) const;
  // The name itself when no name of the level equals it (ASCII letters
  // compared without case), else the first of name + " (1)", name + " (2)",
  // ... that none equals. The number always follows the given name.
  std::string Unique(const std::string& name) const;

 private:
  // Each lower-cased name of the level once, in Keys_ at its start: how many
  // names of the level have it (4 bytes), its length (4 bytes), its bytes.
  // The slots find them: open addressing with linear probing over a power
  // of two of slots; Start 0 is a free slot, kGone one whose name went.
  struct TSlot {
    uint32_t Start = 0;
    uint32_t Hash = 0;
  };
  static constexpr uint32_t kGone = UINT32_MAX;
  // The slot of the key, or SIZE_MAX.
  size_t Find(std::string_view key, uint32_t hash) const;
  bool ContainsKey(std::string_view key) const;
  // Room for `names` names; drops the gone slots and the bytes of their keys.
  void Rehash(size_t names);
  std::string_view KeyAt(uint32_t start) const;
  uint32_t CountAt(uint32_t start) const;
  void SetCountAt(uint32_t start, uint32_t count);

  std::vector<TSlot> Slots_;
  std::string Keys_;
  size_t Filled_ = 0;     // slots that are not free
  size_t Names_ = 0;      // slots that hold a name
  size_t DeadBytes_ = 0;  // bytes of Keys_ whose names went
  // Per lower-cased given name, a number below which every "name (k)" is
  // known to be taken. Lowered again when such a name goes.
  mutable std::unordered_map<std::string, uint64_t> Next_;
};

// ---------------------------------------------------------------------------
// Lists.

enum class TGpxListKind : uint8_t { Waypoints = 0, Routes = 1, Tracks = 2 };

// Told about every change of a list's items, so that a view can follow.
class IGpxListObserver {
 public:
  virtual ~IGpxListObserver() = default;
  virtual void BeginAppend(TGpxListKind /*list*/, size_t /*first*/, size_t /*count*/) {}
  virtual void EndAppend(TGpxListKind /*list*/) {}
  virtual void BeginRemove(TGpxListKind /*list*/, size_t /*first*/, size_t /*count*/) {}
  virtual void EndRemove(TGpxListKind /*list*/) {}
  // The name of item `row` changed.
  virtual void Renamed(TGpxListKind /*list*/, size_t /*row*/) {}
};

// One of the three lists: items in order, each unique by name.
template <typename T>
class TGpxList {
 public:
  explicit TGpxList(TGpxListKind kind) : Kind_(kind) {}
  TGpxList(const TGpxList&) = delete;
  TGpxList& operator=(const TGpxList&) = delete;

  TGpxListKind Kind() const { return Kind_; }
  size_t size() const { return Items_.size(); }
  bool empty() const { return Items_.empty(); }
  const T& operator[](size_t row) const { return *Items_[row]; }
  T& operator[](size_t row) { return *Items_[row]; }
  const std::vector<std::unique_ptr<T>>& Items() const { return Items_; }

  // See TNameIndex::Unique.
  std::string UniqueName(const std::string& name) const { return Names_.Unique(name); }

  // Appends the record (nothing when null); its name is taken as it is.
  void Append(std::unique_ptr<T> item);
  // Gives item `row` another name, taken as it is.
  void Rename(size_t row, std::string name);
  // Removes item `row` and frees its record with everything it owns.
  void Remove(size_t row);
  // Frees every record; the list is empty afterwards.
  void Clear();

  void SetObserver(IGpxListObserver* observer) { Observer_ = observer; }

 private:
  TGpxListKind Kind_;
  std::vector<std::unique_ptr<T>> Items_;
  TNameIndex Names_;
  IGpxListObserver* Observer_ = nullptr;
};

extern template class TGpxList<TWpt>;
extern template class TGpxList<TRte>;
extern template class TGpxList<TTrk>;

// The three lists: what the GPX file is written from.
struct TGpxLists {
  TGpxList<TWpt> Waypoints{TGpxListKind::Waypoints};
  TGpxList<TRte> Routes{TGpxListKind::Routes};
  TGpxList<TTrk> Tracks{TGpxListKind::Tracks};

  void SetObserver(IGpxListObserver* observer) {
    Waypoints.SetObserver(observer);
    Routes.SetObserver(observer);
    Tracks.SetObserver(observer);
  }
  // Every node of the three trees, attribute lines included.
  size_t NodeCount() const;
};

// ---- The operations the commands and the editor use ----

// Appends the waypoint (nothing when null). The caller has made its name
// unique (UniqueWaypointName).
void AddWaypointNode(TGpxLists& lists, std::unique_ptr<TWpt> wpt);
// Appends the route (nothing when null), first making each point's name
// unique among the points before it.
void AddRouteNode(TGpxLists& lists, std::unique_ptr<TRte> rte);
// Appends the track (nothing when null), numbering its segments and points.
void AddTrackNode(TGpxLists& lists, std::unique_ptr<TTrk> trk);

std::string UniqueWaypointName(const TGpxLists& lists, const std::string& name);
std::string UniqueRouteName(const TGpxLists& lists, const std::string& name);
std::string UniqueTrackName(const TGpxLists& lists, const std::string& name);
// The same over the points of the route.
std::string UniqueChildName(const TRte& route, const std::string& name);

enum class TFreeWhich : uint8_t { All, Waypoints, Routes, Tracks };
// Frees the records of the chosen lists; they are empty afterwards.
void FreeGpxItems(TGpxLists& lists, TFreeWhich which);

// ---------------------------------------------------------------------------
// The lists as trees.

// Names any node of the three trees by its positions: the list, the item,
// then (routes) the point, (tracks) the segment and the point, and for an
// attribute line its position among the lines of its record. -1 is "none".
struct TGpxNodeRef {
  TGpxListKind List = TGpxListKind::Waypoints;
  int64_t Item = -1;
  int64_t Sub = -1;    // route point, or segment
  int64_t Point = -1;  // track point of the segment
  int Attribute = -1;  // 0.. lat, lon, ele, time, desc, cmt (track points: lat, lon, ele, time)

  bool IsNull() const { return Item < 0; }
  bool IsAttribute() const { return Attribute >= 0; }
  // 0 for items, 1 for route points, segments and item attributes, ...
  int Level() const;
  friend bool operator==(const TGpxNodeRef&, const TGpxNodeRef&) = default;
};

// Attribute lines of a waypoint or route point, and of a track point.
constexpr int kWptAttributeCount = 6;
constexpr int kTrkPtAttributeCount = 4;

// The caption of an attribute line: "Lat: " + Lat, ..., "Time: " + display
// time or "Time:", "Desc: " + Desc, "Cmt: " + Cmt.
std::string WptAttributeCaption(const TWpt& wpt, int attribute, const TRegionalFormats& formats);
std::string TrkPtAttributeCaption(const TTrkPt& pt, int attribute, const TRegionalFormats& formats);
// "Time: " + display text, or "Time:" when there is no time.
std::string TimeCaption(const TDateTimeZ& time, const TRegionalFormats& formats);

// Navigation for views and printing. The ref must name an existing node.
size_t TopLevelCount(const TGpxLists& lists, TGpxListKind list);
size_t ChildCount(const TGpxLists& lists, const TGpxNodeRef& ref);
TGpxNodeRef Child(const TGpxNodeRef& ref, size_t row);
TGpxNodeRef Parent(const TGpxNodeRef& ref);  // null for items
size_t Row(const TGpxNodeRef& ref);
std::string Caption(const TGpxLists& lists, const TGpxNodeRef& ref,
                    const TRegionalFormats& formats);
int ImageIndex(const TGpxNodeRef& ref);
// The number of nodes on the level of ref (ref and all its siblings).
size_t CountSiblings(const TGpxLists& lists, const TGpxNodeRef& ref);
// The item that ref belongs to (ref itself for an item).
TGpxNodeRef TopLevelNode(const TGpxNodeRef& ref);

// One line per node, two blanks of indent per level, "[image] caption" with
// control characters escaped as in the KML tree's text (AppendEscapedCaption);
// the three lists one after the other under "Waypoints", "Routes", "Tracks".
std::string GpxListsText(const TGpxLists& lists, const TRegionalFormats& formats);

}  // namespace marovel
