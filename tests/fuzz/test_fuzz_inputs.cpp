// Replays the seed corpus and the regression inputs of every fuzz target
// through the target's own body. A violated invariant aborts the body, so the
// input being run is printed before each.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzEntries.h"

namespace marovel::fuzz {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> InputsIn(const fs::path& folder) {
  std::vector<fs::path> files;
  if (fs::is_directory(folder))
    for (const auto& e : fs::directory_iterator(folder))
      if (e.is_regular_file()) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

class FuzzInputs : public ::testing::TestWithParam<TFuzzTarget> {};

TEST_P(FuzzInputs, SeedsAndRegressionsRunClean) {
  const TFuzzTarget target = GetParam();
  const fs::path root = MAROVEL_FUZZ_DIR;
  const std::vector<fs::path> seeds = InputsIn(root / "corpus" / target.Name);
  EXPECT_FALSE(seeds.empty()) << "no seed corpus for " << target.Name;
  EXPECT_TRUE(fs::is_directory(root / "regressions" / target.Name))
      << "no regression folder for " << target.Name;
  std::vector<fs::path> inputs = seeds;
  for (const fs::path& p : InputsIn(root / "regressions" / target.Name)) inputs.push_back(p);
  for (const fs::path& p : inputs) {
    std::ifstream in(p, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::fprintf(stderr, "%s: %s\n", target.Name, p.string().c_str());
    target.Entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzInputs,
                         ::testing::ValuesIn(FuzzTargets().begin(), FuzzTargets().end()),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace marovel::fuzz
