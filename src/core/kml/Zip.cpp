#include "kml/Zip.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <utility>

#include "common/AsciiText.h"
#include "common/ReadOnlyFile.h"
#include "convert/Iso8601.h"
#include "kml/TextDecode.h"

namespace marovel {
namespace {

constexpr uint64_t EcdSize = 22;
constexpr uint64_t CfhSize = 46;
constexpr uint64_t LfhSize = 30;
constexpr uint64_t MaxCommentSize = 65535;
constexpr uint16_t MethodDeflate = 8;
constexpr uint32_t DirectoryAttribute = 16;
constexpr uint16_t FlagUtf8Names = 0x0800;

inline uint16_t Le16(const unsigned char* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}
inline uint32_t Le32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
inline uint64_t Le64(const unsigned char* p) {
  return Le32(p) | static_cast<uint64_t>(Le32(p + 4)) << 32;
}

// A 32-bit size or offset that stands for a Zip64 value in the extra field.
constexpr uint32_t Zip64Marker = 0xFFFFFFFF;
constexpr uint16_t Zip64ExtraId = 0x0001;
constexpr uint64_t Zip64LocatorSize = 20;
constexpr uint64_t Zip64EcdSize = 56;

// The values of the Zip64 extra field: the uncompressed size, the
// compressed size and the local header offset, each there only when its
// 32-bit field reads 0xFFFFFFFF, in that order. A value the field does not
// hold (or an extra field without one) keeps its 32-bit reading.
void ReadZip64Extra(const std::string& extra, uint64_t& uncompressed, uint64_t& compressed,
                    uint64_t* offset) {
  if (uncompressed != Zip64Marker && compressed != Zip64Marker &&
      (!offset || *offset != Zip64Marker))
    return;
  const auto* p = reinterpret_cast<const unsigned char*>(extra.data());
  const size_t n = extra.size();
  for (size_t at = 0; at + 4 <= n;) {
    const uint16_t id = Le16(p + at);
    const size_t size = Le16(p + at + 2);
    const size_t data = at + 4;
    if (size > n - data) return;
    if (id == Zip64ExtraId) {
      size_t k = data;
      for (uint64_t* value : {&uncompressed, &compressed, offset}) {
        if (!value || *value != Zip64Marker) continue;
        if (k + 8 > data + size) return;
        *value = Le64(p + k);
        k += 8;
      }
      return;
    }
    at = data + size;
  }
}

// Reads the directory's many small records through one 64 KiB window, so
// that a directory of a million entries costs a few thousand reads rather
// than three million.
class TRecordReader {
 public:
  explicit TRecordReader(const TReadOnlyFile& file) : File_(file) {}

  // Reads exactly n bytes at offset; false when they are not all in the file.
  bool Read(uint64_t offset, void* out, size_t n) {
    if (!File_.Holds(offset, n)) return false;
    if (n > Window) return File_.ReadExact(offset, out, n);
    if (offset < Start_ || offset + n > Start_ + Buf_.size()) {
      Buf_.resize(static_cast<size_t>(std::min<uint64_t>(Window, File_.Size() - offset)));
      const int64_t got = File_.ReadSome(offset, Buf_.data(), Buf_.size());
      if (got < 0) {
        Buf_.clear();
        return false;
      }
      Buf_.resize(static_cast<size_t>(got));
      Start_ = offset;
      if (n > Buf_.size()) return false;
    }
    std::copy_n(Buf_.data() + (offset - Start_), n, static_cast<unsigned char*>(out));
    return true;
  }
  bool ReadString(uint64_t offset, size_t n, std::string& out) {
    out.resize(n);
    return Read(offset, out.data(), n);
  }

 private:
  static constexpr size_t Window = 64 * 1024;
  const TReadOnlyFile& File_;
  std::vector<unsigned char> Buf_;
  uint64_t Start_ = 0;
};

// Holds back the signals that end a process by default while a file exists
// by name only for an instant.
class TTerminationSignalsHeld {
 public:
  TTerminationSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2})
      sigaddset(&held, s);
    pthread_sigmask(SIG_BLOCK, &held, &Before_);
  }
  ~TTerminationSignalsHeld() { pthread_sigmask(SIG_SETMASK, &Before_, nullptr); }
  TTerminationSignalsHeld(const TTerminationSignalsHeld&) = delete;
  TTerminationSignalsHeld& operator=(const TTerminationSignalsHeld&) = delete;

 private:
  sigset_t Before_;
};

// The output file of an extraction. A named one is deleted when it is not
// kept, whatever way the extraction ends. An unnamed one loses its name the
// moment it is created and lives only as long as its descriptor: the system
// frees it however the process ends, killed or crashed.
class TOutputFile {
 public:
  // Creates the file; an existing file or link of that name is never opened.
  TOutputFile(const std::string& path, bool unnamed) : Path_(path) {
    constexpr int Flags = O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW;
    if (unnamed) {
      TTerminationSignalsHeld held;
      Fd_ = ::open(path.c_str(), Flags, 0600);
      if (Fd_ < 0) {
        Error_ = errno;
        return;
      }
      ::unlink(path.c_str());
      Path_.clear();
      return;
    }
    Fd_ = ::open(path.c_str(), Flags, 0600);
    if (Fd_ < 0) Error_ = errno;
  }
  ~TOutputFile() {
    if (Fd_ < 0) return;
    ::close(Fd_);
    if (!Keep_ && !Path_.empty()) ::unlink(Path_.c_str());
  }
  TOutputFile(const TOutputFile&) = delete;
  TOutputFile& operator=(const TOutputFile&) = delete;

  bool IsOpen() const { return Fd_ >= 0; }
  int Error() const { return Error_; }
  int Fd() const { return Fd_; }
  void Keep() { Keep_ = true; }
  // Hands the descriptor over to the caller.
  int Release() {
    Keep_ = true;
    return std::exchange(Fd_, -1);
  }

 private:
  std::string Path_;
  int Fd_ = -1;
  int Error_ = 0;
  bool Keep_ = false;
};

// Entry names are UTF-8 when they say so or happen to be valid UTF-8, and
// Windows-1252 otherwise. They only serve to find the root folder and the
// extension.
std::string DecodeEntryName(const std::string& raw, uint16_t flags) {
  if (flags & FlagUtf8Names) return DecodeUtf8(raw);
  if (IsCleanUtf8(raw)) return raw;
  return DecodeWindows1252(raw);
}

TZipFileInfo MakeInfo(const std::string& fileName, uint16_t flags, uint16_t date, uint16_t time,
                      double now) {
  TZipFileInfo info;
  SplitZipEntryPath(DecodeEntryName(fileName, flags), info.Name, info.Path);
  info.Date = ZipEntryDate(date, time, now);
  return info;
}

// Finds the end-of-central-directory record in the last 64 KiB + 22 bytes
// of the file (an archive comment is at most 65535 bytes long). The search
// goes backwards from 22 bytes before the end; offset 0 is never examined.
bool FindEndRecord(const TReadOnlyFile& file, TZipECD& ecd, uint64_t& at) {
  const uint64_t size = file.Size();
  if (size < EcdSize) return false;
  const uint64_t window = std::min(size, MaxCommentSize + EcdSize);
  const uint64_t start = size - window;
  std::vector<unsigned char> buf(static_cast<size_t>(window));
  if (!file.ReadExact(start, buf.data(), buf.size())) return false;
  const uint64_t lowest = std::max<uint64_t>(start, 1);
  for (uint64_t p = size - EcdSize; p >= lowest; --p) {
    const unsigned char* r = buf.data() + (p - start);
    if (r[0] != 0x50 || Le32(r) != ZipEcdSignature) continue;
    ecd.Signature = Le32(r);
    ecd.Disk = Le16(r + 4);
    ecd.CenDisk = Le16(r + 6);
    ecd.EntryNumDisk = Le16(r + 8);
    ecd.EntryNumCen = Le16(r + 10);
    ecd.CenSize = Le32(r + 12);
    ecd.Ofst = Le32(r + 16);
    ecd.CmtLen = Le16(r + 20);
    // The comment is not used; one cut short by the end of the file is taken
    // as far as it goes.
    const uint64_t avail = size - p - EcdSize;
    ecd.Cmt.assign(reinterpret_cast<const char*>(r + EcdSize),
                   static_cast<size_t>(std::min<uint64_t>(ecd.CmtLen, avail)));
    at = p;
    return true;
  }
  return false;
}

// The offset of the central directory in the Zip64 end record, found through
// its locator right before the end record at ecdAt; false when there is none.
bool FindZip64Directory(const TReadOnlyFile& file, uint64_t ecdAt, uint64_t& offset) {
  if (ecdAt < Zip64LocatorSize) return false;
  unsigned char locator[Zip64LocatorSize];
  if (!file.ReadExact(ecdAt - Zip64LocatorSize, locator, sizeof locator) ||
      Le32(locator) != Zip64LocatorSignature)
    return false;
  unsigned char record[Zip64EcdSize];
  if (!file.ReadExact(Le64(locator + 8), record, sizeof record) ||
      Le32(record) != Zip64EcdSignature)
    return false;
  offset = Le64(record + 48);
  return true;
}

// Reads central directory headers from offset on. A header that does not fit
// in the file ends the directory. The entry counts of the end record are not
// consulted: every entry takes at least 46 bytes of the file, so the list
// grows with the file, whatever a record claims.
void ReadCentralDirectory(const TReadOnlyFile& file, uint64_t pos, double now,
                          std::vector<TZipFileInfo>& list) {
  TRecordReader reader(file);
  unsigned char h[CfhSize];
  std::string extra;
  while (reader.Read(pos, h, CfhSize) && Le32(h) == ZipCfhSignature) {
    TZipCFH cfh;
    cfh.Signature = Le32(h);
    cfh.VerMade = h[4];
    cfh.Os = h[5];
    cfh.VerNeed = h[6];
    cfh.OsVerNeed = h[7];
    cfh.GenFlag = Le16(h + 8);
    cfh.Method = Le16(h + 10);
    cfh.Time = Le16(h + 12);
    cfh.Date = Le16(h + 14);
    cfh.Crc = Le32(h + 16);
    cfh.Size = Le32(h + 20);
    cfh.UnCmp = Le32(h + 24);
    cfh.FnamLen = Le16(h + 28);
    cfh.XtraLen = Le16(h + 30);
    cfh.CmtLen = Le16(h + 32);
    cfh.DiskSta = Le16(h + 34);
    cfh.IntAttr = Le16(h + 36);
    cfh.ExtAttr = Le32(h + 38);
    cfh.Ofst = Le32(h + 42);
    const uint64_t name = pos + CfhSize;
    const uint64_t comment = name + cfh.FnamLen + cfh.XtraLen;
    if (!reader.ReadString(name, cfh.FnamLen, cfh.FileName) ||
        !reader.ReadString(comment, cfh.CmtLen, cfh.Cmt))
      return;
    TZipFileInfo info = MakeInfo(cfh.FileName, cfh.GenFlag, cfh.Date, cfh.Time, now);
    info.Size = cfh.UnCmp;
    info.Attrib = cfh.ExtAttr;
    info.Crc = cfh.Crc;
    info.Offset = cfh.Ofst;
    info.CmpSize = cfh.Size;
    if (info.Size == Zip64Marker || info.CmpSize == Zip64Marker || info.Offset == Zip64Marker) {
      if (!reader.ReadString(name + cfh.FnamLen, cfh.XtraLen, extra)) return;
      ReadZip64Extra(extra, info.Size, info.CmpSize, &info.Offset);
    }
    list.push_back(std::move(info));
    pos = comment + cfh.CmtLen;
  }
}

// Reads the local header at pos: its fixed part and the name must be in the
// file; the extra field and the data may run past its end (a cut-off
// download), which the caller sees from the sizes.
bool ReadLocalHeader(TRecordReader& reader, uint64_t pos, TZipLFH& lfh) {
  unsigned char h[LfhSize];
  if (!reader.Read(pos, h, LfhSize)) return false;
  lfh.Signature = Le32(h);
  if (lfh.Signature != ZipLfhSignature) return false;
  lfh.VerNeed = Le16(h + 4);
  lfh.GenFlag = Le16(h + 6);
  lfh.Method = Le16(h + 8);
  lfh.Time = Le16(h + 10);
  lfh.Date = Le16(h + 12);
  lfh.Crc = Le32(h + 14);
  lfh.Size = Le32(h + 18);
  lfh.UnCmp = Le32(h + 22);
  lfh.FnamLen = Le16(h + 26);
  lfh.XtraLen = Le16(h + 28);
  return reader.ReadString(pos + LfhSize, lfh.FnamLen, lfh.FileName);
}

// Reads the local headers from the start of the file, skipping each entry's
// data. An entry whose extra field or data runs past the end of the file (the
// archive was cut off) is listed, and ends the scan: its extraction then
// fails on its missing data. A header whose name is cut off ends the scan
// unlisted.
void ScanLocalHeaders(const TReadOnlyFile& file, double now, std::vector<TZipFileInfo>& list) {
  TRecordReader reader(file);
  uint64_t pos = 0;
  TZipLFH lfh;
  std::string extra;
  while (ReadLocalHeader(reader, pos, lfh)) {
    const uint64_t data = pos + LfhSize + lfh.FnamLen + lfh.XtraLen;
    TZipFileInfo info = MakeInfo(lfh.FileName, lfh.GenFlag, lfh.Date, lfh.Time, now);
    info.Size = lfh.UnCmp;
    info.Attrib = 0;
    info.Crc = lfh.Crc;
    info.Offset = pos;
    info.CmpSize = lfh.Size;
    if ((info.Size == Zip64Marker || info.CmpSize == Zip64Marker) &&
        reader.ReadString(pos + LfhSize + lfh.FnamLen, lfh.XtraLen, extra))
      ReadZip64Extra(extra, info.Size, info.CmpSize, nullptr);
    const uint64_t size = info.CmpSize;
    list.push_back(std::move(info));
    if (!file.Holds(data, size)) return;
    pos = data + size;
  }
}

bool HasKmlExtension(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot != std::string::npos &&
         EqualsIgnoringAsciiCase(std::string_view(name).substr(dot), ".kml");
}

bool WriteAll(int fd, const unsigned char* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// ExtractZipEntry, also telling whether creation failed because a file of
// that name exists. With extracted given, the output is created unnamed and
// its descriptor handed over there on success.
TZipExtractResult ExtractEntry(const std::string& archivePath, const TZipFileInfo* entry,
                               const std::string& outputPath, uint64_t maxSize, bool& outputExists,
                               int* extracted = nullptr) {
  outputExists = false;
  struct stat st {};
  if (::stat(archivePath.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
    return TZipExtractResult::NotFound;
  if (entry == nullptr || outputPath.empty()) return TZipExtractResult::NoEntry;
  TReadOnlyFile file(archivePath);
  if (!file.IsOpen()) return TZipExtractResult::CannotOpen;
  TZipLFH lfh;
  TRecordReader reader(file);
  if (!ReadLocalHeader(reader, entry->Offset, lfh)) return TZipExtractResult::BadHeader;
  if (entry->Attrib == DirectoryAttribute || entry->Name.empty()) return TZipExtractResult::NotFile;
  if (lfh.Method != MethodDeflate) return TZipExtractResult::BadMethod;
  // Sizes and CRC come from the entry (the central directory when there was
  // one). Data that would run past the end of the archive (a cut-off
  // download) is damaged, and so is a document declared larger than could
  // be loaded: either way the output could not be what the entry promises.
  // Neither is read, nor is memory taken for it.
  // Nor is data larger than deflate makes of the most bytes a document may
  // have (with Zip64 sizes, a compressed size can pass 4 GiB).
  const uint64_t data = entry->Offset + LfhSize + lfh.FnamLen + lfh.XtraLen;
  if (!file.Holds(data, entry->CmpSize) || entry->Size > maxSize ||
      entry->CmpSize > maxSize + maxSize / 8 + 1024)
    return TZipExtractResult::CrcError;

  TOutputFile out(outputPath, extracted != nullptr);
  if (!out.IsOpen()) {
    outputExists = out.Error() == EEXIST;
    return TZipExtractResult::CannotCreate;
  }
  std::vector<unsigned char> compressed(static_cast<size_t>(entry->CmpSize));
  if (!file.ReadExact(data, compressed.data(), compressed.size()))
    return TZipExtractResult::CrcError;
  switch (InflateRawStream(compressed, out.Fd(), entry->Size)) {
    case TInflateResult::TooLarge:
      return TZipExtractResult::CrcError;
    case TInflateResult::WriteError:
      return TZipExtractResult::CannotCreate;
    case TInflateResult::Done:
    case TInflateResult::DataError:
      break;  // the CRC decides
  }
  uint32_t crc = 0;
  if (!StreamCrc32(out.Fd(), crc) || crc != entry->Crc) return TZipExtractResult::CrcError;
  if (extracted)
    *extracted = out.Release();
  else
    out.Keep();
  return TZipExtractResult::Ok;
}

}  // namespace

std::string ZipDirectoryMessage(TZipDirResult result) {
  switch (result) {
    case TZipDirResult::NotFound:
      return "KMZ file not found";
    case TZipDirResult::CannotOpen:
      return "Cannot open KMZ file";
    case TZipDirResult::NoEntries:
      return "KMZ structure error";
    default:
      return "";
  }
}

std::string ZipExtractMessage(TZipExtractResult result) {
  switch (result) {
    case TZipExtractResult::NotFound:
      return "KMZ file not found";
    case TZipExtractResult::NoEntry:
      return "Information about the file to extract not found";
    case TZipExtractResult::CannotOpen:
      return "Cannot open KMZ file";
    case TZipExtractResult::BadHeader:
      return "Unknown KMZ header";
    case TZipExtractResult::NotFile:
      return "Not a valid file";
    case TZipExtractResult::BadMethod:
      return "Compression method not supported";
    case TZipExtractResult::CannotCreate:
      return "Cannot create output file";
    case TZipExtractResult::CrcError:
      return "CRC error";
    default:
      return "";
  }
}

double ZipEntryDate(uint16_t date, uint16_t time, double now) {
  TDateTimeParts p;
  p.Year = 1980 + (date >> 9);
  p.Month = (date >> 5) & 15;
  p.Day = date & 31;
  p.Hour = time >> 11;
  p.Minute = (time >> 5) & 63;
  p.Second = (time & 31) * 2;
  if (date == 0 || !IsValidDate(p.Year, p.Month, p.Day)) return now;
  if (p.Hour > 23 || p.Minute > 59 || p.Second > 59) return now;
  return EncodeDateTime(p);
}

void SplitZipEntryPath(const std::string& entryPath, std::string& name, std::string& path) {
  const size_t slash = entryPath.find_last_of("/\\");
  if (slash == std::string::npos) {
    name = entryPath;
    path.assign(1, '/');  // (a literal here sets off a false -Wrestrict at -O3)
    return;
  }
  name = entryPath.substr(slash + 1);
  path = entryPath.substr(0, slash + 1);
  std::replace(path.begin(), path.end(), '\\', '/');
}

TZipDirResult ReadZipDirectory(const std::string& path, std::vector<TZipFileInfo>& list,
                               double now) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return TZipDirResult::NotFound;
  TReadOnlyFile file(path);
  if (!file.IsOpen()) return TZipDirResult::CannotOpen;
  const size_t before = list.size();
  TZipECD ecd;
  uint64_t ecdAt = 0;
  const bool found = FindEndRecord(file, ecd, ecdAt);
  uint64_t directory = found ? ecd.Ofst : 0;
  // An offset too large for the end record stands in its Zip64 record.
  if (found && ecd.Ofst == Zip64Marker) FindZip64Directory(file, ecdAt, directory);
  if (directory != 0)
    ReadCentralDirectory(file, directory, now, list);
  else
    ScanLocalHeaders(file, now, list);
  return list.size() == before ? TZipDirResult::NoEntries : TZipDirResult::Ok;
}

TZipExtractResult ExtractZipEntry(const std::string& archivePath, const TZipFileInfo* entry,
                                  const std::string& outputPath, uint64_t maxSize) {
  bool exists = false;
  return ExtractEntry(archivePath, entry, outputPath, maxSize, exists);
}

TInflateResult InflateRawStream(std::span<const unsigned char> data, int outFd,
                                uint64_t maxOutput) {
  z_stream zs{};
  if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) return TInflateResult::DataError;
  constexpr size_t MaxFeed = size_t{1} << 30;  // avail_in is 32 bits wide
  size_t fed = 0;
  std::vector<unsigned char> buf(256 * 1024);
  uint64_t total = 0;
  TInflateResult result = TInflateResult::DataError;
  for (;;) {
    if (zs.avail_in == 0 && fed < data.size()) {
      const size_t n = std::min(MaxFeed, data.size() - fed);
      zs.next_in = const_cast<Bytef*>(data.data() + fed);
      zs.avail_in = static_cast<uInt>(n);
      fed += n;
    }
    zs.next_out = buf.data();
    zs.avail_out = static_cast<uInt>(buf.size());
    const int ret = inflate(&zs, Z_NO_FLUSH);
    const size_t produced = buf.size() - zs.avail_out;
    if (produced > 0) {
      if (produced > maxOutput - total) {
        result = TInflateResult::TooLarge;
        break;
      }
      if (!WriteAll(outFd, buf.data(), produced)) {
        result = TInflateResult::WriteError;
        break;
      }
      total += produced;
    }
    if (ret == Z_STREAM_END) {
      result = TInflateResult::Done;
      break;
    }
    // Z_BUF_ERROR here means the data ended before the stream did.
    if (ret != Z_OK) break;
  }
  inflateEnd(&zs);
  return result;
}

uint32_t Crc32Update(uint32_t crc, const void* data, size_t size) {
  // zlib's CRC-32 is the ZIP one (reflected polynomial 0xEDB88320, initial
  // value and final inversion all ones).
  return static_cast<uint32_t>(crc32_z(crc, static_cast<const Bytef*>(data), size));
}

bool StreamCrc32(int fd, uint32_t& crc) {
  crc = 0;
  std::vector<unsigned char> buf(64 * 1024);
  off_t offset = 0;
  for (;;) {
    ssize_t r = ::pread(fd, buf.data(), buf.size(), offset);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return false;
    if (r == 0) return true;
    crc = Crc32Update(crc, buf.data(), static_cast<size_t>(r));
    offset += r;
  }
}

std::string RandomText(int n, std::mt19937& random) {
  static constexpr char Alphabet[] =
      "Aa0Bb1Cc2Dd3Ee4Ff5Gg6Hh7Ii8Jj9Kk0Ll1Mm2Nn3Oo4Pp5Qq6Rr7Ss8Tt9UuVvWwXxYyZz";
  static_assert(sizeof Alphabet - 1 == 72);
  std::uniform_int_distribution<int> pick(0, 71);
  std::string text;
  for (int i = 0; i < n; ++i) text.push_back(Alphabet[pick(random)]);
  return text;
}

std::string NewTempFileName(const std::string& tempFolder, std::mt19937& random) {
  std::string name;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    name = tempFolder + RandomText(8, random) + ".dat";
    struct stat st {};
    if (::lstat(name.c_str(), &st) != 0 && errno == ENOENT) break;
  }
  return name;
}

TExtractedKml::~TExtractedKml() {
  if (Fd >= 0) ::close(Fd);
}

bool ExtractKmlFromKmz(const std::string& kmzPath, const std::string& tempFolder,
                       std::mt19937& random, ITaskMessages& messages, TExtractedKml& kml,
                       uint64_t maxSize) {
  if (kml.Fd >= 0) ::close(kml.Fd);
  kml.Fd = -1;
  kml.CreatedAs.clear();
  std::vector<TZipFileInfo> list;
  const TZipDirResult r = ReadZipDirectory(kmzPath, list);
  const TZipFileInfo* chosen = nullptr;
  if (r == TZipDirResult::Ok) {
    // The root folder's first KML document, else the first of any folder.
    for (const TZipFileInfo& info : list)
      if (info.Path == "/" && HasKmlExtension(info.Name)) {
        chosen = &info;
        break;
      }
    for (const TZipFileInfo& info : list)
      if (!chosen && HasKmlExtension(info.Name)) chosen = &info;
  } else {
    ShowMessage(messages, ZipDirectoryMessage(r), IconError);
  }
  if (chosen == nullptr) {
    ShowMessage(messages, "KML file not found.", IconError);
    return false;
  }
  // The name was free when it was drawn; should another file take it before
  // it is created, draw again.
  for (int attempt = 0;; ++attempt) {
    const std::string output = NewTempFileName(tempFolder, random);
    bool exists = false;
    int fd = -1;
    const TZipExtractResult e = ExtractEntry(kmzPath, chosen, output, maxSize, exists, &fd);
    if (e == TZipExtractResult::CannotCreate && exists && attempt < 100) continue;
    if (e != TZipExtractResult::Ok) {
      ShowMessage(messages, ZipExtractMessage(e), IconError);
      return false;
    }
    kml.Fd = fd;
    kml.CreatedAs = output;
    return true;
  }
}

}  // namespace marovel
