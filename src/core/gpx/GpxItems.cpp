/*
 * Keeps the three item lists, the index that finds free names, the packed track segments and the
 * answers to tree queries. A list updates its items and its name index together and puts observer
 * calls around appends and removals. The index is a byte buffer with a table of offsets into it,
 * and a segment likewise keeps one text buffer with the starts beside it. The tree functions store
 * nothing: they set or clear one position of a TGpxNodeRef to go down or up, then read the record
 * it names. Callers ask for a unique name first and append afterwards, since the lists take names
 * as given.
 */
#include "gpx/GpxItems.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <utility>

#include "common/AsciiText.h"
#include "common/Prefault.h"
#include "kml/KmlTreePrint.h"

namespace marovel {

// ---------------------------------------------------------------------------
// TWpt

void TWpt::SetPosition(std::string_view lat, std::string_view lon, std::string_view ele) {
  // Three empty texts are kept as an empty position, not as two NULs, the same form SharePosition
  // takes.
  if (lat.empty() && lon.empty() && ele.empty()) {
    Position_ = TSharedText();
    return;
  }
  // Built apart and assigned last: SetLat, SetLon and SetEle pass views into Position_ itself,
  // which must stay intact until all three texts are copied.
  std::string text;
  text.reserve(lat.size() + lon.size() + ele.size() + 2);
  text += lat;
  text += '\0';
  text += lon;
  text += '\0';
  text += ele;
  Position_ = text;
}

// The texts hold no NUL of their own.
std::string_view TWpt::PositionField(int field) const {
  return NulSeparatedField(Position_.view(), field);
}

// ---------------------------------------------------------------------------
// TNameIndex

namespace {

// Splits a lower-cased name of the form base + " (" + k + ")", k written as
// the counter writes it (decimal, no sign, no leading zero). False otherwise.
bool SplitNumbered(std::string_view name, std::string_view& base, uint64_t& k) {
  // The shortest match is " (1)", four characters with an empty base.
  if (name.size() < 4 || name.back() != ')') return false;
  const size_t open = name.rfind(" (");
  if (open == std::string_view::npos) return false;
  // For "home (12)" the size is 9 and open is 4, so this takes 9 - 4 - 3 = 2 characters from
  // position 6: "12".
  const std::string_view digits = name.substr(open + 2, name.size() - open - 3);
  // At most 18 digits always fit in 64 bits, so the conversion below cannot overflow. Unique never
  // makes "(0)" or "(01)", so those are plain names here.
  if (digits.empty() || digits.size() > 18 || digits[0] == '0') return false;
  for (char c : digits)
    if (c < '0' || c > '9') return false;
  std::from_chars(digits.data(), digits.data() + digits.size(), k);
  base = name.substr(0, open);
  return true;
}

// Cut to 32 bits to fit a slot. Different keys may share a hash, so Find compares the key as well.
uint32_t HashOf(std::string_view key) {
  return static_cast<uint32_t>(std::hash<std::string_view>{}(key));
}

}  // namespace

// Entries follow each other without padding, so the numbers may be unaligned and are read by
// memcpy. The view is good only until Keys_ changes.
std::string_view TNameIndex::KeyAt(uint32_t start) const {
  uint32_t size = 0;
  std::memcpy(&size, Keys_.data() + start + 4, 4);
  return {Keys_.data() + start + 8, size};
}

uint32_t TNameIndex::CountAt(uint32_t start) const {
  uint32_t count = 0;
  std::memcpy(&count, Keys_.data() + start, 4);
  return count;
}

void TNameIndex::SetCountAt(uint32_t start, uint32_t count) {
  std::memcpy(Keys_.data() + start, &count, 4);
}

size_t TNameIndex::Find(std::string_view key, uint32_t hash) const {
  if (Slots_.empty()) return SIZE_MAX;
  // A free slot always remains (Add keeps them at least a quarter).
  const size_t mask = Slots_.size() - 1;
  // A gone slot is passed over, because a key added while it was in use may stand behind it; only
  // a free slot proves the key absent.
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const TSlot& slot = Slots_[i];
    if (slot.Start == 0) return SIZE_MAX;
    if (slot.Start != kGone && slot.Hash == hash && KeyAt(slot.Start) == key) return i;
  }
}

bool TNameIndex::ContainsKey(std::string_view key) const {
  return Find(key, HashOf(key)) != SIZE_MAX;
}

// Takes the smallest power of two, from 16 up, that leaves the table at most half full: 13 names
// give 32 slots. It counts live names only, so a table full of gone slots may keep its size or
// even shrink.
void TNameIndex::Rehash(size_t names) {
  size_t size = 16;
  while (size < 2 * names) size *= 2;
  std::vector<TSlot> slots(size);
  std::string keys;
  const bool compact = DeadBytes_ > 0;
  if (compact) {
    keys.reserve(Keys_.size() - DeadBytes_);
    // Offset 0 marks a free slot, so the new buffer also begins with a byte that belongs to no
    // key.
    keys.push_back('\0');
  }
  // The stored hash places each name again without reading its key; the bytes are copied only when
  // there are dead ones to drop.
  for (const TSlot& old : Slots_) {
    if (old.Start == 0 || old.Start == kGone) continue;
    TSlot slot = old;
    if (compact) {
      slot.Start = static_cast<uint32_t>(keys.size());
      keys.append(Keys_, old.Start, 8 + KeyAt(old.Start).size());
    }
    size_t i = slot.Hash & (size - 1);
    while (slots[i].Start != 0) i = (i + 1) & (size - 1);
    slots[i] = slot;
  }
  Slots_ = std::move(slots);
  if (compact) {
    Keys_ = std::move(keys);
    DeadBytes_ = 0;
  }
  Filled_ = Names_;
}

void TNameIndex::Add(std::string_view name) {
  const std::string key = AsciiLowerCase(name);
  const uint32_t hash = HashOf(key);
  // A name already there in any ASCII case only raises its count, so it must be removed as many
  // times as it was added.
  if (const size_t found = Find(key, hash); found != SIZE_MAX) {
    const uint32_t start = Slots_[found].Start;
    SetCountAt(start, CountAt(start) + 1);
    return;
  }
  // Gone slots count as filled, since they lengthen the search too. With 16 slots, 12 may be
  // filled; the next new name gives 13 * 4 = 52 > 48 and rebuilds the table. An empty table has 0
  // slots and so gets its first 16 here.
  if ((Filled_ + 1) * 4 > Slots_.size() * 3) Rehash(Names_ + 1);
  // No key starts at 0, the mark of a free slot.
  if (Keys_.empty()) Keys_.push_back('\0');
  const size_t start = Keys_.size();
  // Every start must fit in 32 bits and stay below kGone, or a live slot would read as a gone one.
  if (start + 8 + key.size() >= kGone) throw std::bad_alloc();
  // The count comes first and the length second, as CountAt and KeyAt read them.
  const uint32_t head[2] = {1, static_cast<uint32_t>(key.size())};
  Keys_.reserve(start + 8 + key.size());
  Keys_.append(reinterpret_cast<const char*>(head), 8);
  Keys_ += key;
  const size_t mask = Slots_.size() - 1;
  // Find has shown that the key is nowhere in the table, so the first gone slot can be used again
  // without making a duplicate.
  size_t i = hash & mask;
  while (Slots_[i].Start != 0 && Slots_[i].Start != kGone) i = (i + 1) & mask;
  // A reused gone slot is already counted in Filled_.
  if (Slots_[i].Start == 0) ++Filled_;
  Slots_[i] = {static_cast<uint32_t>(start), hash};
  ++Names_;
}

void TNameIndex::Remove(std::string_view name) {
  std::string key = AsciiLowerCase(name);
  const size_t found = Find(key, HashOf(key));
  if (found == SIZE_MAX) return;
  TSlot& slot = Slots_[found];
  const uint32_t count = CountAt(slot.Start);
  if (count > 1) {
    SetCountAt(slot.Start, count - 1);
    return;
  }
  DeadBytes_ += 8 + key.size();
  // Marked gone rather than free: a free slot here would cut off the names that were placed after
  // it in the same run.
  slot.Start = kGone;
  --Names_;
  // A numbered name that goes may be the first free one again.
  std::string_view base;
  uint64_t k = 0;
  if (SplitNumbered(key, base, k)) {
    auto next = Next_.find(std::string(base));
    // With "a", "a (1)" and "a (2)" taken, the number kept for "a" may be 3; when "a (1)" goes it
    // drops to 1, so that Unique offers "a (1)" again. A larger k changes nothing.
    if (next != Next_.end() && k < next->second) next->second = k;
  }
}

void TNameIndex::Clear() {
  // Swapping with an empty vector gives the memory back, which clear() need not do.
  std::vector<TSlot>().swap(Slots_);
  std::string().swap(Keys_);
  Filled_ = Names_ = DeadBytes_ = 0;
  Next_.clear();
}

bool TNameIndex::Contains(std::string_view name) const {
  return ContainsKey(AsciiLowerCase(name));
}

std::string TNameIndex::Unique(const std::string& name) const {
  const std::string key = AsciiLowerCase(name);
  if (!ContainsKey(key)) return name;
  // The search resumes where the last one for this name ended, so adding many equal names does not
  // try 1, 2, 3 again each time. The number found is kept, not the one after it, as the caller may
  // not add the name. This const method therefore writes to Next_.
  uint64_t& next = Next_.try_emplace(key, 1).first->second;
  std::string candidate;
  for (;; ++next) {
    candidate = key + " (" + std::to_string(next) + ")";
    if (!ContainsKey(candidate)) break;
  }
  // The search ran in lower case, but the result keeps the given spelling: "Home" with "home" and
  // "HOME (1)" taken becomes "Home (2)".
  return name + " (" + std::to_string(next) + ")";
}

// ---------------------------------------------------------------------------
// TTrkSeg

std::string_view TTrkSeg::Field(size_t i, int field) const {
  // Every field ends with a NUL of its own.
  const char* p = Text_.data() + Start(i);
  for (int f = 0; f < field; ++f) p += std::char_traits<char>::length(p) + 1;
  return p;
}

TTrkPt TTrkSeg::Point(size_t i) const {
  return {std::string(Lat(i)), std::string(Lon(i)), std::string(Ele(i)), Time(i)};
}

size_t TTrkSeg::RowOfNumber(uint32_t n) const {
  // Without stored numbers, point n stands in row n - 1; 0 names no point.
  if (Numbers_.empty()) return n >= 1 && n <= size() ? n - 1 : SIZE_MAX;
  // Numbers_ always rises, which the binary search needs. After the second of four points is
  // removed it holds 1, 3, 4: number 3 is row 1, and number 2 gives SIZE_MAX.
  const auto it = std::lower_bound(Numbers_.begin(), Numbers_.end(), n);
  return it != Numbers_.end() && *it == n ? static_cast<size_t>(it - Numbers_.begin()) : SIZE_MAX;
}

void TTrkSeg::Reserve(size_t points, size_t textBytes, bool times) {
  // Widening before any room is taken avoids reserving 4-byte starts that would have to be moved
  // later.
  if (!Wide_ && textBytes > UINT32_MAX) Widen();
  if (Wide_) {
    WideStarts_.reserve(points);
    PrefaultForWriting(WideStarts_.data(), WideStarts_.capacity() * sizeof(WideStarts_[0]));
  } else {
    Starts_.reserve(points);
    PrefaultForWriting(Starts_.data(), Starts_.capacity() * sizeof(Starts_[0]));
  }
  Text_.reserve(textBytes);
  PrefaultForWriting(Text_.data(), Text_.capacity());
  if (times) {
    // Reserving leaves Times_ empty, so the segment still counts as one without times.
    Times_.reserve(points);
    PrefaultForWriting(Times_.data(), Times_.capacity() * sizeof(Times_[0]));
  }
}

void TTrkSeg::Append(std::string_view lat, std::string_view lon, std::string_view ele,
                     const TDateTimeZ& time) {
  const size_t row = size();
  // Times_ is empty or holds one time per point.
  if (time.Exists || !Times_.empty()) {
    // The first point with a time gives all earlier ones an empty time: after three points
    // without, Times_ grows to 3 and then takes the fourth.
    if (Times_.size() != row) Times_.resize(row);
    Times_.push_back(time);
  }
  if (!Numbers_.empty()) Numbers_.push_back(Numbers_.back() + 1);
  std::string_view fields[] = {lat, lon, ele};
  size_t size = 0;
  for (std::string_view& field : fields) {
    // A NUL inside a text would shift the fields after it, since Field finds them by counting
    // NULs.
    field = field.substr(0, field.find('\0'));
    size += field.size() + 1;
  }
  const size_t start = Text_.size();
  // Checked against the start, not the end, of the new point: only starts are stored in 4 bytes.
  if (!Wide_ && start > UINT32_MAX) Widen();
  if (Wide_)
    WideStarts_.push_back(start);
  else
    Starts_.push_back(static_cast<uint32_t>(start));
  // Growing may move the buffer, so views and pointers got earlier from Lat, Lon, Ele or Fields
  // must not be used after an append.
  Text_.resize(start + size);
  char* out = Text_.data() + start;
  for (std::string_view field : fields) {
    std::memcpy(out, field.data(), field.size());
    out += field.size();
    *out++ = '\0';
  }
}

void TTrkSeg::Widen() {
  // Keeps the room reserved so far, and at least one more place for the start that Append is about
  // to add.
  WideStarts_.reserve(std::max(Starts_.capacity(), Starts_.size() + 1));
  WideStarts_.assign(Starts_.begin(), Starts_.end());
  std::vector<uint32_t>().swap(Starts_);
  Wide_ = true;
}

void TTrkSeg::SetTime(size_t i, const TDateTimeZ& time) {
  if (Times_.empty()) {
    // Clearing a time where no point has one needs no list.
    if (!time.Exists) return;
    Times_.resize(size());
  }
  Times_[i] = time;
}

void TTrkSeg::Remove(size_t i) {
  if (Numbers_.empty()) {
    // Until the first removal the numbers follow from the rows; they are written out now, before
    // the rows shift. The point's bytes stay in Text_, so the other starts remain right.
    Numbers_.resize(size());
    for (size_t k = 0; k < Numbers_.size(); ++k) Numbers_[k] = static_cast<uint32_t>(k + 1);
  }
  const auto at = static_cast<std::ptrdiff_t>(i);
  Numbers_.erase(Numbers_.begin() + at);
  if (Wide_)
    WideStarts_.erase(WideStarts_.begin() + at);
  else
    Starts_.erase(Starts_.begin() + at);
  if (!Times_.empty()) Times_.erase(Times_.begin() + at);
}

// ---------------------------------------------------------------------------
// TGpxList

template <typename T>
void TGpxList<T>::Append(std::unique_ptr<T> item) {
  if (!item) return;
  const size_t row = Items_.size();
  // The observer hears the row before the item is there and again once it is, so a view can open
  // and close its own change around it.
  if (Observer_) Observer_->BeginAppend(Kind_, row, 1);
  Names_.Add(item->Name);
  Items_.push_back(std::move(item));
  if (Observer_) Observer_->EndAppend(Kind_);
}

template <typename T>
void TGpxList<T>::Rename(size_t row, std::string name) {
  // The old name must leave the index before it is overwritten. The index learns of new names only
  // here and in Append, so a Name changed directly on the record would leave it out of step.
  T& item = *Items_[row];
  Names_.Remove(item.Name);
  item.Name = std::move(name);
  Names_.Add(item.Name);
  if (Observer_) Observer_->Renamed(Kind_, row);
}

template <typename T>
void TGpxList<T>::Remove(size_t row) {
  if (Observer_) Observer_->BeginRemove(Kind_, row, 1);
  // The name is read from the record, so this must come before the erase that frees it.
  Names_.Remove(Items_[row]->Name);
  Items_.erase(Items_.begin() + static_cast<std::ptrdiff_t>(row));
  if (Observer_) Observer_->EndRemove(Kind_);
}

template <typename T>
void TGpxList<T>::Clear() {
  // An empty list returns early, so the observer is never told of a removal of zero rows.
  if (Items_.empty()) return;
  if (Observer_) Observer_->BeginRemove(Kind_, 0, Items_.size());
  Items_.clear();
  Items_.shrink_to_fit();
  Names_.Clear();
  if (Observer_) Observer_->EndRemove(Kind_);
}

// The member templates are defined only in this file, so a list of another type needs its own line
// here and an extern one in the header.
template class TGpxList<TWpt>;
template class TGpxList<TRte>;
template class TGpxList<TTrk>;

// A waypoint or route point counts 1 + 6 and a track point 1 + 4. Two waypoints, a route of 3
// points and a track with one segment of 10 points give 14 + 22 + 52 = 88.
size_t TGpxLists::NodeCount() const {
  size_t n = Waypoints.size() * (1 + kWptAttributeCount);
  for (const auto& rte : Routes.Items()) n += 1 + rte->Points.size() * (1 + kWptAttributeCount);
  for (const auto& trk : Tracks.Items()) {
    n += 1 + trk->Segments.size();
    for (const auto& seg : trk->Segments) n += seg->size() * (1 + kTrkPtAttributeCount);
  }
  return n;
}

// ---------------------------------------------------------------------------
// Operations

void AddWaypointNode(TGpxLists& lists, std::unique_ptr<TWpt> wpt) {
  lists.Waypoints.Append(std::move(wpt));
}

void AddRouteNode(TGpxLists& lists, std::unique_ptr<TRte> rte) {
  if (!rte) return;
  // This index serves one route only. Each name goes in as soon as it is settled, so the next
  // point sees it: "P", "P", "p (1)" become "P", "P (1)", "p (1) (1)".
  TNameIndex names;
  for (auto& pt : rte->Points) {
    pt->Name = names.Unique(pt->Name);
    names.Add(pt->Name);
  }
  lists.Routes.Append(std::move(rte));
}

void AddTrackNode(TGpxLists& lists, std::unique_ptr<TTrk> trk) {
  if (!trk) return;
  uint32_t s = 0;
  for (auto& seg : trk->Segments) {
    // Numbered before the list takes the track, so an observer told of it already finds the final
    // captions.
    seg->Number = ++s;
    seg->Renumber();
  }
  lists.Tracks.Append(std::move(trk));
}

std::string UniqueWaypointName(const TGpxLists& lists, const std::string& name) {
  return lists.Waypoints.UniqueName(name);
}

std::string UniqueRouteName(const TGpxLists& lists, const std::string& name) {
  return lists.Routes.UniqueName(name);
}

std::string UniqueTrackName(const TGpxLists& lists, const std::string& name) {
  return lists.Tracks.UniqueName(name);
}

std::string UniqueChildName(const TRte& route, const std::string& name) {
  // Builds the index anew from all points at each call, so the cost grows with the route.
  TNameIndex names;
  for (const auto& pt : route.Points) names.Add(pt->Name);
  return names.Unique(name);
}

void FreeGpxItems(TGpxLists& lists, TFreeWhich which) {
  if (which == TFreeWhich::All || which == TFreeWhich::Waypoints) lists.Waypoints.Clear();
  if (which == TFreeWhich::All || which == TFreeWhich::Routes) lists.Routes.Clear();
  if (which == TFreeWhich::All || which == TFreeWhich::Tracks) lists.Tracks.Clear();
}

// ---------------------------------------------------------------------------
// The lists as trees

int TGpxNodeRef::Level() const {
  // Each position set below the item is one level: a waypoint's attribute line is at 1, a track
  // point's at 3.
  int level = 0;
  if (Sub >= 0) ++level;
  if (Point >= 0) ++level;
  if (Attribute >= 0) ++level;
  return level;
}

std::string TimeCaption(const TDateTimeZ& time, const TRegionalFormats& formats) {
  return time.Exists ? "Time: " + FormatDisplayDateTime(time, formats) : std::string("Time:");
}

// The cases follow the order given at TGpxNodeRef::Attribute; a new line needs a case here and a
// higher kWptAttributeCount, as any other number ends up as "Cmt: ".
std::string WptAttributeCaption(const TWpt& wpt, int attribute, const TRegionalFormats& formats) {
  switch (attribute) {
    case 0:
      return "Lat: " + std::string(wpt.Lat());
    case 1:
      return "Lon: " + std::string(wpt.Lon());
    case 2:
      return "Ele: " + std::string(wpt.Ele());
    case 3:
      return TimeCaption(wpt.Time, formats);
    case 4:
      return "Desc: " + wpt.Desc.str();
    default:
      return "Cmt: " + wpt.Cmt.str();
  }
}

std::string TrkPtAttributeCaption(const TTrkPt& pt, int attribute,
                                  const TRegionalFormats& formats) {
  switch (attribute) {
    case 0:
      return "Lat: " + pt.Lat;
    case 1:
      return "Lon: " + pt.Lon;
    case 2:
      return "Ele: " + pt.Ele;
    default:
      return TimeCaption(pt.Time, formats);
  }
}

size_t TopLevelCount(const TGpxLists& lists, TGpxListKind list) {
  switch (list) {
    case TGpxListKind::Waypoints:
      return lists.Waypoints.size();
    case TGpxListKind::Routes:
      return lists.Routes.size();
    default:
      return lists.Tracks.size();
  }
}

size_t ChildCount(const TGpxLists& lists, const TGpxNodeRef& ref) {
  // A null ref stands for the list itself, and its children are the items.
  if (ref.IsNull()) return TopLevelCount(lists, ref.List);
  if (ref.IsAttribute()) return 0;
  const size_t item = static_cast<size_t>(ref.Item);
  switch (ref.List) {
    case TGpxListKind::Waypoints:
      return kWptAttributeCount;
    case TGpxListKind::Routes:
      return ref.Sub < 0 ? lists.Routes[item].Points.size() : kWptAttributeCount;
    default:
      if (ref.Sub < 0) return lists.Tracks[item].Segments.size();
      if (ref.Point < 0) return lists.Tracks[item].Segments[static_cast<size_t>(ref.Sub)]->size();
      return kTrkPtAttributeCount;
  }
}

TGpxNodeRef Child(const TGpxNodeRef& ref, size_t row) {
  // The copy keeps the path and gets one more position. In a track, rows 0, 5 and 3 taken in turn
  // from the item set Sub 0, Point 5 and Attribute 3, the time line. The row is not checked
  // against ChildCount.
  TGpxNodeRef child = ref;
  const auto r = static_cast<int64_t>(row);
  if (ref.IsNull()) {
    child.Item = r;
  } else if (ref.List == TGpxListKind::Waypoints) {
    child.Attribute = static_cast<int>(row);
  } else if (ref.Sub < 0) {
    child.Sub = r;
  } else if (ref.List == TGpxListKind::Routes || ref.Point >= 0) {
    child.Attribute = static_cast<int>(row);
  } else {
    child.Point = r;
  }
  return child;
}

TGpxNodeRef Parent(const TGpxNodeRef& ref) {
  TGpxNodeRef parent = ref;
  // Clears the deepest position that is set, so the test order matters. This undoes Child, and the
  // parent of an item is the null ref of the same list.
  if (parent.Attribute >= 0)
    parent.Attribute = -1;
  else if (parent.Point >= 0)
    parent.Point = -1;
  else if (parent.Sub >= 0)
    parent.Sub = -1;
  else
    parent.Item = -1;
  return parent;
}

size_t Row(const TGpxNodeRef& ref) {
  if (ref.Attribute >= 0) return static_cast<size_t>(ref.Attribute);
  if (ref.Point >= 0) return static_cast<size_t>(ref.Point);
  if (ref.Sub >= 0) return static_cast<size_t>(ref.Sub);
  return static_cast<size_t>(ref.Item);
}

std::string Caption(const TGpxLists& lists, const TGpxNodeRef& ref,
                    const TRegionalFormats& formats) {
  const size_t item = static_cast<size_t>(ref.Item);
  // May be -1 cast to a huge number; it is used only after Sub has been tested.
  const size_t sub = static_cast<size_t>(ref.Sub);
  switch (ref.List) {
    case TGpxListKind::Waypoints: {
      const TWpt& wpt = lists.Waypoints[item];
      return ref.IsAttribute() ? WptAttributeCaption(wpt, ref.Attribute, formats) : wpt.Name;
    }
    case TGpxListKind::Routes: {
      const TRte& rte = lists.Routes[item];
      if (ref.Sub < 0) return rte.Name;
      const TRtePt& pt = *rte.Points[sub];
      return ref.IsAttribute() ? WptAttributeCaption(pt, ref.Attribute, formats) : pt.Name;
    }
    default: {
      const TTrk& trk = lists.Tracks[item];
      if (ref.Sub < 0) return trk.Name;
      const TTrkSeg& seg = *trk.Segments[sub];
      if (ref.Point < 0) return "Segment " + std::to_string(seg.Number);
      const size_t point = static_cast<size_t>(ref.Point);
      // Point makes a copy of the track point's texts for each attribute line asked for.
      return ref.IsAttribute() ? TrkPtAttributeCaption(seg.Point(point), ref.Attribute, formats)
                               : "Point " + std::to_string(seg.PointNumber(point));
    }
  }
}

int ImageIndex(const TGpxNodeRef& ref) {
  if (ref.IsAttribute()) {
    const int last =
        ref.List == TGpxListKind::Tracks ? kTrkPtAttributeCount - 1 : kWptAttributeCount - 1;
    // The last attribute line of a record has an image of its own: "Cmt:" for waypoints and route
    // points, "Time:" for track points.
    return ref.Attribute == last ? 9 : 8;
  }
  switch (ref.List) {
    case TGpxListKind::Waypoints:
      return 2;
    case TGpxListKind::Routes:
      return ref.Sub < 0 ? 3 : 5;
    default:
      if (ref.Sub < 0) return 4;
      return ref.Point < 0 ? 6 : 5;
  }
}

size_t CountSiblings(const TGpxLists& lists, const TGpxNodeRef& ref) {
  // For an item the parent is null but still carries the list, so this gives the size of the whole
  // list.
  return ChildCount(lists, Parent(ref));
}

TGpxNodeRef TopLevelNode(const TGpxNodeRef& ref) {
  TGpxNodeRef top;
  top.List = ref.List;
  top.Item = ref.Item;
  return top;
}

namespace {

void AppendRows(const TGpxLists& lists, const TGpxNodeRef& parent, int depth,
                const TRegionalFormats& formats, std::string& out) {
  // Attribute lines have no children, which ends the recursion, at the latest at depth 4 (track,
  // segment, point, attribute).
  const size_t n = ChildCount(lists, parent);
  for (size_t row = 0; row < n; ++row) {
    const TGpxNodeRef child = Child(parent, row);
    out.append(static_cast<size_t>(depth) * 2, ' ');
    out += '[';
    out += std::to_string(ImageIndex(child));
    out += "] ";
    // Texts taken as written may hold line breaks; each node stays one line.
    AppendEscapedCaption(out, Caption(lists, child, formats));
    out += '\n';
    AppendRows(lists, child, depth + 1, formats, out);
  }
}

}  // namespace

std::string GpxListsText(const TGpxLists& lists, const TRegionalFormats& formats) {
  std::string out;
  const char* const titles[] = {"Waypoints", "Routes", "Tracks"};
  // The titles stand in the order of the TGpxListKind values 0 to 2, which the cast relies on.
  // Each root has no item set, and its items start at depth 1, as in "  [2] Home".
  for (int l = 0; l < 3; ++l) {
    TGpxNodeRef root;
    root.List = static_cast<TGpxListKind>(l);
    out += titles[l];
    out += "\n";
    AppendRows(lists, root, 1, formats, out);
  }
  return out;
}

}  // namespace marovel
