/*
 * Checks how an instruction and a content text are joined into one message, and which icon kind
 * belongs to each message code.
 */
#include <gtest/gtest.h>

#include "common/TaskMessage.h"

namespace marovel {
namespace {

TEST(MessageBoxText, ComposesInstructionAndContent) {
  struct Row {
    const char* instruction;
    const char* content;
    const char* shown;
  };
  // The blank line appears only between two texts that both have something in them; with one of
  // them empty, the other stands alone without leading or trailing line breaks.
  const Row rows[] = {
      {"Cannot open file", "", "Cannot open file"},
      {"", "Please verify and try it again...", "Please verify and try it again..."},
      {"", "", ""},
      {"No waypoints.", "Please verify and try it again...",
       "No waypoints.\n\nPlease verify and try it again..."},
  };
  for (const Row& r : rows)
    EXPECT_EQ(MessageBoxText(r.instruction, r.content), r.shown) << r.instruction;
}

TEST(IconKindOf, MapsEveryCode) {
  struct Row {
    int code;
    TIconKind kind;
  };
  // Two codes lead to each icon kind, and codes such as 0 and 100 give None rather than an error.
  const Row rows[] = {{81, TIconKind::Information}, {106, TIconKind::Information},
                      {84, TIconKind::Warning},     {107, TIconKind::Warning},
                      {98, TIconKind::Error},       {105, TIconKind::Error},
                      {99, TIconKind::Question},    {104, TIconKind::Question},
                      {0, TIconKind::None},         {100, TIconKind::None}};
  for (const Row& r : rows) EXPECT_EQ(IconKindOf(r.code), r.kind) << r.code;
}

}  // namespace
}  // namespace marovel
