// The workspace of both fronts: the load settings it takes from the system,
// a load into its tree, and the messages of a conversion that fails.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <new>
#include <string>

#include "common/ConvertError.h"
#include "core/RecordingMessages.h"
#include "core/kml/ScratchDir.h"
#include "workspace/Workspace.h"

using namespace marovel;
using marovel::testing::ErrorShown;
using marovel::testing::ScratchDir;
using marovel::testing::TRecordingMessages;

namespace {

// The variable that names the temporary folder, and the separator the
// system's answer ends in: $TMPDIR on POSIX systems; on Windows $TMP, the
// first that GetTempPathW reads.
#ifdef _WIN32
const char* const kTempVariable = "TMP";
const char kSeparator = '\\';
void SetVariable(const char* name, const std::string& value) {
  ::_putenv_s(name, value.c_str());
}
void UnsetVariable(const char* name) {
  ::_putenv_s(name, "");  // an empty value removes it
}
#else
const char* const kTempVariable = "TMPDIR";
const char kSeparator = '/';
void SetVariable(const char* name, const std::string& value) {
  ::setenv(name, value.c_str(), 1);
}
void UnsetVariable(const char* name) {
  ::unsetenv(name);
}
#endif

TEST(Workspace, TakesItsLoadSettingsFromTheSystem) {
  ScratchDir scratch;
  std::string folder = scratch.Folder();
  folder.pop_back();  // without its trailing "/"
  const char* before = std::getenv(kTempVariable);
  const std::string saved = before ? before : "";
  SetVariable(kTempVariable, folder);
  TRecordingMessages messages;
  TWorkspace workspace(messages);
  if (before)
    SetVariable(kTempVariable, saved);
  else
    UnsetVariable(kTempVariable);

  EXPECT_EQ(workspace.LoadSettings.TempFolder, folder + kSeparator);
  EXPECT_NE(workspace.LoadSettings.Random, nullptr);
  EXPECT_EQ(workspace.LoadSettings.Messages, &messages);
  EXPECT_NE(workspace.LoadSettings.Feedback, nullptr);
  EXPECT_TRUE(workspace.Tree().Empty());

  // A KMZ is unpacked in that folder and leaves nothing there.
  const TLoadOutcome outcome =
      workspace.Read(std::string(MAROVEL_TEST_DATA) + "/trip.kmz", workspace.Tree());
  EXPECT_EQ(outcome.Status, TLoadStatus::Loaded);
  EXPECT_FALSE(workspace.Tree().Empty());
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  EXPECT_TRUE(messages.Shown.empty());

  // The tree handed back is the one loaded; an empty one takes its place.
  const std::unique_ptr<TKmlTree> old = workspace.ReplaceTree(nullptr);
  EXPECT_FALSE(old->Empty());
  EXPECT_TRUE(workspace.Tree().Empty());
}

TEST(Workspace, SaysWhyAConversionFailed) {
  struct TCase {
    const char* name;
    std::function<void(TConvertContext&)> command;
    bool done;
    std::string shown;  // empty: nothing
  };
  const TCase cases[] = {
      {"runs", [](TConvertContext& c) { c.Lists.Waypoints.Append(std::make_unique<TWpt>()); }, true,
       ""},
      {"convert error", [](TConvertContext&) { throw EConvertError("bad text"); }, false,
       std::string(MessageCaption) + "|" + std::to_string(IconError) + "|" +
           std::to_string(ButtonOk) + "|" + kConversionFailed + "|bad text"},
      {"no memory", [](TConvertContext&) { throw std::bad_alloc(); }, false,
       ErrorShown(kNoMemoryForCommand)},
  };
  for (const TCase& c : cases) {
    TRecordingMessages messages;
    TWorkspace workspace(messages);
    EXPECT_EQ(workspace.Convert(c.command), c.done) << c.name;
    EXPECT_EQ(messages.Shown,
              c.shown.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.shown})
        << c.name;
  }
}

}  // namespace
