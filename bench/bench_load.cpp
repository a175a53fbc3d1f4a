// Loading big KML and KMZ files through the same road as `marovel-cli tree`
// (without printing), next to `xmllint --noout --huge` on the same KML, or
// `unzip -p` into it for a KMZ.
//
//   bench_load [benchmark flags] FILE...     time both for every FILE
//   bench_load --peak FILE                   load once, print peak memory (KiB)
//   bench_load --peak --whole FILE           the same by the road every load took
//                                            before files were read in blocks: the
//                                            text loaded whole, parsed whole, walked
//   (--peak --stream FILE is the load road, as --peak FILE)
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "BenchLoad.h"
#include "common/Environment.h"
#include "common/TaskMessage.h"
#include "kml/KmlReader.h"
#include "kml/LoadKml.h"
#include "kml/TextDecode.h"

namespace {

using namespace marovel;

// whole: the text of a KML file loaded whole, parsed whole, then walked.
size_t LoadOnce(const std::string& path, bool whole = false) {
  TKmlTree tree;
  if (whole && LowerExtension(path) == ".kml") {
    std::string text;
    if (LoadTextFile(path, text) == TLoadTextResult::Ok) {
      TKmlReadOptions options;
      options.Streaming = false;
      ReadKmlDocument(std::move(text), tree, options);
    }
  } else {
    bench::LoadForBench(path, tree);
  }
  const size_t nodes = tree.NodeCount();
  ReleaseKmlTree(tree);
  return nodes;
}

void BM_Load(benchmark::State& state, std::string path, bool whole) {
  size_t nodes = 0;
  for (auto _ : state) nodes = LoadOnce(path, whole);
  state.counters["nodes"] = static_cast<double>(nodes);
}

void BM_Xmllint(benchmark::State& state, std::string path) {
  const std::string command = "xmllint --noout --huge '" + path + "'";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("xmllint failed");
  }
}

// The same work done by standard tools for a KMZ: its document inflated by
// unzip and parsed by xmllint.
void BM_UnzipXmllint(benchmark::State& state, std::string path) {
  const std::string command = "unzip -p '" + path + "' | xmllint --noout --huge -";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("unzip | xmllint failed");
  }
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int main(int argc, char** argv) {
  if ((argc == 3 || (argc == 4 && (std::strcmp(argv[2], "--stream") == 0 ||
                                    std::strcmp(argv[2], "--whole") == 0))) &&
      std::strcmp(argv[1], "--peak") == 0) {
    const size_t nodes = LoadOnce(argv[argc - 1], argc == 4 && argv[2][2] == 'w');
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%ld KiB peak, %zu nodes\n", usage.ru_maxrss, nodes);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  for (int i = 1; i < argc; ++i) {
    const std::string path = argv[i];
    const std::string name = BaseName(path);
    if (LowerExtension(path) == ".kml") {
      benchmark::RegisterBenchmark(("xmllint/" + name).c_str(), BM_Xmllint, path)
          ->Unit(benchmark::kMillisecond)
          ->MeasureProcessCPUTime()
          ->UseRealTime();
    } else {
      benchmark::RegisterBenchmark(("unzip+xmllint/" + name).c_str(), BM_UnzipXmllint, path)
          ->Unit(benchmark::kMillisecond)
          ->MeasureProcessCPUTime()
          ->UseRealTime();
    }
    benchmark::RegisterBenchmark(("load/" + name).c_str(), BM_Load, path, false)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(("whole/" + name).c_str(), BM_Load, path, true)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
