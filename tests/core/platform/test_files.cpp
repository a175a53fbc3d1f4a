// The file calls of the platform layer, on the system the tests run on:
// names outside ASCII, new and vanishing files, the temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/kml/ScratchDir.h"
#include "platform/FileIo.h"
#include "platform/FileSystem.h"
#include "platform/TempFolder.h"

namespace marovel {
namespace {

using testing::PathOf;
using testing::ReadFile;
using testing::ScratchDir;

// Names in Latin-1 letters, in CJK, and both in a folder of such a name.
const char* const kNames[] = {"Fuente Fría.kml", "東京.kml", "Fuente Fría/東京.kml"};

TEST(FileIo, OpensReadsAndCreatesFilesOfAnyName) {
  for (const char* name : kNames) {
    SCOPED_TRACE(name);
    ScratchDir dir;
    std::filesystem::create_directories(PathOf(dir.Folder() + name).parent_path());
    const std::string text = "<kml>Fría 東京</kml>";
    const std::string path = dir.Write(name, text);
    EXPECT_EQ(PathKind(path), TPathKind::Other);
    EXPECT_TRUE(NameInUse(path));
    const int fd = OpenForReading(path);
    ASSERT_GE(fd, 0);
    uint64_t size = 0;
    EXPECT_TRUE(RegularFileSize(fd, size));
    EXPECT_EQ(size, text.size());
    char buf[64] = {};
    EXPECT_EQ(ReadAt(fd, buf, sizeof buf, 5), static_cast<int64_t>(text.size() - 5));
    EXPECT_EQ(std::string(buf, text.size() - 5), text.substr(5));
    EXPECT_EQ(ReadAt(fd, buf, sizeof buf, text.size()), 0);
    EXPECT_TRUE(CloseDescriptor(fd));

    bool exists = false;
    EXPECT_EQ(CreateNewFile(path, TNewFile::Named, exists), -1);
    EXPECT_TRUE(exists);
    EXPECT_EQ(ReadFile(path), text);
    ASSERT_TRUE(RemoveFile(path));
    EXPECT_EQ(PathKind(path), TPathKind::Missing);
    EXPECT_FALSE(NameInUse(path));
    const int created = CreateNewFile(path, TNewFile::Named, exists);
    ASSERT_GE(created, 0);
    EXPECT_FALSE(exists);
    EXPECT_TRUE(WriteAll(created, "new", 3));
    EXPECT_TRUE(CloseDescriptor(created));
    EXPECT_EQ(ReadFile(path), "new");
  }
}

TEST(FileIo, RefusesFoldersAndMissingFiles) {
  ScratchDir dir;
  EXPECT_EQ(PathKind(dir.Folder()), TPathKind::Folder);
  EXPECT_EQ(OpenForReading(dir.Folder() + "missing.kml"), -1);
  const int fd = OpenForReading(dir.Folder());
  uint64_t size = 0;
  EXPECT_TRUE(fd < 0 || !RegularFileSize(fd, size));
  if (fd >= 0) CloseDescriptor(fd);
  bool exists = false;
  EXPECT_EQ(CreateNewFile(dir.Folder() + "missing/new.dat", TNewFile::Named, exists), -1);
  EXPECT_FALSE(exists);
}

// A vanishing file is read and written through its descriptors, a copy of
// one included, and nothing of it stays once the last one is closed.
TEST(FileIo, AVanishingFileGoesWithItsLastDescriptor) {
  ScratchDir dir;
  const std::string path = dir.Folder() + "東京.dat";
  bool exists = false;
  const int fd = CreateNewFile(path, TNewFile::Vanishing, exists);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(WriteAll(fd, "document", 8));
  const int copy = DuplicateDescriptor(fd);
  ASSERT_GE(copy, 0);
  EXPECT_TRUE(CloseDescriptor(fd));
  char buf[8] = {};
  EXPECT_EQ(ReadAt(copy, buf, sizeof buf, 0), 8);
  EXPECT_EQ(std::string(buf, 8), "document");
  EXPECT_TRUE(CloseDescriptor(copy));
  EXPECT_TRUE(dir.Names().empty());
}

TEST(TempFolder, IsAFolderAndEndsWithItsSeparator) {
  const std::string folder = TempFolder();
  ASSERT_FALSE(folder.empty());
#ifdef _WIN32
  EXPECT_EQ(folder.back(), '\\');
#else
  EXPECT_EQ(folder.back(), '/');
#endif
  EXPECT_EQ(PathKind(folder), TPathKind::Folder);
}

}  // namespace
}  // namespace marovel
