/*
 * Checks reading ZIP directories, extracting the KML document of a KMZ archive, and the date,
 * CRC-32, inflate and temporary-name helpers beneath that. Most tests build an archive in memory
 * with BuildZip, bend one header field or cut the bytes short, write the result to a scratch
 * folder and pass its path to the code under test. ReadZipDirectory turns the file into a list of
 * entries, and ExtractZipEntry takes an entry from that list, while ExtractKmlFromKmz is given
 * just the archive and reports failures through a message interface that RecordingMessages
 * implements. The random generators have fixed seeds, so each run draws from the same sequences.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cctype>
#include <map>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "core/ZipBuilder.h"
#include "core/kml/ScratchDir.h"
#include "kml/Zip.h"

namespace marovel {
namespace {

using testing::BuildZip;
using testing::CrcOf;
using testing::Deflate;
using testing::DosDate;
using testing::DosTime;
using testing::Entry;
using testing::Layout;
using testing::Put16;
using testing::Put32;
using testing::ReadFile;
using testing::ScratchDir;

// One message as it was shown. Caption, icon and buttons are kept beside the instruction because
// the big table test expects them to be the same for every error, while the instruction tells the
// errors apart.
struct Shown {
  std::string caption, instruction, content;
  int icon, buttons;
};

// Answers ResultOk at once, so no test waits for a user. The tests make a new one for each
// extraction; sharing one would carry messages over from the row before.
struct RecordingMessages : ITaskMessages {
  std::vector<Shown> shown;
  int ShowTaskMessage(const std::string& caption, const std::string& instruction,
                      const std::string& content, int icon, int buttons) override {
    shown.push_back({caption, instruction, content, icon, buttons});
    return ResultOk;
  }
  // Keeps the order of showing. Comparing the whole vector therefore also fails on a surplus,
  // missing or swapped message, and an empty vector means that nothing was shown.
  std::vector<std::string> Instructions() const {
    std::vector<std::string> v;
    for (const Shown& s : shown) v.push_back(s.instruction);
    return v;
  }
};

// Takes the low 8 bits of each draw. The standard fixes the output of mt19937 for a given seed, so
// the bytes are the same everywhere. They hardly compress, which keeps a deflated entry about as
// long as its data and lets a test cut the archive at a place it can predict.
std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s;
  for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>(gen() & 0xFF));
  return s;
}

const std::string Kml = "<kml><Document><name>Trip</name></Document></kml>\n";

// Reads from offset 0 with pread, so the result does not depend on where the extraction left the
// file position, and the position stays as it was. End of file and a read error both end the loop;
// an error shows up as content that is too short. The descriptor is not closed here.
std::string ReadDescriptor(int fd) {
  std::string out;
  char buf[4096];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd, buf, sizeof buf, at);
    if (n <= 0) return out;
    out.append(buf, static_cast<size_t>(n));
    at += n;
  }
}

// The archive of the test data cut after its first half, inside the data of
// its document: a download broken off.
TEST(ExtractKmlFromKmz, ACutOffDownloadFailsWithACrcErrorAndLeavesNothing) {
  const std::string whole = ReadFile(MAROVEL_TEST_DATA "/trip.kmz");
  ASSERT_GT(whole.size(), 1000u);
  ScratchDir archives, temp;
  const std::string kmz = archives.Write("cut.kmz", whole.substr(0, whole.size() / 2));
  std::vector<TZipFileInfo> list;
  // The cut has taken the end of the file and the directory with it, yet listing succeeds: the
  // local header at the front still describes the entry. The damage comes to light when the data
  // is extracted.
  ASSERT_EQ(ReadZipDirectory(kmz, list), TZipDirResult::Ok);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].Name, "doc.kml");
  // The entry claims more compressed bytes than the whole cut file has, which proves that the cut
  // went through its data.
  EXPECT_GT(list[0].CmpSize, whole.size() / 2);
  std::mt19937 random(7);
  RecordingMessages messages;
  TExtractedKml kml;
  EXPECT_FALSE(ExtractKmlFromKmz(kmz, temp.Folder(), random, messages, kml));
  EXPECT_EQ(messages.Instructions(), std::vector<std::string>{"CRC error"});
  EXPECT_TRUE(temp.Names().empty());
  // The same failure one level down, with an output path chosen by the test: the partly written
  // file must be gone here as well.
  EXPECT_EQ(ExtractZipEntry(kmz, &list[0], temp.Folder() + "o.dat"), TZipExtractResult::CrcError);
  EXPECT_TRUE(temp.Names().empty());
}

// ---- ExtractKmlFromKmz ----

TEST(ExtractKmlFromKmz, ExtractsTheRootKmlOrShowsWhyNot) {
  const std::string notFound = "KML file not found.";
  const std::string structure = "KMZ structure error";
  const std::string crcError = "CRC error";
  // Random, so that its deflated form stays near 6000 bytes. Half of the archive then ends inside
  // the entry's data, and taking 2000 bytes off the end of firstWhole damages pic.png while a.kml
  // stays whole.
  const std::string big = RandomBytes(6000, 1);
  const std::string whole = BuildZip({{"doc.kml", big}});
  const std::string firstWhole =
      BuildZip({{"a.kml", Kml}, {"pic.png", big}}, Layout().NoDirectory());
  std::string badStream = Deflate(Kml);
  // Deflate reads a block header from the lowest bits: 0xFF sets the last-block bit and gives
  // block type 3, which the format reserves, so inflating fails at the first block.
  badStream[0] = static_cast<char>(0xFF);  // reserved block type
  // One archive and its outcome. The messages are expected in this order. An extracted value of
  // nullopt means that the call must fail, while an empty string means success with an empty
  // document, as in the "empty entry" row.
  struct Row {
    const char* what;
    std::string archive;
    std::vector<std::string> messages;
    std::optional<std::string> extracted;
  };
  // An archive that yields no entries gives two messages, the structure error and then "not
  // found"; a KML entry that was found but cannot be extracted gives one. A KML in the root wins
  // over an earlier one in a folder, and a backslash counts as a folder separator, so
  // "sub\doc.kml" loses to "top.kml". The cut at 33 bytes leaves the 30 fixed bytes of the local
  // header and only "doc" of the name, so there is no entry to list.
  const Row rows[] = {
      {"root doc.kml", BuildZip({{"files/x.png", "png"}, {"doc.kml", Kml}}), {}, Kml},
      {"first of a.KML, b.kml", BuildZip({{"a.KML", "A"}, {"b.kml", "B"}}), {}, "A"},
      {"backslash folders", BuildZip({{"sub\\doc.kml", "S"}, {"top.kml", "T"}}), {}, "T"},
      {"no end record, local headers",
       BuildZip({{"doc.kml", Kml}}, Layout().NoDirectory()),
       {},
       Kml},
      {"comment holding P and PK",
       BuildZip({{"doc.kml", Kml}}, Layout().Comment("PPK\x01\x02 PK made by P")),
       {},
       Kml},
      {"truncated after a whole first entry",
       firstWhole.substr(0, firstWhole.size() - 2000),
       {},
       Kml},
      {"empty entry", BuildZip({{"doc.kml", ""}}), {}, ""},
      {"only files/doc.kml", BuildZip({{"files/doc.kml", Kml}}), {}, Kml},
      {"first KML of any folder when the root has none",
       BuildZip({Entry("files/", "").Attrib(16),
                 {"files/x.png", "png"},
                 {"files/a.kml", "A"},
                 {"b/doc.kml", "B"}}),
       {},
       "A"},
      {"Zip64 records and extra fields",
       BuildZip({Entry("files/x.png", "png").Zip64(), Entry("doc.kml", Kml).Zip64()},
                Layout().Zip64End().Comment("PK")),
       {},
       Kml},
      {"Zip64 extra fields in a directory of 32-bit records",
       BuildZip({Entry("doc.kml", Kml).Zip64()}),
       {},
       Kml},
      {"Zip64 local headers, no directory",
       BuildZip({{"a.png", "png"}, Entry("doc.kml", Kml).Zip64()}, Layout().NoDirectory()),
       {},
       Kml},
      {"Zip64 size past the cap",
       BuildZip({Entry("doc.kml", Kml).Zip64(uint64_t{5} << 30)}, Layout().Zip64End()),
       {crcError},
       std::nullopt},
      {"Zip64 end record missing",
       BuildZip({{"doc.kml", Kml}}, Layout().DirectoryOffset(0xFFFFFFFF)),
       {structure, notFound},
       std::nullopt},
      {"no .kml extension", BuildZip({{"doc.kmz", Kml}, {"kml", Kml}}), {notFound}, std::nullopt},
      {"stored",
       BuildZip({Entry("doc.kml", Kml).Method(0)}),
       {"Compression method not supported"},
       std::nullopt},
      {"not a ZIP", std::string(5000, 'x'), {structure, notFound}, std::nullopt},
      {"shorter than 22 bytes", "PK\x03\x04 short", {structure, notFound}, std::nullopt},
      {"empty archive", BuildZip({}), {structure, notFound}, std::nullopt},
      {"wrong CRC", BuildZip({Entry("doc.kml", Kml).Crc(0x12345678)}), {crcError}, std::nullopt},
      {"corrupt deflate",
       BuildZip({Entry("doc.kml", Kml).Stream(badStream)}),
       {crcError},
       std::nullopt},
      {"truncated deflate",
       BuildZip({Entry("doc.kml", Kml).Stream(Deflate(Kml).substr(0, 10))}),
       {crcError},
       std::nullopt},
      {"cut off in its only entry", whole.substr(0, whole.size() / 2), {crcError}, std::nullopt},
      {"cut off in the name", whole.substr(0, 33), {structure, notFound}, std::nullopt},
      {"local header past the end",
       BuildZip({Entry("doc.kml", Kml).Offset(0x7FFFFFF0)}),
       {"Unknown KMZ header"},
       std::nullopt},
      {"local header offset wrong",
       BuildZip({Entry("doc.kml", Kml).Offset(1)}),
       {"Unknown KMZ header"},
       std::nullopt},
      {"compressed size past the end",
       BuildZip({Entry("doc.kml", Kml).CmpSize(0xFFFFFF00)}),
       {crcError},
       std::nullopt},
      {"directory past the end",
       BuildZip({{"doc.kml", Kml}}, Layout().DirectoryOffset(0x40000000)),
       {structure, notFound},
       std::nullopt},
      {"zip bomb",
       BuildZip({Entry("doc.kml", std::string(8 << 20, ' ')).Size(1000)}),
       {crcError},
       std::nullopt},
      {"declares more than can be loaded",
       BuildZip({Entry("doc.kml", Kml).Size(0x80000000u)}),
       {crcError},
       std::nullopt},
      {"folder attribute",
       BuildZip({Entry("doc.kml", Kml).Attrib(16)}),
       {"Not a valid file"},
       std::nullopt},
  };
  // Two folders, so that the archive itself does not count when temp has to be empty. The failure
  // text below may index Names()[0] because GoogleTest evaluates it only when the check fails,
  // that is, when there is a name.
  ScratchDir archives, temp;
  const std::regex tempName("[A-Za-z0-9]{8}\\.dat");
  std::mt19937 random(42);
  // All rows share the generator and the temp folder, so a file left by one row would also fail
  // the rows after it.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const std::string kmz = archives.Write("trip.kmz", r.archive);
    RecordingMessages messages;
    TExtractedKml kml;
    const bool ok = ExtractKmlFromKmz(kmz, temp.Folder(), random, messages, kml);
    EXPECT_EQ(messages.Instructions(), r.messages);
    for (const Shown& s : messages.shown) {
      EXPECT_EQ(s.caption, MessageCaption);
      EXPECT_EQ(s.icon, IconError);
      EXPECT_EQ(s.buttons, ButtonOk);
    }
    EXPECT_EQ(ok, r.extracted.has_value());
    // The extracted file has lost its name already: it lives only through
    // the descriptor.
    EXPECT_TRUE(temp.Names().empty()) << "left behind: " << temp.Names()[0];
    if (r.extracted) {
      // rfind with position 0 asks whether the path starts with the folder. Folder() ends in a
      // separator, as the plain concatenations elsewhere show, so the substr on the next line is
      // the bare file name.
      EXPECT_EQ(kml.CreatedAs.rfind(temp.Folder(), 0), 0u) << kml.CreatedAs;
      EXPECT_TRUE(std::regex_match(kml.CreatedAs.substr(temp.Folder().size()), tempName))
          << kml.CreatedAs;
      EXPECT_EQ(ReadDescriptor(kml.Fd), *r.extracted);
    } else {
      // A failed extraction must leave no descriptor and no name behind for the caller to act on.
      EXPECT_EQ(kml.Fd, -1);
      EXPECT_EQ(kml.CreatedAs, "");
    }
  }
}

// The last argument of ExtractKmlFromKmz sets the cap; the other tests leave it at its default.
// Both the declared size and the real output count: a stream that declares 1000 bytes but inflates
// to 16 MiB is refused under a cap of 1000, and one that declares its 16 MiB is refused under a
// cap of 1 MiB.
TEST(ExtractKmlFromKmz, RefusesADocumentLargerThanTheCapAsDamaged) {
  const std::string data(1000, 'k');
  // 16 MiB of zeros that claim to be 1000 bytes, and the same honest.
  const std::string bombStream = Deflate(std::string(16 << 20, '\0'));
  struct Row {
    const char* what;
    Entry entry;
    uint64_t cap;
    bool extracted;
  };
  const Row rows[] = {
      {"exactly the cap", Entry("doc.kml", data), 1000, true},
      {"one byte more", Entry("doc.kml", data), 999, false},
      {"declares less, inflates to more", Entry("doc.kml", data).Stream(bombStream).Size(1000),
       1000, false},
      {"declares what it inflates to", Entry("doc.kml", "").Stream(bombStream).Size(16 << 20),
       1 << 20, false},
  };
  ScratchDir archives, temp;
  std::mt19937 random(3);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const std::string kmz = archives.Write("big.kmz", BuildZip({r.entry}));
    RecordingMessages messages;
    TExtractedKml kml;
    EXPECT_EQ(ExtractKmlFromKmz(kmz, temp.Folder(), random, messages, kml, r.cap), r.extracted);
    EXPECT_EQ(messages.Instructions(),
              r.extracted ? std::vector<std::string>{} : std::vector<std::string>{"CRC error"});
    if (r.extracted) {
      struct stat st {};
      ASSERT_EQ(::fstat(kml.Fd, &st), 0);
      // Comparing with the cap works because the one row that succeeds holds exactly as many bytes
      // as its cap, 1000. A new successful row below its cap would need a size of its own.
      EXPECT_EQ(st.st_size, static_cast<off_t>(r.cap));
    }
    EXPECT_TRUE(temp.Names().empty());
  }
}

// A folder is reported just like a missing path, whereas a FIFO exists but cannot be used as an
// archive. Nobody writes to the FIFO, and a plain blocking open for reading would wait for a
// writer forever, so the code has to turn it down without waiting. In each case the general "not
// found" message follows the specific one.
TEST(ExtractKmlFromKmz, ReportsArchivesThatCannotBeRead) {
  ScratchDir archives, temp;
  const std::string fifo = archives.Folder() + "pipe.kmz";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Row {
    std::string path;
    const char* first;
  };
  const Row rows[] = {{archives.Folder() + "missing.kmz", "KMZ file not found"},
                      {archives.Folder(), "KMZ file not found"},
                      {fifo, "Cannot open KMZ file"}};
  std::mt19937 random(1);
  for (const Row& r : rows) {
    RecordingMessages messages;
    TExtractedKml kml;
    EXPECT_FALSE(ExtractKmlFromKmz(r.path, temp.Folder(), random, messages, kml));
    EXPECT_EQ(messages.Instructions(), (std::vector<std::string>{r.first, "KML file not found."}))
        << r.path;
  }
}

// ---- ReadZipDirectory ----

// An archive whose entries stand past 4 GiB into the file (a sparse file, so
// it takes no room): Zip64 offsets lead to them.
TEST(ReadZipDirectory, ReadsZip64OffsetsPastFourGiB) {
  // 5,368,709,127, which is above the largest 32-bit offset of 4,294,967,295, so only the 64-bit
  // fields can lead to the entries.
  constexpr uint64_t At = (uint64_t{5} << 30) + 7;
  // At() must be given the same offset as the pwrite below: the offsets stored in the archive
  // count from the start of the file, not from the start of these bytes.
  const std::string zip = BuildZip({Entry("a.png", "png").Zip64(), Entry("doc.kml", Kml).Zip64()},
                                   Layout().Zip64End().At(At));
  ScratchDir dir, temp;
  const std::string kmz = dir.Folder() + "far.kmz";
  const int fd = ::open(kmz.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  // Writing past the end of the empty file leaves a hole before the archive. The length is checked
  // because a short write would look like a damaged archive later on.
  ASSERT_EQ(::pwrite(fd, zip.data(), zip.size(), static_cast<off_t>(At)),
            static_cast<ssize_t>(zip.size()));
  ::close(fd);
  std::vector<TZipFileInfo> list;
  ASSERT_EQ(ReadZipDirectory(kmz, list), TZipDirResult::Ok);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].Offset, At);
  EXPECT_EQ(list[1].Name, "doc.kml");
  EXPECT_GT(list[1].Offset, At);
  EXPECT_EQ(list[1].Size, Kml.size());
  std::mt19937 random(5);
  RecordingMessages messages;
  TExtractedKml kml;
  ASSERT_TRUE(ExtractKmlFromKmz(kmz, temp.Folder(), random, messages, kml));
  EXPECT_EQ(ReadDescriptor(kml.Fd), Kml);
}

TEST(ReadZipDirectory, IgnoresTheCountsOfTheEndRecord) {
  // An end record that claims 65535 entries in a 4 GiB directory, over a
  // directory of two: the list holds what the file holds.
  std::string zip = BuildZip({{"doc.kml", Kml}, {"b.png", "png"}});
  // Without a comment the end record is exactly 22 bytes long, so it starts that far from the end.
  // A Layout with a comment would move it.
  const size_t end = zip.size() - 22;
  // Bytes 8 to 11 hold the two 16-bit entry counts and bytes 12 to 15 the directory size. The
  // directory offset after them stays intact, since the reader still needs it to find the first
  // header.
  for (size_t i : {end + 8, end + 9, end + 10, end + 11, end + 12, end + 13, end + 14, end + 15})
    zip[i] = static_cast<char>(0xFF);
  ScratchDir dir;
  std::vector<TZipFileInfo> list;
  ASSERT_EQ(ReadZipDirectory(dir.Write("a.kmz", zip), list), TZipDirResult::Ok);
  EXPECT_EQ(list.size(), 2u);
}

TEST(ReadZipDirectory, ReadsADirectoryOfManyEntriesInOneLinearPass) {
  // 300,000 central headers of 47 bytes each, pointing nowhere. One entry
  // per 47 bytes of the file is the most a directory can hold.
  constexpr uint32_t Count = 300000;
  // The name length stands at offset 28, after the 4-byte signature and 24 zero bytes. With its 2
  // bytes and 16 more the fixed part comes to 46, and the name "a" makes 47.
  std::string header;
  Put32(header, 0x02014B50);
  header.append(24, '\0');
  Put16(header, 1);  // name length
  header.append(16, '\0');
  header += "a";
  std::string zip = "x";  // the directory must not start at offset 0
  zip.reserve(1 + Count * header.size() + 22);
  for (uint32_t i = 0; i < Count; ++i) zip += header;
  // The 12 zero bytes cover the disk numbers, the entry counts and the directory size. The end
  // record thus claims no entries at all, and the reader must find the 300,000 by walking the
  // headers.
  Put32(zip, 0x06054B50);
  zip.append(12, '\0');
  Put32(zip, 1);  // directory offset
  Put16(zip, 0);
  ScratchDir dir;
  std::vector<TZipFileInfo> list;
  ASSERT_EQ(ReadZipDirectory(dir.Write("many.kmz", zip), list), TZipDirResult::Ok);
  EXPECT_EQ(list.size(), Count);
  EXPECT_EQ(list.back().Name, "a");
}

// Reads the same three entries once through the directory and once from the local headers alone.
// Names are split at the last separator and backslashes become slashes: "files/img\a.png" gives
// the path "files/img/" and the name "a.png". A root entry has the path "/", and a folder entry
// has an empty name.
TEST(ReadZipDirectory, ReadsTheCentralDirectoryOrTheLocalHeaders) {
  const std::vector<Entry> entries = {
      {"doc.kml", Kml}, Entry("files/", "").Attrib(16), {"files/img\\a.png", "png"}};
  struct Expected {
    const char* name;
    const char* path;
    uint32_t attrib;
  };
  const Expected expected[] = {
      {"doc.kml", "/", 0x20}, {"", "files/", 16}, {"a.png", "files/img/", 0x20}};
  ScratchDir dir;
  for (bool directory : {true, false}) {
    SCOPED_TRACE(directory ? "central directory" : "local headers");
    const std::string zip =
        BuildZip(entries, directory ? Layout().Comment("P") : Layout().NoDirectory());
    std::vector<TZipFileInfo> list;
    // The entries carry valid dates, so the 1.5 passed here must not turn up in the list.
    ASSERT_EQ(ReadZipDirectory(dir.Write("a.kmz", zip), list, 1.5), TZipDirResult::Ok);
    ASSERT_EQ(list.size(), 3u);
    uint32_t offset = 0;
    for (size_t i = 0; i < 3; ++i) {
      const TZipFileInfo& info = list[i];
      EXPECT_EQ(info.Name, expected[i].name);
      EXPECT_EQ(info.Path, expected[i].path);
      // ZIP local headers have no field for attributes, so without a directory they read as 0.
      EXPECT_EQ(info.Attrib, directory ? expected[i].attrib : 0u);
      EXPECT_EQ(info.Size, entries[i].data.size());
      EXPECT_EQ(info.CmpSize, Deflate(entries[i].data).size());
      EXPECT_EQ(info.Crc, CrcOf(entries[i].data));
      EXPECT_EQ(info.Offset, offset);
      // Whole days plus the fraction of the day: 12:34:48 is 45288 seconds, about 0.52417 of a
      // day.
      EXPECT_DOUBLE_EQ(info.Date, 43968 + (12 * 3600 + 34 * 60 + 48) / 86400.0);
      // Works out where the next local header starts: 30 fixed bytes, the name, 4 more bytes and
      // the compressed data. After "doc.kml" at offset 0 the next one is expected at 41 plus its
      // compressed size. The sum relies on CmpSize, which has been checked above.
      offset += 30 + static_cast<uint32_t>(entries[i].name.size()) + 4 + info.CmpSize;
    }
  }
}

TEST(ZipEntryDate, FallsBackToNowForInvalidDates) {
  struct Row {
    uint16_t date, time;
    double value;
  };
  const double now = 45000.25;
  // A DOS date packs the years since 1980 from bit 9, the month from bit 5 and the day from bit 0,
  // so 0x5000 is year 40, 2020, with month and day still to be filled in. The hour starts at bit
  // 11 of the time. If either half is invalid the whole value becomes now: a good time is not kept
  // beside a bad date, nor a good date beside hour 24.
  const Row rows[] = {
      {DosDate, DosTime, 43968 + (12 * 3600 + 34 * 60 + 48) / 86400.0},
      {0x0021, 0, 29221},              // 1 January 1980
      {0, DosTime, now},               // no date
      {0x5000 | 13 << 5 | 1, 0, now},  // month 13
      {0x5000 | 2 << 5 | 30, 0, now},  // 30 February
      {DosDate, 24 << 11, now},        // hour 24
  };
  for (const Row& r : rows) EXPECT_DOUBLE_EQ(ZipEntryDate(r.date, r.time, now), r.value) << r.date;
}

// ---- ExtractZipEntry ----

// ExtractZipEntry's result as the number its message is known by.
int Code(TZipExtractResult result) {
  return static_cast<int>(result);
}

TEST(ExtractZipEntry, ChecksItsArgumentsAndNeverOpensAnExistingOutput) {
  ScratchDir dir;
  const std::string kmz = dir.Write("a.kmz", BuildZip({{"doc.kml", Kml}}));
  std::vector<TZipFileInfo> list;
  ASSERT_EQ(ReadZipDirectory(kmz, list), TZipDirResult::Ok);
  // Refers into list, so list must not be changed while the checks below still use it.
  const TZipFileInfo& entry = list[0];
  const std::string victim = dir.Write("victim.txt", "keep me");
  // The link leads to an existing file. An open that follows links and truncates would wipe
  // victim.txt through it, which is why the content is compared again after the failed calls.
  const std::string link = dir.Folder() + "link.dat";
  ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
  TZipFileInfo noName = entry;
  noName.Name = "";

  EXPECT_EQ(Code(ExtractZipEntry(dir.Folder() + "gone.kmz", &entry, dir.Folder() + "o")), 1);
  EXPECT_EQ(Code(ExtractZipEntry(kmz, nullptr, dir.Folder() + "o")), 2);
  EXPECT_EQ(Code(ExtractZipEntry(kmz, &entry, "")), 2);
  EXPECT_EQ(Code(ExtractZipEntry(kmz, &noName, dir.Folder() + "o")), 5);
  EXPECT_EQ(Code(ExtractZipEntry(kmz, &entry, victim)), 7);
  EXPECT_EQ(Code(ExtractZipEntry(kmz, &entry, link)), 7);
  // A missing output folder is not created; it gives the same result as an output that exists
  // already.
  EXPECT_EQ(Code(ExtractZipEntry(kmz, &entry, dir.Folder() + "no/such/folder.dat")), 7);
  EXPECT_EQ(ReadFile(victim), "keep me");
  EXPECT_EQ(Code(ExtractZipEntry(kmz, &entry, dir.Folder() + "o.dat")), 0);
  EXPECT_EQ(ReadFile(dir.Folder() + "o.dat"), Kml);
}

TEST(InflateRawStream, StopsAtTheDeclaredSize) {
  ScratchDir dir;
  // Half hardly compressible and half one repeated letter, so the limit is tested on a stream
  // whose last part expands from very little input. The limit of 599,999 falls one byte short of
  // the end.
  const std::string data = RandomBytes(300000, 3) + std::string(300000, 'z');
  const std::string stream = Deflate(data);
  // Only a view: stream has to outlive it.
  const auto bytes =
      std::span(reinterpret_cast<const unsigned char*>(stream.data()), stream.size());
  struct Row {
    uint64_t limit;
    TInflateResult result;
  };
  for (const Row& r :
       {Row{data.size(), TInflateResult::Done}, Row{data.size() - 1, TInflateResult::TooLarge},
        Row{0, TInflateResult::TooLarge}}) {
    const std::string out = dir.Folder() + "out";
    // Each row reuses the same path, so O_TRUNC is needed to keep the output of the row before out
    // of the comparison.
    int fd = ::open(out.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(InflateRawStream(bytes, fd, r.limit), r.result);
    ::close(fd);
    const std::string written = ReadFile(out);
    // TooLarge may leave output behind, but never more than the limit, and what is there must be a
    // true prefix of the data. Removing the partial file is left to the caller.
    EXPECT_LE(written.size(), r.limit);
    EXPECT_EQ(written, data.substr(0, written.size()));
  }
}

// ---- CRC-32, temporary names ----

TEST(Crc32, CheckValueInPiecesAndOverAWholeFile) {
  const std::string check = "123456789";
  // 0xCBF43926 is the well-known check value of CRC-32 for these nine digits. A checksum starts
  // from 0, and empty input leaves it unchanged.
  EXPECT_EQ(Crc32Update(0, check.data(), check.size()), 0xCBF43926u);
  EXPECT_EQ(Crc32Update(0, check.data(), 0), 0u);
  const std::string data = RandomBytes(100003, 9);
  // The result of one call is the starting value of the next, so splitting 100,003 bytes into 13
  // and 99,990 must give the checksum of the whole.
  uint32_t pieces = Crc32Update(0, data.data(), 13);
  pieces = Crc32Update(pieces, data.data() + 13, data.size() - 13);
  EXPECT_EQ(pieces, CrcOf(data));

  ScratchDir dir;
  const std::string file = dir.Write("f", data);
  int fd = ::open(file.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  uint32_t crc = 0;
  // The length is odd, so a reader that works in even-sized blocks has to handle a partial last
  // one.
  EXPECT_TRUE(StreamCrc32(fd, crc));
  EXPECT_EQ(crc, CrcOf(data));
  ::close(fd);
}

TEST(NewTempFileName, DrawsEightCharactersAndAvoidsExistingFiles) {
  // 72 characters: each letter once and each digit twice. Of 72,000 draws about 1000 fall on each
  // letter and 2000 on each digit; the check below allows a quarter either way, 250 or 500.
  const std::string alphabet =
      "Aa0Bb1Cc2Dd3Ee4Ff5Gg6Hh7Ii8Jj9Kk0Ll1Mm2Nn3Oo4Pp5Qq6Rr7Ss8Tt9UuVvWwXxYyZz";
  std::mt19937 random(5);
  const std::string text = RandomText(72000, random);
  std::map<char, int> counts;
  for (char c : text) counts[c]++;
  ASSERT_EQ(counts.size(), 62u);  // every letter and digit, nothing else
  for (auto [c, n] : counts) {
    EXPECT_NE(alphabet.find(c), std::string::npos);
    const int expected = std::isdigit(static_cast<unsigned char>(c)) ? 2000 : 1000;
    EXPECT_NEAR(n, expected, expected / 4) << c;
  }

  ScratchDir dir;
  // Two generators with the same seed draw the same characters. Once the first name is taken by a
  // file, the second call meets it on its first try and has to draw again; with different seeds
  // the names would differ anyway and the test would prove nothing.
  std::mt19937 a(11), b(11);
  const std::string first = NewTempFileName(dir.Folder(), a);
  EXPECT_TRUE(std::regex_match(first, std::regex(dir.Folder() + "[A-Za-z0-9]{8}\\.dat")));
  dir.Write(first.substr(dir.Folder().size()), "taken");
  const std::string second = NewTempFileName(dir.Folder(), b);
  EXPECT_NE(second, first);
  EXPECT_EQ(second.size(), first.size());
}

}  // namespace
}  // namespace marovel
