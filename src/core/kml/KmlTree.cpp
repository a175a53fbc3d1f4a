#include "kml/KmlTree.h"

#include <sys/mman.h>

#include <cassert>
#include <cstddef>
#include <new>
#include <type_traits>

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
      ::munmap(block.Objects, kHugeBytes);
    else
      ::operator delete(block.Objects);
  }

  // bytes of fresh zeroed memory aligned to bytes, or null.
  static void* MapAligned(size_t bytes) {
    void* raw =
        ::mmap(nullptr, 2 * bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + bytes - 1) & ~(uintptr_t{bytes} - 1);
    if (aligned > start) ::munmap(raw, aligned - start);
    if (aligned + bytes < start + 2 * bytes)
      ::munmap(reinterpret_cast<void*>(aligned + bytes), start + 2 * bytes - aligned - bytes);
    void* block = reinterpret_cast<void*>(aligned);
    return block;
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
