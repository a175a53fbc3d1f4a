// What the records of a loaded file cost in memory: the KML tree, then the
// GPX waypoints of "Add all Waypoints on this Folder" run on every folder
// under the first top-level node (the road of the placemark files), counted
// by the bytes the program asks of the heap and an estimate of what the
// allocator makes of them, per point item of the tree.
//
//   bench_records FILE
//
// Counted: every operator new that is alive, and the blocks in which the
// tree keeps its nodes and items. Not counted: libxml2's own memory (the
// reader's working memory is gone once the load returns).
#include <cstdio>
#include <cstdlib>
#include <new>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "BenchLoad.h"
#include "common/Environment.h"
#include "gpx/ConvertCommands.h"
#include "gpx/GpxWriter.h"
#include "gpx/TreeActions.h"

namespace {

// Live heap: the bytes asked for, and the bytes a typical 64-bit malloc
// hands out for them (8 bytes of header, rounded up to 16, at least 32).
size_t gAsked = 0;
size_t gChunks = 0;
size_t gBlocks = 0;

size_t ChunkOf(size_t n) {
  const size_t chunk = (n + 8 + 15) & ~size_t{15};
  return chunk < 32 ? 32 : chunk;
}

// A header before every block keeps its size.
constexpr size_t kHeader = 16;

void* Allocate(size_t n) {
  void* p = std::malloc(n + kHeader);
  if (!p) throw std::bad_alloc();
  *static_cast<size_t*>(p) = n;
  gAsked += n;
  gChunks += ChunkOf(n);
  ++gBlocks;
  return static_cast<char*>(p) + kHeader;
}

void Release(void* p) {
  if (!p) return;
  char* block = static_cast<char*>(p) - kHeader;
  const size_t n = *reinterpret_cast<size_t*>(block);
  gAsked -= n;
  gChunks -= ChunkOf(n);
  --gBlocks;
  std::free(block);
}

struct TLive {
  size_t Asked, Chunks, Blocks;
};
TLive Live() {
  return {gAsked, gChunks, gBlocks};
}

// Counts what it is given and keeps nothing.
class TNullBuffer : public std::streambuf {
 protected:
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
  int overflow(int c) override { return c; }
};

}  // namespace

void* operator new(size_t n) {
  return Allocate(n);
}
void* operator new[](size_t n) {
  return Allocate(n);
}
void operator delete(void* p) noexcept {
  Release(p);
}
void operator delete[](void* p) noexcept {
  Release(p);
}
void operator delete(void* p, size_t) noexcept {
  Release(p);
}
void operator delete[](void* p, size_t) noexcept {
  Release(p);
}

using namespace marovel;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bench_records FILE\n");
    return 2;
  }
  const TLive start = Live();
  TKmlTree tree;
  bench::LoadForBench(argv[1], tree);
  if (tree.Empty()) {
    std::fprintf(stderr, "nothing loaded\n");
    return 1;
  }
  const TLive loaded = Live();

  // The stored nodes and items: the tree keeps them in blocks of its own,
  // mostly outside operator new; counted at their size whatever the block.
  size_t nodes = 0, items = 0, points = 0;
  std::vector<const TKmlNode*> stack;
  for (size_t i = 0; i < tree.TopLevelCount(); ++i) stack.push_back(tree.TopLevel(i));
  while (!stack.empty()) {
    const TKmlNode* node = stack.back();
    stack.pop_back();
    ++nodes;
    if (node->Data()) ++items;
    if (IsPointItem(node->Data())) ++points;
    for (size_t i = 0; i < node->RealChildCount(); ++i) stack.push_back(node->RealChild(i));
  }
  // The first blocks of each store (8 of 64 objects) come from operator new
  // and are counted there already.
  const auto mapped = [](size_t n, size_t size) { return (n > 512 ? n - 512 : 0) * size; };
  const size_t stores = mapped(nodes, sizeof(TKmlNode)) + mapped(items, sizeof(TKmlItem));

  TGpxLists lists;
  bench::TStderrMessages messages;
  const TTreeActionInfo* action = FindCliAction("add-all-waypoints-on-this-folder");
  const TKmlNodeRef top = tree.TopLevelRef(0);
  for (size_t i = 0; i < ChildCount(top); ++i) {
    const TKmlNodeRef folder = Child(top, i);
    TConvertContext c{lists, messages, NoFeedback(), folder};
    RunTreeAction(*action, c, folder);
  }
  const TLive converted = Live();
  TNullBuffer null;
  std::ostream out(&null);
  WriteGpxDocument(lists, GpxWriteTime(SystemTimeContext()), out);

  const size_t n = points ? points : 1;
  const double treeAsked = double(loaded.Asked - start.Asked + stores);
  const double treeChunks = double(loaded.Chunks - start.Chunks + stores);
  const double gpxAsked = double(converted.Asked - loaded.Asked);
  const double gpxChunks = double(converted.Chunks - loaded.Chunks);
  std::printf("%zu point items, %zu stored nodes, %zu waypoints\n", points, nodes,
              lists.Waypoints.size());
  std::printf("sizeof TKmlItem %zu, TKmlNode %zu, TWpt %zu\n", sizeof(TKmlItem), sizeof(TKmlNode),
              sizeof(TWpt));
  std::printf("per point item, bytes asked / with allocator overhead:\n");
  std::printf("  KML tree      %6.0f / %6.0f  (%.1f heap blocks)\n", treeAsked / n, treeChunks / n,
              double(loaded.Blocks - start.Blocks) / n);
  std::printf("  GPX waypoints %6.0f / %6.0f  (%.1f heap blocks)\n", gpxAsked / n, gpxChunks / n,
              double(converted.Blocks - loaded.Blocks) / n);
  std::printf("  together      %6.0f / %6.0f\n", (treeAsked + gpxAsked) / n,
              (treeChunks + gpxChunks) / n);
  return 0;
}
