// The safe save of the platform layer: new files and replaced ones under
// names outside ASCII, and on Windows the targets it must leave alone.
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <filesystem>
#include <string>
#include <vector>

#include "core/kml/ScratchDir.h"
#include "platform/FileIo.h"
#include "platform/SafeSaveFile.h"

namespace marovel {
namespace {

using testing::PathOf;
using testing::ReadFile;
using testing::ScratchDir;

bool Save(const std::string& fileName, const std::string& text) {
  TSafeSaveFile file;
  return file.Create(fileName) && WriteAll(file.Fd(), text.data(), text.size()) && file.Commit();
}

TEST(SafeSaveFile, WritesAndReplacesFilesOfAnyName) {
  for (const char* name : {"Fuente Fría.gpx", "東京.gpx", "Fuente Fría/東京.gpx"}) {
    SCOPED_TRACE(name);
    ScratchDir dir;
    std::filesystem::create_directories(PathOf(dir.Folder() + name).parent_path());
    const std::string path = dir.Folder() + name;
    ASSERT_TRUE(Save(path, "first"));
    EXPECT_EQ(ReadFile(path), "first");
    ASSERT_TRUE(Save(path, "second, longer"));
    EXPECT_EQ(ReadFile(path), "second, longer");
    // Nothing but the file (or the folder holding it) and the file in it.
    const std::filesystem::path folder = PathOf(path).parent_path();
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
    EXPECT_EQ(dir.Names().size(), 1u);
  }
}

// A save that is not committed leaves the old file as it was and nothing
// else.
TEST(SafeSaveFile, AnAbandonedSaveLeavesTheOldFile) {
  ScratchDir dir;
  const std::string path = dir.Write("東京.gpx", "old");
  {
    TSafeSaveFile file;
    ASSERT_TRUE(file.Create(path));
    ASSERT_TRUE(WriteAll(file.Fd(), "new", 3));
  }
  EXPECT_EQ(ReadFile(path), "old");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"東京.gpx"});
}

#ifdef _WIN32
// Another program holds the target open: without sharing at all, or letting
// others read and write but not delete it (as editors do). A read-only
// target is not replaced either. Each time the save fails and leaves the old
// file as it was, with nothing else in the folder.
TEST(SafeSaveFile, WindowsLeavesATargetHeldByAnotherProgramAsItWas) {
  struct Row {
    const char* what;
    DWORD share;  // the other program's sharing; ~0 for none open
    bool readOnly;
  };
  const Row rows[] = {
      {"open without sharing", 0, false},
      {"open for reading and writing, not deleting", FILE_SHARE_READ | FILE_SHARE_WRITE, false},
      {"read-only", ~DWORD{0}, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    ScratchDir dir;
    const std::string path = dir.Write("Fuente Fría.gpx", "old contents");
    const std::wstring wide = PathOf(path).wstring();
    HANDLE other = INVALID_HANDLE_VALUE;
    if (r.share != ~DWORD{0}) {
      other = ::CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, r.share, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      ASSERT_NE(other, INVALID_HANDLE_VALUE);
    }
    if (r.readOnly) {
      ASSERT_TRUE(::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_READONLY));
    }
    EXPECT_FALSE(Save(path, "new contents"));
    if (other != INVALID_HANDLE_VALUE) ::CloseHandle(other);
    if (r.readOnly) ::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(ReadFile(path), "old contents");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"Fuente Fría.gpx"});
  }
}
#endif

}  // namespace
}  // namespace marovel
