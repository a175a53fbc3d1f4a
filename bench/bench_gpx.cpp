// The parts of a conversion to GPX, one at a time, on a loaded file: the
// command that builds a track of a path, writing the lists as a document into
// memory that is thrown away, and writing them into a file (safe save).
//
//   bench_gpx [benchmark flags] FILE NODE ACTION
//
// FILE is loaded once; NODE and ACTION are those of `marovel-cli gpx`.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <streambuf>
#include <string>

#include "BenchLoad.h"
#include "common/Environment.h"
#include "common/TaskMessage.h"
#include "gpx/GpxWriter.h"
#include "gpx/TreeActions.h"
#include "kml/LoadKml.h"

namespace {

using namespace marovel;

// Counts what it is given and keeps nothing.
class TNullBuffer : public std::streambuf {
 protected:
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
  int overflow(int c) override { return c; }
};

bench::TStderrMessages gMessages;
TKmlTree gTree;
TKmlNodeRef gNode;
const TTreeActionInfo* gAction = nullptr;

TKmlNodeRef Resolve(const std::string& path) {
  TKmlNodeRef ref;
  size_t start = 0;
  for (bool top = true;; top = false) {
    const size_t slash = path.find('/', start);
    const size_t row = std::stoul(path.substr(start, slash - start)) - 1;
    ref = top ? gTree.TopLevelRef(row) : Child(ref, row);
    if (slash == std::string::npos) return ref;
    start = slash + 1;
  }
}

void Convert(TGpxLists& lists) {
  TConvertContext c{lists, gMessages, NoFeedback(), {}};
  RunTreeAction(*gAction, c, gNode);
}

void BM_Convert(benchmark::State& state) {
  for (auto _ : state) {
    TGpxLists lists;
    Convert(lists);
    benchmark::DoNotOptimize(lists.NodeCount());
  }
}

void BM_WriteToMemory(benchmark::State& state) {
  TGpxLists lists;
  Convert(lists);
  const TDateTimeZ now = GpxWriteTime(SystemTimeContext());
  for (auto _ : state) {
    TNullBuffer null;
    std::ostream out(&null);
    WriteGpxDocument(lists, now, out);
  }
}

void BM_WriteToFile(benchmark::State& state) {
  TGpxLists lists;
  Convert(lists);
  const TDateTimeZ now = GpxWriteTime(SystemTimeContext());
  const std::string file = SystemTempFolder() + "bench_gpx.gpx";
  for (auto _ : state) WriteGpxFile(file, lists, now);
  std::remove(file.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (argc != 4) {
    std::fprintf(stderr, "usage: bench_gpx [benchmark flags] FILE NODE ACTION\n");
    return 2;
  }
  bench::LoadForBench(argv[1], gTree);
  gNode = Resolve(argv[2]);
  gAction = FindCliAction(argv[3]);
  if (!gAction) return 2;
  benchmark::RegisterBenchmark("convert", BM_Convert)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("write/memory", BM_WriteToMemory)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("write/file", BM_WriteToFile)->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
