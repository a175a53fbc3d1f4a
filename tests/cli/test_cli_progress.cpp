// The progress line of a big load at a terminal: what it writes, and that it
// writes nothing when it is not shown.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "TerminalProgress.h"

namespace marovel {
namespace {

std::string Written(std::FILE* file) {
  std::fflush(file);
  std::rewind(file);
  std::string text;
  for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
  return text;
}

TEST(TerminalProgress, OneLineRewrittenInPlaceAndClearedAtTheEnd) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  {
    TTerminalProgress progress(true, out);
    progress.SetName("big\tfile.kml");
    EXPECT_TRUE(progress.ShowProgress(0, 200));
    EXPECT_TRUE(progress.ShowProgress(1, 200));  // still 0 %: nothing written
    EXPECT_TRUE(progress.ShowProgress(199, 200));
    EXPECT_TRUE(progress.ShowProgress(300, 200));  // past the end counts as all of it
    progress.Clear();
    progress.Clear();  // nothing left to clear
    // A second load starts afresh; the destructor clears its line.
    progress.SetName("b.kml");
    EXPECT_TRUE(progress.ShowProgress(5, 0));
  }
  const std::string first = "Reading big\\tfile.kml: 0 %";
  EXPECT_EQ(Written(out), "\r" + first + "\rReading big\\tfile.kml: 99 %" +
                              "\rReading big\\tfile.kml: 100 %" + "\r" +
                              std::string(first.size() + 2, ' ') + "\r" + "\rReading b.kml: 0 %\r" +
                              std::string(18, ' ') + "\r");
  std::fclose(out);
}

TEST(TerminalProgress, NothingWhenNotAtATerminal) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  {
    TTerminalProgress progress(false, out);
    progress.SetName("a.kml");
    EXPECT_TRUE(progress.ShowProgress(50, 100));
    progress.Clear();
  }
  EXPECT_EQ(Written(out), "");
  std::fclose(out);
}

}  // namespace
}  // namespace marovel
