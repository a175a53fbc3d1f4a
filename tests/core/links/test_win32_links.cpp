// The association lookup against Windows' real registry and shell: an
// extension registered by the test for a stand-in program, which records how
// the shell started it.
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <cctype>
#include <chrono>
#include <string>
#include <thread>
#include <utility>

#include "core/kml/ScratchDir.h"
#include "links/windows/RegistryLinks.h"
#ifdef _WIN32
#include "links/windows/Win32Registry.h"
#include "links/windows/Win32Shell.h"
#include "links/windows/Win32System.h"
#endif

namespace marovel {
namespace {

#ifdef _WIN32
using testing::PathOf;
using testing::ReadFile;
using testing::ScratchDir;

const wchar_t* const kExtension = L".marovel-test";
const wchar_t* const kProgId = L"Marovel.TestDocument";

bool SetDefault(HKEY root, const std::wstring& key, const std::wstring& value) {
  return ::RegSetKeyValueW(root, key.c_str(), nullptr, REG_SZ, value.c_str(),
                           static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) ==
         ERROR_SUCCESS;
}

void DeleteKey(HKEY root, const std::wstring& key) {
  ::RegDeleteTreeW(root, key.c_str());
  ::RegDeleteKeyW(root, key.c_str());
}

// The test's extension and ProgID for the life of the object: the user's
// classes (HKEY_CURRENT_USER\Software\Classes), which Windows shows merged
// into HKEY_CLASSES_ROOT; where the merged view does not show them (wine),
// HKEY_CLASSES_ROOT itself.
class TRegisteredStandIn {
 public:
  explicit TRegisteredStandIn(const std::wstring& command) {
    for (const auto& [root, prefix] : {std::pair{HKEY_CURRENT_USER, L"Software\\Classes\\"},
                                       std::pair{HKEY_CLASSES_ROOT, L""}}) {
      Root_ = root;
      Prefix_ = prefix;
      Ok = SetDefault(Root_, Prefix_ + kExtension, kProgId) &&
           SetDefault(Root_, Prefix_ + kProgId + L"\\shell\\open\\command", command);
      HKEY shown = nullptr;
      if (Ok &&
          ::RegOpenKeyExW(HKEY_CLASSES_ROOT, kExtension, 0, KEY_READ, &shown) == ERROR_SUCCESS) {
        ::RegCloseKey(shown);
        return;
      }
      Remove();
      Ok = false;
    }
  }
  ~TRegisteredStandIn() { Remove(); }
  bool Ok = false;

 private:
  void Remove() {
    DeleteKey(Root_, Prefix_ + kExtension);
    DeleteKey(Root_, Prefix_ + kProgId);
  }
  HKEY Root_ = nullptr;
  std::wstring Prefix_;
};

// The lines the stand-in recorded once there are `lines` of them, or what
// is there after ten seconds.
std::string WaitForRecord(const std::string& record, size_t lines) {
  std::string text;
  for (int i = 0; i < 200; ++i) {
    text = ReadFile(record);
    if (static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) >= lines) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return text;
}

TEST(Win32Links, FindsAndStartsTheProgramRegisteredInTheRealRegistry) {
  wchar_t full[MAX_PATH + 1];
  ASSERT_NE(
      ::GetFullPathNameW(PathOf(MAROVEL_STAND_IN).wstring().c_str(), MAX_PATH + 1, full, nullptr),
      0u);
  const std::wstring standIn = full;
  const TRegisteredStandIn registered(L"\"" + standIn + L"\" \"%1\"");
  ASSERT_TRUE(registered.Ok);
  ScratchDir dir;
  const std::string record = dir.Folder() + "Fuente Fría.txt";
  ASSERT_TRUE(::SetEnvironmentVariableW(L"MAROVEL_STAND_IN_RECORD", PathOf(record).c_str()));

  TWin32Registry registry;
  TWin32System system;
  TWin32Shell shell;
  TRegistryLinks links(registry, system, shell);
  const std::string standInUtf8 = testing::Utf8Of(standIn);
  const TRegisteredProgram program = links.ProgramForExtension(".marovel-test");
  EXPECT_TRUE(program.Found);
  EXPECT_EQ(program.Command, "\"" + standInUtf8 + "\" \"%1\"");
  EXPECT_FALSE(links.ProgramForExtension(".marovel-none").Found);
  std::string lower = standInUtf8;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::string executable = links.ExecutableOf(program);
  EXPECT_EQ(executable, lower);

  // Started without a document, then on an address with the command's
  // parameters.
  ASSERT_TRUE(links.StartProgram(program, executable));
  const std::string started = WaitForRecord(record, 1);
  ASSERT_EQ(std::count(started.begin(), started.end(), '\n'), 1) << started;
  EXPECT_NE(started.find("marovel_stand_in"), std::string::npos) << started;
  EXPECT_EQ(started.find("http"), std::string::npos) << started;
  ASSERT_TRUE(links.OpenWith(program, "https://www.brelmont.com/marovel/?q=Fría"));
  const std::string opened = WaitForRecord(record, 2);
  EXPECT_NE(opened.find("\"https://www.brelmont.com/marovel/?q=Fría\"\n"), std::string::npos)
      << opened;
}

// Google Earth's settings key and the data folder it names, when the test
// may write them (not where a Google Earth has its own).
TEST(Win32Links, ReadsGoogleEarthsDataFolderFromItsSettingsKey) {
  const std::wstring key = L"Software\\Google\\Google Earth Plus";
  HKEY existing = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &existing) == ERROR_SUCCESS) {
    ::RegCloseKey(existing);
    GTEST_SKIP() << "this user has Google Earth's settings: they are left alone";
  }
  TWin32Registry registry;
  TWin32System system;
  TWin32Shell shell;
  TRegistryLinks links(registry, system, shell);
  std::string folder = "stale";
  EXPECT_FALSE(links.GoogleEarthDataFolder(folder));
  const std::wstring value = L"C:\\users\\東京\\Google Earth";
  ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), L"KMLPath", REG_SZ, value.c_str(),
                              static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
  EXPECT_TRUE(links.GoogleEarthDataFolder(folder));
  EXPECT_EQ(folder, "C:\\users\\東京\\Google Earth");
  ::RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
  ::RegDeleteKeyW(HKEY_CURRENT_USER, key.c_str());
}
#else
TEST(Win32Links, FindsAndStartsTheProgramRegisteredInTheRealRegistry) {
  GTEST_SKIP() << "Windows only: the registry and the shell's \"open\"";
}
#endif

}  // namespace
}  // namespace marovel
