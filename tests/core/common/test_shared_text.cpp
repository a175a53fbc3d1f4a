/*
 * Checks that copies of a TSharedText share one text until a holder is assigned another, that it
 * reads and compares like a constant string, and that holders made and dropped on several threads
 * leave the text intact.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "common/SharedText.h"

namespace marovel {
namespace {

TEST(SharedText, CopiesShareAndAssigningGivesTheHolderAnotherText) {
  const std::string long_text(1000, 'x');
  TSharedText a(long_text);
  TSharedText b = a;
  EXPECT_TRUE(b.SharesWith(a));
  EXPECT_EQ(b, long_text);
  b = "other";
  EXPECT_EQ(a, long_text);
  EXPECT_EQ(b, "other");
  TSharedText c = std::move(a);
  EXPECT_TRUE(a.empty());
  EXPECT_EQ(c.size(), 1000u);
  c = c;  // self-assignment keeps the text
  EXPECT_EQ(c, long_text);
  // Here a takes a hold again before c gives its own up, so the text has to outlive the holder it
  // was copied from.
  a = c;
  c = TSharedText();
  EXPECT_EQ(a, long_text);
}

TEST(SharedText, ReadsLikeAConstantString) {
  for (const char* text : {"", "0", "1", "Waypoint", "Summit 1", "caf\u00e9"}) {
    const TSharedText t(text);
    EXPECT_EQ(t.empty(), std::string(text).empty()) << text;
    EXPECT_EQ(std::string(t), text);
    EXPECT_EQ(t.view(), text);
    EXPECT_STREQ(t.c_str(), text);  // ends with a NUL
    EXPECT_EQ(t, TSharedText(std::string(text)));
  }
  // A NUL inside is kept.
  const std::string withNul("a\0b", 3);
  // The string was built with its length of 3, since a plain literal would end at the NUL.
  EXPECT_EQ(TSharedText(withNul).view(), withNul);
}

TEST(SharedText, HoldersComeAndGoOnSeveralThreads) {
  const TSharedText shared(std::string(100, 's'));
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&shared] {
      // Each round adds two holders and drops one by assignment, the rest at the end of the scope,
      // while three other threads do the same to one text.
      for (int i = 0; i < 10000; ++i) {
        TSharedText copy = shared;
        TSharedText other = copy;
        copy = TSharedText("1");
      }
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(shared, std::string(100, 's'));
}

}  // namespace
}  // namespace marovel
