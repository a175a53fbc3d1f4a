// The association lookup against an in-memory registry.
#include <gtest/gtest.h>

#include "core/links/FakeWindows.h"
#include "links/windows/ExtensionInfo.h"

namespace marovel {
namespace {

using testing::TMemoryRegistry;
using testing::TMemoryWindows;

constexpr TRegRoot HKCR = TRegRoot::ClassesRoot;
constexpr TRegRoot HKCU = TRegRoot::CurrentUser;

// Ends in a backslash so that an extension can be appended directly, as in kFileExts + ".kml".
const std::string kFileExts = std::string(kUserFileExtsKey) + "\\";

// Registers a program key with one verb and its command.
void AddVerb(TMemoryRegistry& registry, const std::string& key, const std::string& verb,
             const std::string& command) {
  // The empty value name stands for the key's default value. AddVerb(r, "App", "edit", "edit.exe
  // %1") therefore sets the default value of App\shell\edit\command.
  registry.Value(HKCR, key + "\\shell\\" + verb + "\\command", "", command);
}

// Lookup works on Registry and Windows by reference: the tests fill both after it was built and
// expect it to see the change. The two must be declared before Lookup, since members are
// initialised in order of declaration.
class ExtensionLookup : public ::testing::Test {
 protected:
  TMemoryRegistry Registry;
  TMemoryWindows Windows;
  TExtensionLookup Lookup{Registry, Windows};

  // Covers the fixture's own Registry only. A test that builds a local registry has to look at
  // that one's OpenCount itself, as the two table tests below do.
  void TearDown() override { EXPECT_EQ(Registry.OpenCount, 0) << "a key was left open"; }
};

// Found tells only whether the program's key exists; a missing verb, a missing command or a locked
// key below it gives an empty Command with Found still true. The verb is the default value of the
// shell key if there is one, otherwise open, otherwise opennew.
TEST_F(ExtensionLookup, ShellCommandFollowsTheDefaultVerbOrOpenOrOpennew) {
  struct Row {
    const char* what;
    // A plain function pointer, so the lambdas in the rows can't capture anything and work on the
    // registry they are given.
    void (*setUp)(TMemoryRegistry&);
    bool found;
    const char* command;
  };
  const Row rows[] = {
      {"no key", [](TMemoryRegistry&) {}, false, ""},
      {"no shell key", [](TMemoryRegistry& r) { r.Key(HKCR, "App"); }, true, ""},
      {"default verb",
       [](TMemoryRegistry& r) {
         // The default verb wins although open is registered too.
         r.Value(HKCR, "App\\shell", "", "edit");
         AddVerb(r, "App", "edit", "edit.exe %1");
         AddVerb(r, "App", "open", "open.exe %1");
       },
       true, "edit.exe %1"},
      {"open without a default verb",
       [](TMemoryRegistry& r) {
         // opennew is registered first, so open can't win merely by having been added earlier.
         AddVerb(r, "App", "opennew", "new.exe %1");
         AddVerb(r, "App", "open", "open.exe %1");
       },
       true, "open.exe %1"},
      {"opennew without open", [](TMemoryRegistry& r) { AddVerb(r, "App", "opennew", "new.exe"); },
       true, "new.exe"},
      {"neither open nor opennew", [](TMemoryRegistry& r) { AddVerb(r, "App", "print", "p.exe"); },
       true, ""},
      {"a list of verbs is one name",
       [](TMemoryRegistry& r) {
         // The whole text "open,print" is taken as the name of one verb. No such key exists, and
         // there is no falling back to open once a default verb is set, so open.exe isn't
         // returned.
         r.Value(HKCR, "App\\shell", "", "open,print");
         AddVerb(r, "App", "open", "open.exe");
       },
       true, ""},
      {"verb without command key", [](TMemoryRegistry& r) { r.Key(HKCR, "App\\shell\\open"); },
       true, ""},
      {"shell key cannot be opened",
       [](TMemoryRegistry& r) {
         AddVerb(r, "App", "open", "open.exe");
         // The App key itself still opens, which is why Found stays true.
         r.Locked(HKCR, "App\\shell");
       },
       true, ""},
      {"command key cannot be opened",
       [](TMemoryRegistry& r) {
         AddVerb(r, "App", "open", "open.exe");
         r.Locked(HKCR, "App\\shell\\open\\command");
       },
       true, ""},
  };
  for (const Row& r : rows) {
    // A fresh registry for each row, or the App keys of earlier rows would still be there.
    TMemoryRegistry registry;
    r.setUp(registry);
    TExtensionLookup lookup(registry, Windows);
    const TShellCommand shell = lookup.GetShellCommand("App");
    EXPECT_EQ(shell.Found, r.found) << r.what;
    EXPECT_EQ(shell.Command, r.command) << r.what;
    // Also holds for the rows with a locked key: what was opened before the failure must be closed
    // again.
    EXPECT_EQ(registry.OpenCount, 0) << r.what;
  }
}

// The four sources are named in every row; the bits decide which of them have a command behind
// them. A name that leads nowhere is passed over. With ProgId | Perceived (12), viewer.exe and
// User.Kml are named but not registered, so Classes.Kml gives classes.exe.
TEST_F(ExtensionLookup, CommandIsTheFirstOfApplicationUserProgIdProgIdPerceivedType) {
  // Separate bits, so that a row can combine them with |.
  enum : unsigned { App = 1, UserProgId = 2, ProgId = 4, Perceived = 8 };
  struct Row {
    unsigned registered;
    const char* command;
  };
  const Row rows[] = {
      {App | UserProgId | ProgId | Perceived, "app.exe"},
      {UserProgId | ProgId | Perceived, "user.exe"},
      {ProgId | Perceived, "classes.exe"},
      {Perceived, "perceived.exe"},
      {App | Perceived, "app.exe"},
  };
  for (const Row& r : rows) {
    TMemoryRegistry registry;
    // The user's key holds ProgID and Application as named values, while the key in
    // HKEY_CLASSES_ROOT holds its ProgID as the default value.
    registry.Value(HKCU, kFileExts + ".kml", "ProgID", "User.Kml");
    registry.Value(HKCU, kFileExts + ".kml", "Application", "viewer.exe");
    registry.Value(HKCR, ".kml", "", "Classes.Kml");
    registry.Value(HKCR, ".kml", "PerceivedType", "text");
    if (r.registered & App) AddVerb(registry, "Applications\\viewer.exe", "open", "app.exe");
    if (r.registered & UserProgId) AddVerb(registry, "User.Kml", "open", "user.exe");
    if (r.registered & ProgId) AddVerb(registry, "Classes.Kml", "open", "classes.exe");
    if (r.registered & Perceived)
      AddVerb(registry, "SystemFileAssociations\\text", "open", "perceived.exe");
    TExtensionLookup lookup(registry, Windows);
    const TExtensionInfo info = lookup.GetExtensionInfo(".kml");
    EXPECT_TRUE(info.Found);
    EXPECT_EQ(info.Command, r.command) << r.registered;
    EXPECT_EQ(registry.OpenCount, 0);
  }
}

// Found follows the extension's key, not the command: an extension with no usable program is still
// found, with an empty Command.
TEST_F(ExtensionLookup, FoundWhenEitherPlaceHasTheExtension) {
  EXPECT_FALSE(Lookup.GetExtensionInfo(".kml").Found);

  // Only the user's key, with nothing that leads to a command.
  Registry.Key(HKCU, kFileExts + ".kml");
  // The same Lookup said no a moment ago, so an answer must not be kept from one call to the next.
  TExtensionInfo info = Lookup.GetExtensionInfo(".kml");
  EXPECT_TRUE(info.Found);
  EXPECT_EQ(info.Command, "");
  EXPECT_TRUE(Lookup.GetUserExtInfo(".kml").Found);
  EXPECT_FALSE(Lookup.GetClassesExtInfo(".kml").Found);

  // Only the key in HKEY_CLASSES_ROOT, naming a ProgID that does not exist.
  TMemoryRegistry classes;
  // Registered in capitals and asked for in small letters: key names match without regard to case.
  classes.Value(HKCR, ".KML", "", "Gone.Kml");
  TExtensionLookup other(classes, Windows);
  info = other.GetExtensionInfo(".kml");
  EXPECT_TRUE(info.Found);
  EXPECT_EQ(info.Command, "");
  // The ProgID is reported as it stands in the registry, even though its key is missing. An absent
  // PerceivedType gives an empty string.
  const TClassesExtInfo found = other.GetClassesExtInfo(".kml");
  EXPECT_EQ(found.ProgId, "Gone.Kml");
  EXPECT_EQ(found.PerceivedType, "");
}

// The path given in the command comes back in lower case, but text put in afterwards keeps its
// own: %ProgramFiles%\App\app.exe becomes C:\Program Files\app\app.exe. A bare name gets the
// folder where it is found, or stays bare if it is in neither system folder. A command without
// .exe gives an empty path.
TEST_F(ExtensionLookup, CommandToExePath) {
  Windows.Environment["programfiles"] = "C:\\Program Files";
  // notepad.exe is only in the Windows folder, cmd.exe in both, so the two rows show the search
  // and its order. The full paths in the rows are not listed here: they are returned without
  // having to exist.
  Windows.Files = {"c:\\windows\\notepad.exe", "c:\\windows\\system32\\cmd.exe",
                   "c:\\windows\\cmd.exe"};
  struct Row {
    const char* command;
    const char* path;
  };
  // A quoted path ends at its closing quote, even if another quote follows at once as in the
  // fourth row. The dot in My.Apps does not end an unquoted path.
  const Row rows[] = {
      {"\"C:\\Program Files\\App\\App.exe\" /x", "c:\\program files\\app\\app.exe"},
      {"  C:\\App\\App.EXE  ", "c:\\app\\app.exe"},
      {"\"C:\\Program Files\\App\\app.exe\"", "c:\\program files\\app\\app.exe"},
      {"\"C:\\App\\app.exe\"\"%1\"", "c:\\app\\app.exe"},
      {"C:\\My.Apps\\app.exe /x", "c:\\my.apps\\app.exe"},
      {"%ProgramFiles%\\App\\app.exe \"%1\"", "C:\\Program Files\\app\\app.exe"},
      {"notepad.exe %1", "C:\\Windows\\notepad.exe"},
      {"cmd.exe /c", "C:\\Windows\\system32\\cmd.exe"},
      {"unknown.exe %1", "unknown.exe"},
      {"app %1", ""},
  };
  for (const Row& r : rows) EXPECT_EQ(Lookup.CommandToExePath(r.command), r.path) << r.command;
}

TEST_F(ExtensionLookup, FindInSystemFoldersTriesTheSystemFolderFirst) {
  Windows.Files = {"c:\\windows\\system32\\both.exe", "c:\\windows\\both.exe",
                   "c:\\windows\\win.exe"};
  EXPECT_EQ(Lookup.FindInSystemFolders("both.exe"), "C:\\Windows\\system32\\both.exe");
  EXPECT_EQ(Lookup.FindInSystemFolders("win.exe"), "C:\\Windows\\win.exe");
  EXPECT_EQ(Lookup.FindInSystemFolders("none.exe"), "");
  // A system folder longer than the room it is asked with is not used.
  Windows.System = "C:\\" + std::string(TExtensionLookup::kMaxFolderPath, 'x');
  // The file is put into the overlong folder, so that the empty result comes from the folder's
  // length and not from a missing file.
  Windows.Files.insert(AsciiLowerCase(Windows.System) + "\\long.exe");
  EXPECT_EQ(Lookup.FindInSystemFolders("long.exe"), "");
}

TEST_F(ExtensionLookup, ExpandEnvText) {
  Windows.Environment["a"] = " value ";
  // Trimming comes after the expansion: the blank before "value" came from the variable and goes
  // too, while the one before the backslash is inside the text and stays.
  EXPECT_EQ(Lookup.ExpandEnvText("  %A%\\x  "), "value \\x");
  // A variable that isn't set stays in the text with its percent signs.
  EXPECT_EQ(Lookup.ExpandEnvText("%B%\\x"), "%B%\\x");
  // Two characters short of the limit: with "ab" the result has exactly kMaxExpandedText
  // characters and is accepted, with "abc" and the blanks it is over.
  const std::string fits(TExtensionLookup::kMaxExpandedText - 2, 'y');
  Windows.Environment["long"] = fits;
  EXPECT_EQ(Lookup.ExpandEnvText("%long%ab"), fits + "ab");
  // Too long or not expandable: the text as it was, not even trimmed.
  EXPECT_EQ(Lookup.ExpandEnvText(" %long%abc "), " %long%abc ");
  Windows.ExpansionFails = true;
  EXPECT_EQ(Lookup.ExpandEnvText(" %A% "), " %A% ");
}

// Splits a command into program and parameters and puts the file in place of %1. Quotes around %1
// come from the command, so notepad.exe %1 passes a b.txt unquoted. Without a placeholder the name
// is appended, quoted after other parameters (-nohome "X") but bare if there are none (X). %2 and
// %* are dropped. Unlike in CommandToExePath, the program keeps its case.
TEST_F(ExtensionLookup, BuildLaunchCommand) {
  Windows.Environment["programfiles"] = "C:\\Program Files";
  // Only the bare name notepad.exe needs a file to be found; C:\App\app.exe is accepted without
  // one.
  Windows.Files = {"c:\\windows\\system32\\notepad.exe"};
  struct Row {
    const char* command;
    const char* file;
    bool found;
    const char* executable;
    const char* parameters;
  };
  // When the command is just "%1" %*, the file itself is the program: Y.exe can be started, Y.txt
  // can't, and then both texts stay empty.
  const Row rows[] = {
      {"\"C:\\Program Files\\App\\app.exe\" \"%1\"", "X", true, "C:\\Program Files\\App\\app.exe",
       "\"X\""},
      {"C:\\App\\app.exe -nohome", "X", true, "C:\\App\\app.exe", "-nohome \"X\""},
      {"C:\\App\\app.exe", "X", true, "C:\\App\\app.exe", "X"},
      {"\"%1\" %*", "Y.exe", true, "Y.exe", ""},
      {"\"%1\" %*", "Y.txt", false, "", ""},
      {"C:\\App\\app.exe \"%1\" \"%2\"", "X", true, "C:\\App\\app.exe", "\"X\""},
      {"\"C:\\App\\app.exe\" \"%1\" %*", "X", true, "C:\\App\\app.exe", "\"X\""},
      {"C:\\APP\\APP.EXE \"%1\"", "X", true, "C:\\APP\\APP.EXE", "\"X\""},
      {"%ProgramFiles%\\App\\app.exe %1", "X", true, "C:\\Program Files\\App\\app.exe", "X"},
      {"notepad.exe %1", "a b.txt", true, "C:\\Windows\\system32\\notepad.exe", "a b.txt"},
      // The name is quoted with its own quotes doubled.
      {"C:\\App\\app.exe -n", "a\"b", true, "C:\\App\\app.exe", "-n \"a\"\"b\""},
      // A '|' of the address is not taken for a placeholder.
      {"\"C:\\B\\b.exe\" -url \"%1\"", "http://x/?a|b", true, "C:\\B\\b.exe",
       "-url \"http://x/?a|b\""},
      // A placeholder ends at a blank even when a quote follows later.
      {"C:\\App\\app.exe %1 -mode \"fast\"", "X", true, "C:\\App\\app.exe", "X -mode \"fast\""},
  };
  for (const Row& r : rows) {
    const TLaunchCommand launch = Lookup.BuildLaunchCommand(r.command, r.file);
    EXPECT_EQ(launch.Found, r.found) << r.command;
    EXPECT_EQ(launch.Executable, r.executable) << r.command;
    EXPECT_EQ(launch.Parameters, r.parameters) << r.command;
  }
}

}  // namespace
}  // namespace marovel
