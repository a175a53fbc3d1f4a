// The Google Earth commands and OpenUrl on the registry's side of the
// system: what is looked up, what is started, and which message follows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/RecordingMessages.h"
#include "core/links/FakeWindows.h"
#include "links/LinkCommands.h"
#include "links/windows/RegistryLinks.h"

namespace marovel {
namespace {

using testing::TMemoryRegistry;
using testing::TMemoryWindows;
using testing::TRecordingMessages;
using testing::TRecordingShell;

constexpr TRegRoot HKCR = TRegRoot::ClassesRoot;
constexpr TRegRoot HKCU = TRegRoot::CurrentUser;

// The real TLinkCommands and TRegistryLinks run here on recording fakes. The members are public
// because the rows' functions reach them through a WindowsLinks&, which a derived test class could
// not do with protected ones.
class WindowsLinks : public ::testing::Test {
 public:
  TMemoryRegistry Registry;
  TMemoryWindows Windows;
  TRecordingShell Shell;
  TRecordingMessages Messages;
  // Keeps referring to the three fakes above, so they must be declared before it; Commands in turn
  // needs System and Messages.
  TRegistryLinks System{Registry, Windows, Shell};
  TLinkCommands Commands{System, Messages};

  // Both steps of the lookup: the extension names the program key, and that key's open verb holds
  // the command.
  void RegisterEarth(const std::string& command) {
    Registry.Value(HKCR, ".kml", "", "Google Earth.kmlfile");
    Registry.Value(HKCR, "Google Earth.kmlfile\\shell\\open\\command", "", command);
  }
  void SetEarthFolder(const std::string& folder) {
    Registry.Value(HKCU, GeSettingsKey, GeFolderValue, folder);
  }
};

// The message depends on how far the lookup gets. Without any key for .kml Google Earth counts as
// not installed; with a key but no command, or a command whose program file is missing, it counts
// as not found.
TEST_F(WindowsLinks, OpenGoogleEarth) {
  struct Row {
    const char* what;
    void (*setUp)(WindowsLinks&);
    const char* message;  // null: started
  };
  const Row rows[] = {
      {"nothing registered", [](WindowsLinks&) {}, kGoogleEarthNotInstalled},
      {"only the user's FileExts key, no command",
       [](WindowsLinks& t) {
         // No key named "Gone" exists, so the extension is found but its command is empty.
         t.Registry.Value(HKCU, std::string(kUserFileExtsKey) + "\\.kml", "ProgID", "Gone");
       },
       kGoogleEarthNotFound},
      {"the command names a missing program",
       [](WindowsLinks& t) { t.RegisterEarth("\"C:\\Earth\\googleearth.exe\" \"%1\""); },
       kGoogleEarthNotFound},
      {"installed",
       [](WindowsLinks& t) {
         t.RegisterEarth("\"C:\\Earth\\GoogleEarth.exe\" \"%1\"");
         t.Windows.Files.insert("c:\\earth\\googleearth.exe");
       },
       nullptr},
  };
  for (const Row& r : rows) {
    // New contents are assigned to the same objects instead of building new ones, because System
    // and Commands refer to these members.
    Registry = TMemoryRegistry();
    Windows = TMemoryWindows();
    Shell = TRecordingShell();
    Messages = TRecordingMessages();
    r.setUp(*this);
    const bool started = Commands.OpenGoogleEarth();
    EXPECT_EQ(started, r.message == nullptr) << r.what;
    if (r.message != nullptr) {
      // Exactly one message, and nothing started besides.
      EXPECT_EQ(Messages.Shown, std::vector<std::string>{testing::ErrorShown(r.message)}) << r.what;
      EXPECT_TRUE(Shell.Opened.empty()) << r.what;
    } else {
      EXPECT_TRUE(Messages.Shown.empty()) << r.what;
      // Must stop the test if it fails, since the lines below read Opened[0].
      ASSERT_EQ(Shell.Opened.size(), 1u);
      // The program alone, owned by the application.
      EXPECT_EQ(Shell.Opened[0].File, "c:\\earth\\googleearth.exe");
      // The "%1" of the registered command is dropped: the program starts without a document.
      EXPECT_EQ(Shell.Opened[0].Parameters, "");
      EXPECT_TRUE(Shell.Opened[0].Owned);
    }
    EXPECT_EQ(Registry.OpenCount, 0) << r.what;
  }
}

// The checks come in stages: the settings key, the folder value, the folder on disk, then
// myplaces.kml in it. The first two kinds of failure after the key share one message; a missing
// file has its own.
TEST_F(WindowsLinks, FindMyPlaces) {
  struct Row {
    const char* what;
    void (*setUp)(WindowsLinks&);
    const char* message;  // null: found at C:\Earth\myplaces.kml
  };
  const Row rows[] = {
      {"no settings key", [](WindowsLinks&) {}, kGoogleEarthNotInstalled},
      {"no folder value", [](WindowsLinks& t) { t.Registry.Key(HKCU, GeSettingsKey); },
       kGoogleEarthNotFound},
      {"folder missing", [](WindowsLinks& t) { t.SetEarthFolder("C:\\Earth"); },
       kGoogleEarthNotFound},
      {"no My Places file",
       [](WindowsLinks& t) {
         t.SetEarthFolder("C:\\Earth");
         t.Windows.Folders.insert("c:\\earth");
       },
       kCannotOpenMyPlaces},
      {"found",
       [](WindowsLinks& t) {
         t.SetEarthFolder("C:\\Earth");
         t.Windows.Folders.insert("c:\\earth");
         t.Windows.Files.insert("c:\\earth\\myplaces.kml");
       },
       nullptr},
      {"folder with its delimiter",
       [](WindowsLinks& t) {
         // The folder already ends in a backslash, and the path must still have just one before
         // myplaces.kml.
         t.SetEarthFolder("C:\\Earth\\");
         t.Windows.Folders.insert("c:\\earth");
         t.Windows.Files.insert("c:\\earth\\myplaces.kml");
       },
       nullptr},
  };
  for (const Row& r : rows) {
    // Shell is left as it is, because nothing here looks at it.
    Registry = TMemoryRegistry();
    Windows = TMemoryWindows();
    Messages = TRecordingMessages();
    r.setUp(*this);
    const std::optional<std::string> path = Commands.FindMyPlaces();
    if (r.message != nullptr) {
      EXPECT_FALSE(path.has_value()) << r.what;
      EXPECT_EQ(Messages.Shown, std::vector<std::string>{testing::ErrorShown(r.message)}) << r.what;
    } else {
      EXPECT_EQ(path.value_or("<none>"), "C:\\Earth\\myplaces.kml") << r.what;
      EXPECT_TRUE(Messages.Shown.empty()) << r.what;
    }
    EXPECT_EQ(Registry.OpenCount, 0) << r.what;
  }
}

// The address goes to the program registered for .htm, whatever the address itself ends in.
// Failures give false without a message, as the last line checks for all calls of this test.
TEST_F(WindowsLinks, OpenUrlHandsTheAddressToTheHtmProgram) {
  // No browser at all, then a browser without a command: nothing starts.
  EXPECT_FALSE(Commands.OpenUrl("https://example.com/"));
  // The extension now leads to htmlfile, which has no command yet.
  Registry.Value(HKCR, ".htm", "", "htmlfile");
  EXPECT_FALSE(Commands.OpenUrl("https://example.com/"));
  EXPECT_TRUE(Shell.Opened.empty());

  Registry.Value(HKCR, "htmlfile\\shell\\open\\command", "",
                 "\"C:\\Program Files\\App\\app.exe\" \"%1\"");
  EXPECT_TRUE(Commands.OpenUrl("https://example.com/a b"));
  ASSERT_EQ(Shell.Opened.size(), 1u);
  EXPECT_EQ(Shell.Opened[0].File, "C:\\Program Files\\App\\app.exe");
  // The quotes are those around %1 in the command; they keep the address with its blank together
  // as one parameter.
  EXPECT_EQ(Shell.Opened[0].Parameters, "\"https://example.com/a b\"");
  EXPECT_FALSE(Shell.Opened[0].Owned);

  // The shell's answer decides the result.
  Shell.Result = 2;
  // The command is still registered, so only the changed Result can turn the answer to false.
  EXPECT_FALSE(Commands.OpenUrl("https://example.com/"));
  EXPECT_TRUE(Messages.Shown.empty());
}

}  // namespace
}  // namespace marovel
