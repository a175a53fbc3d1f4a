// Shell-style patterns, and file arguments expanded with them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "common/GlobPattern.h"
#include "common/WildcardArguments.h"

namespace marovel {
namespace {

TEST(GlobPattern, Matches) {
  const struct {
    const char* pattern;
    const char* text;
    bool matches;
    bool caseless;
  } cases[] = {
      {"*", "", true, false},
      {"*", "anything/at all", true, false},
      {"", "", true, false},
      {"", "a", false, false},
      {"Day*", "Day 1", true, false},
      {"Day*", "day 1", false, false},
      {"Day*", "day 1", true, true},
      {"*.kml", "trip.kml", true, false},
      {"*.kml", "trip.kmz", false, false},
      {"*.KML", "trip.kml", true, true},
      {"1/3/*", "1/3/2", true, false},
      {"1/3/*", "1/3", false, false},
      {"1/?", "1/3", true, false},
      {"1/?", "1/13", false, false},
      {"?", "\xC3\xA9", true, false},  // one character of two bytes
      {"??", "\xC3\xA9", false, false},
      {"Fuente Fr?a",
       "Fuente Fr\xC3\xAD"
       "a",
       true, false},
      {"*a*b*c", "xxaxxbxxbxxc", true, false},
      {"*a*b*c", "xxaxxbxxbxx", false, false},
      {"[abc]x", "bx", true, false},
      {"[!abc]x", "bx", false, false},
      {"[^abc]x", "dx", true, false},
      {"[a-c]", "b", true, false},
      {"[a-c]", "B", true, true},
      {"[a-c]", "d", false, false},
      {"[]]", "]", true, false},
      {"[ab", "[ab", true, false},  // not closed: stands for itself
      {"a*", "b", false, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GlobMatch(c.pattern, c.text, c.caseless), c.matches) << c.pattern << " on " << c.text;
}

// There is no time limit here, so a matcher that backtracks through every star would show up as a
// test that hangs.
TEST(GlobPattern, LongHostilePatternsStayQuick) {
  const std::string text(20000, 'a');
  // The text holds no "b", so the matcher has to give up by itself after 200 stars and 20000
  // letters.
  EXPECT_FALSE(GlobMatch(std::string(200, '*') + "b", text));
  EXPECT_TRUE(GlobMatch("*a*a*a*a*a*a", text));
}

TEST(WildcardArguments, ExpandsTheLastPartSorted) {
  namespace fs = std::filesystem;
  const fs::path folder =
      fs::temp_directory_path() / ("marovel-glob-" + std::to_string(std::random_device()()));
  // Stops here if the folder already exists, before anything is written to it or removed from it.
  ASSERT_TRUE(fs::create_directory(folder));
  const std::string dir = folder.string();
  // The names are created out of order, so a sorted result cannot come from the order of creation.
  for (const char* name : {"b.kml", "a.kml", "c.kmz", ".hidden.kml", "notes.txt"})
    std::ofstream(dir + "/" + name) << "x";
  // A star does not take a leading dot, so .hidden.kml is left out; the pattern has to begin with
  // the dot itself.
  EXPECT_EQ(ExpandWildcardArgument(dir + "/*.kml"),
            (std::vector<std::string>{dir + "/a.kml", dir + "/b.kml"}));
  EXPECT_EQ(ExpandWildcardArgument(dir + "/?.km?"),
            (std::vector<std::string>{dir + "/a.kml", dir + "/b.kml", dir + "/c.kmz"}));
  EXPECT_EQ(ExpandWildcardArgument(dir + "/.*.kml"),
            (std::vector<std::string>{dir + "/.hidden.kml"}));
  // Nothing matches, or nothing to expand: the argument as it is.
  EXPECT_EQ(ExpandWildcardArgument(dir + "/*.gpx"), (std::vector<std::string>{dir + "/*.gpx"}));
  EXPECT_EQ(ExpandWildcardArgument(dir + "/a.kml"), (std::vector<std::string>{dir + "/a.kml"}));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace marovel
