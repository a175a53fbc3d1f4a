// A small ZIP reader, just enough to take the KML document out of a KMZ
// archive: the end-of-central-directory record, the central directory (or the
// local headers when there is no directory), their Zip64 forms (sizes and
// offsets past 4 GiB, or written so by tools that always do), deflated
// entries and their CRC-32.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "common/TaskMessage.h"
#include "convert/Iso8601.h"
#include "kml/TextDecode.h"

namespace marovel {

// End-of-central-directory record (22 bytes plus the comment).
struct TZipECD {
  uint32_t Signature = 0;  // 0x06054B50
  uint16_t Disk = 0;
  uint16_t CenDisk = 0;
  uint16_t EntryNumDisk = 0;
  uint16_t EntryNumCen = 0;
  uint32_t CenSize = 0;
  uint32_t Ofst = 0;  // offset of the first central directory header
  uint16_t CmtLen = 0;
  std::string Cmt;  // not used
};

// Central directory header (46 bytes plus name, extra field and comment).
struct TZipCFH {
  uint32_t Signature = 0;  // 0x02014B50
  uint8_t VerMade = 0;
  uint8_t Os = 0;
  uint8_t VerNeed = 0;
  uint8_t OsVerNeed = 0;
  uint16_t GenFlag = 0;
  uint16_t Method = 0;
  uint16_t Time = 0;
  uint16_t Date = 0;
  uint32_t Crc = 0;
  uint32_t Size = 0;   // compressed
  uint32_t UnCmp = 0;  // uncompressed
  uint16_t FnamLen = 0;
  uint16_t XtraLen = 0;
  uint16_t CmtLen = 0;
  uint16_t DiskSta = 0;
  uint16_t IntAttr = 0;
  uint32_t ExtAttr = 0;
  uint32_t Ofst = 0;  // offset of the local header
  std::string FileName;
  std::string Cmt;
};

// Local file header (30 bytes plus name and extra field); the data follows.
struct TZipLFH {
  uint32_t Signature = 0;  // 0x04034B50
  uint16_t VerNeed = 0;
  uint16_t GenFlag = 0;
  uint16_t Method = 0;
  uint16_t Time = 0;
  uint16_t Date = 0;
  uint32_t Crc = 0;
  uint32_t Size = 0;
  uint32_t UnCmp = 0;
  uint16_t FnamLen = 0;
  uint16_t XtraLen = 0;
  std::string FileName;
};

// One entry of the archive's directory.
struct TZipFileInfo {
  std::string Name;  // file name without folders; empty for a folder entry
  // Folder part of the entry path with a trailing "/"; a single "/" for an
  // entry in the archive's root. "\" in entry paths counts as "/" as well.
  std::string Path;
  uint64_t Size = 0;  // uncompressed
  // Days since 30 December 1899 (local time); the current date and time when
  // the entry's MS-DOS date is 0 or not valid.
  double Date = 0.0;
  uint32_t Attrib = 0;  // external attributes; 0 when read from local headers
  uint32_t Crc = 0;
  uint64_t Offset = 0;  // of the local header
  uint64_t CmpSize = 0;
};

constexpr uint32_t ZipEcdSignature = 0x06054B50;
constexpr uint32_t ZipCfhSignature = 0x02014B50;
constexpr uint32_t ZipLfhSignature = 0x04034B50;
// Zip64 end-of-central-directory record and its locator.
constexpr uint32_t Zip64EcdSignature = 0x06064B50;
constexpr uint32_t Zip64LocatorSignature = 0x07064B50;

// Results of ReadZipDirectory; the numbers are those of the messages.
enum class TZipDirResult : int {
  Ok = 0,          // read: the list holds at least one entry more
  NotFound = 1,    // no file at the path, or a folder
  CannotOpen = 2,  // the file cannot be opened
  NoEntries = 3,   // no directory entries (not a ZIP archive, empty, damaged)
};

// Results of ExtractZipEntry; the numbers are those of the messages (8 is
// none of them).
enum class TZipExtractResult : int {
  Ok = 0,            // extracted
  NotFound = 1,      // the archive has disappeared
  NoEntry = 2,       // no entry or no output path
  CannotOpen = 3,    // the archive cannot be opened
  BadHeader = 4,     // no local header at the entry's offset
  NotFile = 5,       // a folder, or no name
  BadMethod = 6,     // not deflated
  CannotCreate = 7,  // the output file cannot be created or written
  // Damaged or missing data, CRC mismatch, more data than declared, or a
  // declared size above the most that is extracted.
  CrcError = 9,
};

// The message shown for a failure of ReadZipDirectory and of
// ExtractZipEntry; empty for Ok and for a value that is none of them.
std::string ZipDirectoryMessage(TZipDirResult result);
std::string ZipExtractMessage(TZipExtractResult result);

// The date of an entry: its MS-DOS date and time, or now when they are not valid.
double ZipEntryDate(uint16_t date, uint16_t time, double now);

// Splits an entry path into TZipFileInfo's Name and Path.
void SplitZipEntryPath(const std::string& entryPath, std::string& name, std::string& path);

// Reads the directory of the archive into list (appending). now is the date
// given to entries without a valid one (the current local time by default).
TZipDirResult ReadZipDirectory(const std::string& path, std::vector<TZipFileInfo>& list,
                               double now = SystemTimeContext().Now);

// Inflates the entry into a new file at outputPath. The file is created
// exclusively: an existing file of that name is never opened (CannotCreate). On any
// failure nothing is left at outputPath. An entry that declares more than
// maxSize bytes, or inflates to more than it declares, is refused as damaged
// (CrcError) before its output grows past that.
TZipExtractResult ExtractZipEntry(const std::string& archivePath, const TZipFileInfo* entry,
                                  const std::string& outputPath,
                                  uint64_t maxSize = MaxDocumentBytes);

enum class TInflateResult {
  Done,        // every byte inflated and written
  DataError,   // the data is damaged or ends early
  TooLarge,    // it inflates to more than allowed
  WriteError,  // the output could not be written
};

// Raw inflate (no zlib or gzip header, 2^15-byte window) of data, writing the
// decoded bytes to the open file descriptor as they come. Stops without
// writing past maxOutput bytes (TooLarge) and at the first decoder error.
TInflateResult InflateRawStream(std::span<const unsigned char> data, int outFd, uint64_t maxOutput);

// The ZIP CRC-32 of data, continuing from crc (0 to start).
uint32_t Crc32Update(uint32_t crc, const void* data, size_t size);

// The CRC-32 of the whole file behind the descriptor, from its first byte.
// False on a read error.
bool StreamCrc32(int fd, uint32_t& crc);

// n characters drawn uniformly from a 72-character alphabet of letters and
// digits (each digit twice).
std::string RandomText(int n, std::mt19937& random);

// tempFolder + eight random characters + ".dat", naming no existing file.
// tempFolder ends with "/".
std::string NewTempFileName(const std::string& tempFolder, std::mt19937& random);

// The KML document taken out of a KMZ archive: a file created in the
// temporary folder and deleted from it at once, so that it lives only as
// long as the descriptor and never outlives the process, however that ends.
struct TExtractedKml {
  TExtractedKml() = default;
  ~TExtractedKml();
  TExtractedKml(const TExtractedKml&) = delete;
  TExtractedKml& operator=(const TExtractedKml&) = delete;

  int Fd = -1;            // open for reading and writing; closed with this
  std::string CreatedAs;  // the name it had for that instant
};

// Extracts the first ".kml" entry of the archive's root folder, or when the
// root holds none the first ".kml" entry of any folder, to a new, at once
// unnamed, file in tempFolder (see TExtractedKml). Every failure is shown
// through messages. maxSize is the most bytes the document may have.
bool ExtractKmlFromKmz(const std::string& kmzPath, const std::string& tempFolder,
                       std::mt19937& random, ITaskMessages& messages, TExtractedKml& kml,
                       uint64_t maxSize = MaxDocumentBytes);

}  // namespace marovel
