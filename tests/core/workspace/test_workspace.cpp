// The workspace of both fronts: the load settings it takes from the system,
// a load into its tree, and the messages of a conversion that fails.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <string>

#include "common/ConvertError.h"
#include "core/RecordingMessages.h"
#include "core/kml/ScratchDir.h"
#include "workspace/Workspace.h"

using namespace marovel;
using marovel::testing::ErrorShown;
using marovel::testing::PathOf;
using marovel::testing::ScratchDir;
using marovel::testing::TRecordingMessages;

namespace {

// The variable that names the temporary folder, set for one scope.
class TTempFolderVariable {
 public:
#ifdef _WIN32
  // GetTempPathW reads TMP first.
  static constexpr const char* kName = "TMP";
  static void Set(const char* value) {
    ::_putenv_s(kName, value);
  }
  static void Unset() {
    ::_putenv_s(kName, "");
  }
#else
  static constexpr const char* kName = "TMPDIR";
  static void Set(const char* value) {
    ::setenv(kName, value, 1);
  }
  static void Unset() {
    ::unsetenv(kName);
  }
#endif
  explicit TTempFolderVariable(const std::string& value) {
    const char* before = std::getenv(kName);
    HadValue_ = before != nullptr;
    if (before) Saved_ = before;
    Set(value.c_str());
  }
  ~TTempFolderVariable() {
    if (HadValue_)
      Set(Saved_.c_str());
    else
      Unset();
  }

 private:
  bool HadValue_ = false;
  std::string Saved_;
};

TEST(Workspace, TakesItsLoadSettingsFromTheSystem) {
  ScratchDir scratch;
  std::string folder = scratch.Folder();
  folder.pop_back();  // without its trailing separator
  TRecordingMessages messages;
  std::unique_ptr<TWorkspace> made;
  {
    TTempFolderVariable variable(folder);
    made = std::make_unique<TWorkspace>(messages);
  }
  TWorkspace& workspace = *made;

  const std::string& temp = workspace.LoadSettings.TempFolder;
  ASSERT_FALSE(temp.empty());
  EXPECT_TRUE(temp.back() == '/' || temp.back() == '\\') << temp;
  EXPECT_EQ(PathOf(temp.substr(0, temp.size() - 1)).lexically_normal(),
            PathOf(folder).lexically_normal());
  EXPECT_NE(workspace.LoadSettings.Random, nullptr);
  EXPECT_EQ(workspace.LoadSettings.Messages, &messages);
  EXPECT_NE(workspace.LoadSettings.Feedback, nullptr);
  EXPECT_TRUE(workspace.Tree().Empty());

  // A KMZ is unpacked in that folder and leaves nothing there.
  const TLoadOutcome outcome =
      workspace.Read(std::string(MAROVEL_TEST_DATA) + "/trip.kmz", workspace.Tree());
  EXPECT_EQ(outcome.Status, TLoadStatus::Loaded);
  EXPECT_FALSE(workspace.Tree().Empty());
  EXPECT_TRUE(std::filesystem::is_empty(PathOf(folder)));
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
