#include "kml/KmlTree.h"

#include <cassert>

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
const std::string kEmpty;
const char* const kLeafPrefix[3] = {"Lat: ", "Lon: ", "Alt: "};
}  // namespace

const std::string& TKmlNode::Caption() const {
  return CaptionIsName_ && Data_ ? Data_->Name : kEmpty;
}

std::string Caption(TKmlNodeRef ref) {
  if (!ref.Node) return {};
  if (ref.Leaf < 0) return ref.Node->Caption();
  const TCoord& p = ref.Node->Data()->Point;
  const std::string& value = ref.Leaf == 0 ? p.Lat : ref.Leaf == 1 ? p.Lon : p.Alt;
  return kLeafPrefix[ref.Leaf] + value;
}

int ImageIndex(TKmlNodeRef ref) {
  if (!ref.Node) return ImgNone;
  if (ref.Leaf < 0) return ref.Node->ImageIndex();
  return ref.Leaf == 2 ? ImgAlt : ImgLatLon;
}

const TKmlItem* Data(TKmlNodeRef ref) {
  return ref.Node && ref.Leaf < 0 ? ref.Node->Data() : nullptr;
}

TKmlNodeRef Parent(TKmlNodeRef ref) {
  if (!ref.Node) return {};
  if (ref.Leaf >= 0) return {ref.Node, -1};
  return {ref.Node->Parent(), -1};
}

size_t Row(TKmlNodeRef ref) {
  if (!ref.Node) return 0;
  if (ref.Leaf >= 0) return ref.Node->RealChildCount() + static_cast<size_t>(ref.Leaf);
  return ref.Node->Row();
}

size_t ChildCount(TKmlNodeRef ref) {
  if (!ref.Node || ref.Leaf >= 0) return 0;
  return ref.Node->ChildCount();
}

TKmlNodeRef Child(TKmlNodeRef ref, size_t row) {
  if (!ref.Node || ref.Leaf >= 0) return {};
  size_t real = ref.Node->RealChildCount();
  if (row < real) return {ref.Node->RealChild(row), -1};
  if (row - real < ref.Node->LeafCount()) return {ref.Node, static_cast<int>(row - real)};
  return {};
}

static_assert(alignof(TKmlNode) >= 8, "leaf numbers are packed into the low bits of node pointers");

uintptr_t ToId(TKmlNodeRef ref) {
  if (!ref.Node) return 0;
  return reinterpret_cast<uintptr_t>(ref.Node) | static_cast<uintptr_t>(ref.Leaf + 1);
}

TKmlNodeRef FromId(uintptr_t id) {
  if (id == 0) return {};
  return {reinterpret_cast<const TKmlNode*>(id & ~uintptr_t{7}), static_cast<int>(id & 7) - 1};
}

// Objects of one type in chunks that never move: few allocations, stable
// addresses, and freeing a million of them needs no recursion.
template <typename T>
class TKmlTree::TStore {
 public:
  T* Add() {
    if (Chunks_.empty() || Chunks_.back().size() == Chunks_.back().capacity()) {
      Chunks_.emplace_back();
      Chunks_.back().reserve(Chunks_.size() < 8 ? 64 : kChunk);
    }
    return &Chunks_.back().emplace_back();
  }
  void Clear() { Chunks_.clear(); }

 private:
  static constexpr size_t kChunk = 4096;
  std::vector<std::vector<T>> Chunks_;
};

TKmlTree::TKmlTree()
    : NodeStore_(std::make_unique<TStore<TKmlNode>>()),
      ItemStore_(std::make_unique<TStore<TKmlItem>>()) {}

TKmlTree::~TKmlTree() = default;

TKmlItem* TKmlTree::NewItem() {
  return ItemStore_->Add();
}

TKmlNode* TKmlTree::AddNode(TKmlNode* parent, TKmlItem* item) {
  std::vector<TKmlNode*>& siblings = parent ? parent->Children_ : TopLevel_;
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
  bool point = node->Data_ && (node->Data_->Kind == KndPoint || node->Data_->Kind == KndRtePoint);
  if (point && !node->HasLeaves_) {
    node->HasLeaves_ = true;
    ++LeafParents_;
  }
}

void TKmlTree::Clear() {
  TopLevel_.clear();
  TopLevel_.shrink_to_fit();
  NodeStore_->Clear();
  ItemStore_->Clear();
  StoredNodes_ = 0;
  LeafParents_ = 0;
}

}  // namespace marovel
