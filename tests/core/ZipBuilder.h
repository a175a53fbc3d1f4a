// ZIP archives built byte by byte for tests: entries whose declared CRC,
// sizes, offsets and method can each be set apart from their data, and a
// directory that may be left out, moved or followed by a comment; entries
// and end records may be written in their Zip64 forms, and the archive may
// be meant to stand at an offset in its file.
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace marovel::testing {

struct Entry {
  Entry(std::string n, std::string d) : name(std::move(n)), data(std::move(d)) {}
  Entry& Method(uint16_t m) { return method = m, *this; }
  Entry& Stream(std::string s) { return stream = std::move(s), *this; }
  Entry& Crc(uint32_t v) { return crc = v, *this; }
  Entry& Size(uint32_t v) { return size = v, *this; }
  Entry& CmpSize(uint32_t v) { return cmpSize = v, *this; }
  Entry& Offset(uint32_t v) { return offset = v, *this; }
  Entry& Attrib(uint32_t v) { return attrib = v, *this; }
  // Sizes and offset as 0xFFFFFFFF with their values in a Zip64 extra field
  // (after another extra field); size64 is the uncompressed size declared
  // there instead of the data's.
  Entry& Zip64(std::optional<uint64_t> size64 = std::nullopt) {
    return zip64 = true, zip64Size = size64, *this;
  }

  std::string name;
  std::string data;
  uint16_t method = 8;
  std::optional<std::string> stream;  // compressed bytes to store instead of deflating data
  std::optional<uint32_t> crc;        // declared CRC (default: that of data)
  std::optional<uint32_t> size;       // declared uncompressed size (default: data size)
  std::optional<uint32_t> cmpSize;    // compressed size in the directory
  std::optional<uint32_t> offset;     // local header offset in the directory
  uint32_t attrib = 0x20;
  bool zip64 = false;
  std::optional<uint64_t> zip64Size;
};

struct Layout {
  Layout& NoDirectory() { return directory = false, *this; }
  Layout& Comment(std::string c) { return comment = std::move(c), *this; }
  Layout& DirectoryOffset(uint32_t v) { return directoryOffset = v, *this; }
  // A Zip64 end record and its locator before the end record, which then
  // has 0xFFFF counts and 0xFFFFFFFF for the directory's size and offset.
  Layout& Zip64End() { return zip64End = true, *this; }
  // Offsets as if the archive started `bytes` into its file.
  Layout& At(uint64_t bytes) { return at = bytes, *this; }

  bool directory = true;
  std::string comment;
  std::optional<uint32_t> directoryOffset;  // in the end record
  bool zip64End = false;
  uint64_t at = 0;
};

inline void Put16(std::string& s, uint32_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8 & 0xFF));
}
inline void Put32(std::string& s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}
inline void Put64(std::string& s, uint64_t v) {
  Put32(s, static_cast<uint32_t>(v));
  Put32(s, static_cast<uint32_t>(v >> 32));
}

inline uint32_t CrcOf(const std::string& s) {
  return static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
}

inline std::string Deflate(const std::string& data, int level = 9) {
  z_stream zs{};
  EXPECT_EQ(deflateInit2(&zs, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::string out(deflateBound(&zs, static_cast<uLong>(data.size())), '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = static_cast<uInt>(data.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

constexpr uint16_t DosDate = 0x50B1;  // 17 May 2020
constexpr uint16_t DosTime = 0x6458;  // 12:34:48

inline std::string BuildZip(const std::vector<Entry>& entries, const Layout& layout = {}) {
  std::string zip, dir;
  for (const Entry& e : entries) {
    const uint64_t offset64 = layout.at + zip.size();
    const uint32_t offset = static_cast<uint32_t>(offset64);
    const std::string comp = e.stream ? *e.stream : e.method == 8 ? Deflate(e.data) : e.data;
    const uint32_t crc = e.crc.value_or(CrcOf(e.data));
    const uint32_t size = e.size.value_or(static_cast<uint32_t>(e.data.size()));
    // Another extra field first, then the Zip64 one: both sizes in a local
    // header, the three values in the directory.
    std::string localExtra = "xtra", dirExtra = "XYZ";
    if (e.zip64) {
      const uint64_t size64 = e.zip64Size.value_or(e.data.size());
      localExtra.clear();
      Put16(localExtra, 0x5455);
      Put16(localExtra, 1);
      localExtra += '\x03';
      Put16(localExtra, 0x0001);
      Put16(localExtra, 16);
      Put64(localExtra, size64);
      Put64(localExtra, comp.size());
      dirExtra = localExtra.substr(0, 5);
      Put16(dirExtra, 0x0001);
      Put16(dirExtra, 24);
      Put64(dirExtra, size64);
      Put64(dirExtra, e.cmpSize.value_or(comp.size()));
      Put64(dirExtra, e.offset ? uint64_t{*e.offset} : offset64);
    }
    Put32(zip, 0x04034B50);
    Put16(zip, e.zip64 ? 45 : 20);
    Put16(zip, 0);
    Put16(zip, e.method);
    Put16(zip, DosTime);
    Put16(zip, DosDate);
    Put32(zip, crc);
    Put32(zip, e.zip64 ? 0xFFFFFFFF : static_cast<uint32_t>(comp.size()));
    Put32(zip, e.zip64 ? 0xFFFFFFFF : size);
    Put16(zip, static_cast<uint32_t>(e.name.size()));
    Put16(zip, static_cast<uint32_t>(localExtra.size()));
    zip += e.name + localExtra + comp;

    Put32(dir, 0x02014B50);
    Put32(dir, 0x00140014);  // made by, needed
    Put16(dir, 0);
    Put16(dir, e.method);
    Put16(dir, DosTime);
    Put16(dir, DosDate);
    Put32(dir, crc);
    Put32(dir, e.zip64 ? 0xFFFFFFFF : e.cmpSize.value_or(static_cast<uint32_t>(comp.size())));
    Put32(dir, e.zip64 ? 0xFFFFFFFF : size);
    Put16(dir, static_cast<uint32_t>(e.name.size()));
    Put16(dir, static_cast<uint32_t>(dirExtra.size()));
    Put16(dir, 2);  // comment
    Put32(dir, 0);  // disk, internal attributes
    Put32(dir, e.attrib);
    Put32(dir, e.zip64 ? 0xFFFFFFFF : e.offset.value_or(offset));
    dir += e.name + dirExtra + "PK";
  }
  if (!layout.directory) return zip;
  const uint64_t dirOffset = layout.at + zip.size();
  zip += dir;
  if (layout.zip64End) {
    const uint64_t recordOffset = layout.at + zip.size();
    Put32(zip, 0x06064B50);
    Put64(zip, 44);
    Put16(zip, 45);
    Put16(zip, 45);
    Put32(zip, 0);
    Put32(zip, 0);
    Put64(zip, entries.size());
    Put64(zip, entries.size());
    Put64(zip, dir.size());
    Put64(zip, dirOffset);
    Put32(zip, 0x07064B50);
    Put32(zip, 0);
    Put64(zip, recordOffset);
    Put32(zip, 1);
  }
  Put32(zip, 0x06054B50);
  Put32(zip, 0);
  Put16(zip, layout.zip64End ? 0xFFFF : static_cast<uint32_t>(entries.size()));
  Put16(zip, layout.zip64End ? 0xFFFF : static_cast<uint32_t>(entries.size()));
  Put32(zip, layout.zip64End ? 0xFFFFFFFF : static_cast<uint32_t>(dir.size()));
  Put32(zip, layout.zip64End ? 0xFFFFFFFF
                             : layout.directoryOffset.value_or(static_cast<uint32_t>(dirOffset)));
  Put16(zip, static_cast<uint32_t>(layout.comment.size()));
  return zip + layout.comment;
}

}  // namespace marovel::testing
