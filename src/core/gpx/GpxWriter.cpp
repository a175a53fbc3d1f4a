#include "gpx/GpxWriter.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/ProgramInfo.h"
#include "gpx/GpxCoordinates.h"

namespace marovel {
namespace {

// ---------------------------------------------------------------------------
// Bytes out.

// The size of the buffers the document is put together in.
constexpr size_t kBufferSize = 256 * 1024;

// Where the document's bytes go, one buffer at a time.
class IByteSink {
 public:
  virtual ~IByteSink() = default;
  // Takes all `size` bytes; false when they could not all be written.
  virtual bool Write(const char* data, size_t size) = 0;
  // Takes the first `size` bytes of a full buffer of kBufferSize bytes, and
  // may hand back another buffer of that size in its place.
  virtual bool Take(std::unique_ptr<char[]>& buffer, size_t size) {
    return Write(buffer.get(), size);
  }
};

class TStreamSink final : public IByteSink {
 public:
  explicit TStreamSink(std::ostream& out) : Out_(out) {}
  bool Write(const char* data, size_t size) override {
    Out_.write(data, static_cast<std::streamsize>(size));
    return static_cast<bool>(Out_);
  }

 private:
  std::ostream& Out_;
};

class TFileSink final : public IByteSink {
 public:
  explicit TFileSink(int fd) : Fd_(fd) {}
  bool Write(const char* data, size_t size) override {
    while (size > 0) {
      const ssize_t n = ::write(Fd_, data, size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      data += n;
      size -= static_cast<size_t>(n);
    }
    return true;
  }

 private:
  int Fd_;
};

// The file sink for big documents: the bytes are handed to a thread of its
// own that writes them, so that the kernel's copying of one piece and the
// formatting of the next overlap. Write() copies into one of a few buffers
// (or, through Take, swaps a full buffer for a free one) and waits only when
// all of them are still being written. Finish() waits
// for the last piece and answers whether every write succeeded.
class TBackgroundFileSink final : public IByteSink {
 public:
  explicit TBackgroundFileSink(int fd) : File_(fd), Fd_(fd) {
    for (auto& buffer : Buffers_) {
      buffer.Data.reset(new char[kBufferSize]);
      Free_.push_back(&buffer);
    }
    Thread_ = std::thread([this] { Run(); });
  }
  ~TBackgroundFileSink() override { Finish(); }
  TBackgroundFileSink(const TBackgroundFileSink&) = delete;
  TBackgroundFileSink& operator=(const TBackgroundFileSink&) = delete;

  bool Write(const char* data, size_t size) override {
    while (size > 0) {
      TBuffer* buffer = NextFree();
      if (!buffer) return false;
      buffer->Size = std::min(size, kBufferSize);
      std::memcpy(buffer->Data.get(), data, buffer->Size);
      data += buffer->Size;
      size -= buffer->Size;
      Queue(buffer);
    }
    return true;
  }

  bool Take(std::unique_ptr<char[]>& data, size_t size) override {
    TBuffer* buffer = NextFree();
    if (!buffer) return false;
    buffer->Data.swap(data);
    buffer->Size = size;
    Queue(buffer);
    return true;
  }

  bool Finish() {
    if (Thread_.joinable()) {
      {
        std::lock_guard<std::mutex> lock(Mutex_);
        Done_ = true;
      }
      Changed_.notify_all();
      Thread_.join();
    }
    return !Failed_;
  }

 private:
  struct TBuffer {
    std::unique_ptr<char[]> Data;
    size_t Size = 0;
  };

  // A buffer that is not being written, or null after a failed write.
  TBuffer* NextFree() {
    std::unique_lock<std::mutex> lock(Mutex_);
    Changed_.wait(lock, [this] { return !Free_.empty() || Failed_; });
    if (Failed_) return nullptr;
    TBuffer* buffer = Free_.back();
    Free_.pop_back();
    return buffer;
  }

  void Queue(TBuffer* buffer) {
    std::lock_guard<std::mutex> lock(Mutex_);
    Queued_.push_back(buffer);
    Changed_.notify_all();
  }

  void Run() {
    std::unique_lock<std::mutex> lock(Mutex_);
    for (;;) {
      Changed_.wait(lock, [this] { return !Queued_.empty() || Done_; });
      if (Queued_.empty()) return;
      TBuffer* buffer = Queued_.front();
      Queued_.pop_front();
      lock.unlock();
      const bool ok = !Failed_ && File_.Write(buffer->Data.get(), buffer->Size);
      if (ok) StartWriteBack(buffer->Size);
      lock.lock();
      if (!ok) Failed_ = true;
      Free_.push_back(buffer);
      Changed_.notify_all();
    }
  }

  // Asks the kernel to start putting what has been written on the disk, a
  // few megabytes at a time, so that the final fsync has little left to wait
  // for. Only a hint: fsync checks everything.
  void StartWriteBack(size_t written) {
    Written_ += written;
    if (Written_ - Started_ < kWriteBackStep) return;
    ::sync_file_range(Fd_, static_cast<off_t>(Started_), static_cast<off_t>(Written_ - Started_),
                      SYNC_FILE_RANGE_WRITE);
    Started_ = Written_;
  }
  static constexpr uint64_t kWriteBackStep = 8 << 20;

  TFileSink File_;
  int Fd_;
  uint64_t Written_ = 0;
  uint64_t Started_ = 0;
  std::array<TBuffer, 3> Buffers_;
  std::vector<TBuffer*> Free_;
  std::deque<TBuffer*> Queued_;
  std::mutex Mutex_;
  std::condition_variable Changed_;
  std::atomic<bool> Failed_{false};
  bool Done_ = false;
  std::thread Thread_;
};

// ---------------------------------------------------------------------------
// Escaping.
//
// Text escapes & < > and writes CR as &#13;, so that a reader's line-end
// handling does not turn it into LF. Attribute values also escape the quote
// and write tab, LF and CR as character references, which survive the
// normalisation that turns them into blanks.
//
// The stored texts come from files we do not control and may hold what an
// XML 1.0 document cannot carry: C0 control characters other than tab, LF
// and CR, the non-characters U+FFFE and U+FFFF, and bytes that are not UTF-8
// (stray continuation bytes, cut-off sequences, overlong forms, surrogates,
// values above U+10FFFF). Writing them would make the whole file unreadable,
// and dropping them would hide that something was there, so each is written
// as U+FFFD, the replacement character. A broken multi-byte sequence is
// replaced by one U+FFFD for its longest valid-looking beginning, then
// scanning goes on with the next byte (the usual practice of UTF-8 decoders),
// so a valid character right after a cut-off one is kept.

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// What each byte needs: Special false for a byte copied as it is; else its
// escape, which is empty for the bytes from 0x80 on (checked as UTF-8).
struct TEscapeTable {
  std::array<bool, 256> Special{};
  std::array<std::string_view, 256> Escape{};
};

constexpr TEscapeTable MakeEscapeTable(bool attribute) {
  TEscapeTable t;
  for (int c = 0; c < 0x20; ++c) {
    t.Special[c] = true;
    t.Escape[c] = kReplacement;
  }
  for (int c = 0x80; c < 0x100; ++c) t.Special[c] = true;
  t.Special['\t'] = attribute;
  t.Escape['\t'] = "&#9;";
  t.Special['\n'] = attribute;
  t.Escape['\n'] = "&#10;";
  t.Escape['\r'] = "&#13;";
  t.Special['&'] = true;
  t.Escape['&'] = "&amp;";
  t.Special['<'] = true;
  t.Escape['<'] = "&lt;";
  t.Special['>'] = true;
  t.Escape['>'] = "&gt;";
  t.Special['"'] = attribute;
  t.Escape['"'] = "&quot;";
  return t;
}

constexpr TEscapeTable kTextEscapes = MakeEscapeTable(false);
constexpr TEscapeTable kAttributeEscapes = MakeEscapeTable(true);

// The UTF-8 sequence starting at p (whose first byte is 0x80 or above): its
// length when it is a well-formed character that XML allows, else with Valid
// false the number of bytes to replace by one U+FFFD.
struct TUtf8Step {
  size_t Length;
  bool Valid;
};

TUtf8Step Utf8Step(const unsigned char* p, const unsigned char* end) {
  const unsigned char lead = p[0];
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    return {1, false};
  }
  for (size_t i = 1; i < length; ++i) {
    if (p + i == end || p[i] < low || p[i] > high) return {i, false};
    low = 0x80;
    high = 0xBF;
  }
  // U+FFFE and U+FFFF.
  if (lead == 0xEF && p[1] == 0xBF && p[2] >= 0xBE) return {3, false};
  return {length, true};
}

// ---------------------------------------------------------------------------
// XML out.

// Bytes into a fixed buffer that goes to the sink whenever it is full. After
// the first failed write nothing more is written.
class TXmlOut {
 public:
  explicit TXmlOut(IByteSink& sink) : Sink_(sink), Buffer_(new char[kBufferSize]) {}
  TXmlOut(const TXmlOut&) = delete;
  TXmlOut& operator=(const TXmlOut&) = delete;

  void Raw(std::string_view s) { Put(s.data(), s.size()); }
  void Text(std::string_view s) { Escaped(s, kTextEscapes); }
  void AttributeValue(std::string_view s) { Escaped(s, kAttributeEscapes); }
  void Indent(size_t level) {
    static constexpr std::string_view kBlanks = "                ";
    for (size_t blanks = 2 * level; blanks > 0;) {
      const size_t n = blanks < kBlanks.size() ? blanks : kBlanks.size();
      Put(kBlanks.data(), n);
      blanks -= n;
    }
  }

  // Room for n bytes (n at most half the buffer) written straight into the
  // buffer; Commit says where they end.
  char* Reserve(size_t n) {
    if (n > kBufferSize - Used_) Flush();
    return Buffer_.get() + Used_;
  }
  void Commit(const char* end) { Used_ = static_cast<size_t>(end - Buffer_.get()); }

  bool Failed() const { return Failed_; }
  // Writes what is left in the buffer; false when any write failed.
  bool Finish() {
    Flush();
    return !Failed_;
  }

 private:
  void Put(const char* data, size_t size) {
    if (size > kBufferSize - Used_) {
      Flush();
      if (size >= kBufferSize) {
        Deliver(data, size);
        return;
      }
    }
    std::memcpy(Buffer_.get() + Used_, data, size);
    Used_ += size;
  }
  void Flush() {
    if (Used_ > 0 && !Failed_ && !Sink_.Take(Buffer_, Used_)) Failed_ = true;
    Used_ = 0;
  }
  void Deliver(const char* data, size_t size) {
    if (size > 0 && !Failed_ && !Sink_.Write(data, size)) Failed_ = true;
  }

  // Copies runs of plain bytes whole and stops only at the bytes the table
  // marks.
  void Escaped(std::string_view s, const TEscapeTable& table) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* const end = p + s.size();
    const auto* run = p;
    while (p != end) {
      if (!table.Special[*p]) {
        ++p;
        continue;
      }
      std::string_view escape = table.Escape[*p];
      size_t length = 1;
      if (*p >= 0x80) {
        const TUtf8Step step = Utf8Step(p, end);
        if (step.Valid) {
          p += step.Length;
          continue;
        }
        escape = kReplacement;
        length = step.Length;
      }
      Put(reinterpret_cast<const char*>(run), static_cast<size_t>(p - run));
      Raw(escape);
      p += length;
      run = p;
    }
    Put(reinterpret_cast<const char*>(run), static_cast<size_t>(end - run));
  }

  IByteSink& Sink_;
  std::unique_ptr<char[]> Buffer_;
  size_t Used_ = 0;
  bool Failed_ = false;
};

// Elements, each on its own line, indented two blanks per level below the
// root. A start tag stays open until the element's first child or its end,
// so that an element without content becomes one empty-element tag.
class TXmlWriter {
 public:
  explicit TXmlWriter(TXmlOut& out) : Out_(out) {}

  // Starts element `name`; Attribute may follow until the first child.
  void Open(const char* name) {
    BeginLine();
    Out_.Raw("<");
    Out_.Raw(name);
    Open_.push_back(name);
    StartTagOpen_ = true;
  }
  void Attribute(const char* name, std::string_view value) {
    Out_.Raw(" ");
    Out_.Raw(name);
    Out_.Raw("=\"");
    Out_.AttributeValue(value);
    Out_.Raw("\"");
  }
  void Close() {
    const char* name = Open_.back();
    Open_.pop_back();
    if (StartTagOpen_) {
      Out_.Raw("/>\n");
      StartTagOpen_ = false;
      return;
    }
    Out_.Indent(Open_.size());
    Out_.Raw("</");
    Out_.Raw(name);
    Out_.Raw(">\n");
  }

  // <name>text</name> on one line, or <name/> when the text is empty.
  void Element(const char* name, std::string_view text) {
    BeginLine();
    Out_.Raw("<");
    Out_.Raw(name);
    if (text.empty()) {
      Out_.Raw("/>\n");
      return;
    }
    Out_.Raw(">");
    Out_.Text(text);
    Out_.Raw("</");
    Out_.Raw(name);
    Out_.Raw(">\n");
  }
  // The element only when the text is not empty (blanks are not empty).
  void ElementIfNotEmpty(const char* name, std::string_view text) {
    if (!text.empty()) Element(name, text);
  }

  bool Failed() const { return Out_.Failed(); }

  // Ends an open start tag, for children written past the writer.
  void EndStartTag() {
    if (StartTagOpen_) {
      Out_.Raw(">\n");
      StartTagOpen_ = false;
    }
  }
  size_t Depth() const { return Open_.size(); }

 private:
  // Ends the parent's start tag if still open, then indents the new line.
  void BeginLine() {
    if (StartTagOpen_) {
      Out_.Raw(">\n");
      StartTagOpen_ = false;
    }
    Out_.Indent(Open_.size());
  }

  TXmlOut& Out_;
  std::vector<const char*> Open_;
  bool StartTagOpen_ = false;
};

// ---------------------------------------------------------------------------
// The document.

// The time as the schema's xs:dateTime takes it.
std::string GpxTime(const TDateTimeZ& time) {
  return FormatGpxDateTime(time);
}

// The texts of a point as written. The writer never writes what the schema
// refuses, whatever reaches it: a point whose latitude or longitude is not a
// coordinate GPX takes is left out, and so is an elevation that is not a
// decimal number; a longitude of 180 is written as -180, the same meridian.
struct TPointTexts {
  std::string_view Lat, Lon, Ele;
  bool Lon180 = false;  // Lon is 180: written as "-" and its digits
  // None of the texts has blanks, tabs or line breaks around it (which the
  // schema takes), so none needs escaping.
  bool Plain = false;
};

bool IsXmlSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool Bare(std::string_view text) {
  return text.empty() || (!IsXmlSpace(text.front()) && !IsXmlSpace(text.back()));
}

// False when the point is to be left out.
bool GpxPointTexts(std::string_view lat, std::string_view lon, std::string_view ele,
                   TPointTexts& t) {
  if (!IsGpxLatitude(lat) || !IsGpxLongitude(lon, t.Lon180)) return false;
  t.Lat = lat;
  t.Lon = lon;
  if (t.Lon180) {
    while (IsXmlSpace(t.Lon.front())) t.Lon.remove_prefix(1);
    while (IsXmlSpace(t.Lon.back())) t.Lon.remove_suffix(1);
    if (t.Lon.front() == '+') t.Lon.remove_prefix(1);
  }
  t.Ele = IsGpxDecimal(ele) ? ele : std::string_view();
  t.Plain = Bare(t.Lat) && Bare(t.Lon) && Bare(t.Ele);
  return true;
}

std::string LonText(const TPointTexts& t) {
  std::string text;
  text.reserve(t.Lon.size() + 1);
  if (t.Lon180) text += '-';
  text += t.Lon;
  return text;
}

// A waypoint or route point.
void WritePoint(TXmlWriter& w, const char* tag, const TWpt& pt) {
  TPointTexts t;
  if (!GpxPointTexts(pt.Lat, pt.Lon, pt.Ele, t)) return;
  w.Open(tag);
  w.Attribute("lat", t.Lat);
  w.Attribute("lon", LonText(t));
  w.ElementIfNotEmpty("ele", t.Ele);
  w.ElementIfNotEmpty("time", GpxTime(pt.Time));
  w.Element("name", pt.Name.empty() ? std::string_view("No name") : std::string_view(pt.Name));
  w.ElementIfNotEmpty("cmt", pt.Cmt);
  w.ElementIfNotEmpty("desc", pt.Desc);
  w.Element("sym", pt.Sym);
  w.Close();
}

void WriteTrackPoint(TXmlWriter& w, const TPointTexts& t, const TDateTimeZ& time) {
  w.Open("trkpt");
  w.Attribute("lat", t.Lat);
  w.Attribute("lon", LonText(t));
  w.ElementIfNotEmpty("ele", t.Ele);
  if (time.Exists) w.Element("time", GpxTime(time));
  w.Close();
}

char* Append(char* out, std::string_view s) {
  std::memcpy(out, s.data(), s.size());
  return out + s.size();
}

char* AppendBlanks(char* out, size_t n) {
  std::memset(out, ' ', n);
  return out + n;
}

// Track points' times as GpxTime writes them, straight into the buffer: a
// track's million times are written without FormatIso8601's formatting when
// their date lies in the years 1 to 9999 and their offset within +-14:00,
// and through GpxTime otherwise. Points follow each other within a day, so
// the calendar date is worked out once a day; the day and the time of day
// are those of DecodeDateTime.
class TTrackTimes {
 public:
  // At most 25 bytes.
  char* Append(char* out, const TDateTimeZ& time) {
    static const double kFirstDay = EncodeDate(1, 1, 1);
    static const double kLastDay = EncodeDate(9999, 12, 31);
    constexpr int kMaxZone = 14 * 60;
    constexpr int64_t kMsPerDay = 86400000;
    const int zone = time.TimeZone;
    const double value = time.DateTime;
    if (!(value >= kFirstDay && value < kLastDay) || zone < -kMaxZone || zone > kMaxZone)
      return AppendText(out, GpxTime(time));
    const double whole = std::trunc(value);
    int64_t day = static_cast<int64_t>(whole);
    int64_t ms = std::llround(std::fabs(value - whole) * kMsPerDay);
    if (ms >= kMsPerDay) {
      ms -= kMsPerDay;
      ++day;
    }
    if (day != Day_) {
      const TDateTimeParts p = DecodeDateTime(static_cast<double>(day));
      char* d = Digits(Date_, p.Year, 4);
      *d++ = '-';
      d = Digits(d, p.Month, 2);
      *d++ = '-';
      d = Digits(d, p.Day, 2);
      *d = 'T';
      Day_ = day;
    }
    std::memcpy(out, Date_, sizeof Date_);
    out += sizeof Date_;
    const int seconds = static_cast<int>(ms / 1000);
    out = Digits(out, seconds / 3600, 2);
    *out++ = ':';
    out = Digits(out, seconds / 60 % 60, 2);
    *out++ = ':';
    out = Digits(out, seconds % 60, 2);
    if (zone == 0) {
      *out++ = 'Z';
      return out;
    }
    *out++ = zone > 0 ? '+' : '-';
    const int minutes = zone > 0 ? zone : -zone;
    out = Digits(out, minutes / 60, 2);
    *out++ = ':';
    return Digits(out, minutes % 60, 2);
  }

 private:
  static char* AppendText(char* out, std::string_view s) {
    std::memcpy(out, s.data(), s.size());
    return out + s.size();
  }
  // The value with `digits` decimal digits, zeros in front.
  static char* Digits(char* out, int value, int digits) {
    for (int i = digits - 1; i >= 0; --i) {
      out[i] = static_cast<char>('0' + value % 10);
      value /= 10;
    }
    return out + digits;
  }

  int64_t Day_ = INT64_MIN;  // the day whose date Date_ holds
  char Date_[11] = {};       // "yyyy-mm-ddT"
};

// Track points are most of a big file, and the texts of a point that passed
// GpxPointTexts are decimal numbers, which need no escaping unless blanks
// stand around them: such a point is put together straight in the buffer.
// False, with nothing written, for the others and for texts too long for
// that.
bool WriteTrackPointPlain(TXmlOut& out, size_t level, const TPointTexts& t, const TDateTimeZ& time,
                          TTrackTimes& times) {
  if (!t.Plain) return false;
  // Room for the texts, the time and the markup around them.
  const size_t indent = 2 * level;
  const size_t size = t.Lat.size() + t.Lon.size() + t.Ele.size() + 3 * indent + 160;
  if (size > kBufferSize / 2) return false;

  char* p = out.Reserve(size);
  p = AppendBlanks(p, indent);
  p = Append(p, "<trkpt lat=\"");
  p = Append(p, t.Lat);
  p = Append(p, "\" lon=\"");
  if (t.Lon180) *p++ = '-';
  p = Append(p, t.Lon);
  if (t.Ele.empty() && !time.Exists) {
    p = Append(p, "\"/>\n");
    out.Commit(p);
    return true;
  }
  p = Append(p, "\">\n");
  if (!t.Ele.empty()) {
    p = AppendBlanks(p, indent + 2);
    p = Append(p, "<ele>");
    p = Append(p, t.Ele);
    p = Append(p, "</ele>\n");
  }
  if (time.Exists) {
    p = AppendBlanks(p, indent + 2);
    p = Append(p, "<time>");
    p = times.Append(p, time);
    p = Append(p, "</time>\n");
  }
  p = AppendBlanks(p, indent);
  p = Append(p, "</trkpt>\n");
  out.Commit(p);
  return true;
}

bool WriteDocument(const TGpxLists& lists, const TDateTimeZ& now, IByteSink& sink) {
  TXmlOut out(sink);
  TXmlWriter w(out);
  out.Raw("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n");

  w.Open("gpx");
  w.Attribute("xmlns", "http://www.topografix.com/GPX/1/1");
  w.Attribute("creator", std::string(kProgramName) + " " + kProgramVersion);
  w.Attribute("version", "1.1");
  w.Attribute("xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance");
  w.Attribute("xsi:schemaLocation",
              "http://www.topografix.com/GPX/1/1 http://www.topografix.com/GPX/1/1/gpx.xsd");

  w.Open("metadata");
  w.Open("link");
  w.Attribute("href", kProgramHomeUrl);
  w.Element("text", kProgramMakerText);
  w.Close();
  w.ElementIfNotEmpty("time", GpxTime(now));
  w.Close();

  // Once a write has failed the rest is not worth formatting.
  for (const auto& wpt : lists.Waypoints.Items()) {
    if (w.Failed()) return false;
    WritePoint(w, "wpt", *wpt);
  }
  for (const auto& rte : lists.Routes.Items()) {
    if (w.Failed()) return false;
    w.Open("rte");
    w.Element("name", rte->Name);
    for (const auto& pt : rte->Points) WritePoint(w, "rtept", *pt);
    w.Close();
  }
  for (const auto& trk : lists.Tracks.Items()) {
    w.Open("trk");
    w.Element("name", trk->Name);
    for (const auto& seg : trk->Segments) {
      if (w.Failed()) return false;
      w.Open("trkseg");
      const size_t level = w.Depth();
      TTrackTimes times;
      for (size_t i = 0; i < seg->size(); ++i) {
        const char* lat = seg->Fields(i);
        const std::string_view latText(lat);
        const char* lon = lat + latText.size() + 1;
        const std::string_view lonText(lon);
        TPointTexts t;
        if (!GpxPointTexts(latText, lonText, lon + lonText.size() + 1, t)) continue;
        const TDateTimeZ time = seg->Time(i);
        w.EndStartTag();
        if (!WriteTrackPointPlain(out, level, t, time, times)) WriteTrackPoint(w, t, time);
      }
      w.Close();
    }
    w.Close();
  }

  w.Close();
  return out.Finish();
}

// ---------------------------------------------------------------------------
// Safe save.

// Whether a save may write into an unnamed file first.
std::atomic<bool> gUnnamedSaveFiles{true};

// The new file beside the target. Where the file system can, it has no name
// while it is written (O_TMPFILE), so that a save killed half-way leaves
// nothing behind; it gets a name only when it is complete. Elsewhere it is a
// hidden file with a name of its own from the start. A named file is removed
// again unless it was renamed over the target (or linked in its place).
class TTempFile {
 public:
  TTempFile() = default;
  TTempFile(const TTempFile&) = delete;
  TTempFile& operator=(const TTempFile&) = delete;
  ~TTempFile() {
    if (Fd_ >= 0) ::close(Fd_);
    if (!Path_.empty()) ::unlink(Path_.c_str());
  }

  // An unnamed file in folder, with the mode given (less the umask). False
  // where the file system or the kernel refuses such files, and without
  // /proc, through which the file gets its name later.
  bool CreateUnnamed(const std::string& folder, mode_t mode) {
    if (::access("/proc/self/fd", F_OK) != 0) return false;
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd < 0) return false;
    Fd_ = fd;
    return true;
  }

  // Creates folder + "." + baseName + "." + six random characters, with the
  // mode given (less the umask, which open applies).
  bool Create(const std::string& folder, const std::string& baseName, mode_t mode) {
    return WithFreeName(folder, baseName, [&](const std::string& path) {
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
      if (fd < 0) return false;
      Fd_ = fd;
      Path_ = path;
      return true;
    });
  }

  int Fd() const { return Fd_; }
  bool Named() const { return !Path_.empty(); }

  // Gives the complete unnamed file its name: the target's own when no file
  // bears it (then it is in place), else a hidden name beside it, for the
  // rename that replaces the target.
  bool Link(const std::string& folder, const std::string& baseName, const std::string& target) {
    if (LinkAs(target)) {
      Path_ = target;
      InPlace_ = true;
      return true;
    }
    if (errno != EEXIST) return false;
    return WithFreeName(folder, baseName, [&](const std::string& path) {
      if (!LinkAs(path)) return false;
      Path_ = path;
      return true;
    });
  }

  bool Close() {
    const int fd = Fd_;
    Fd_ = -1;
    return ::close(fd) == 0;
  }

  bool RenameTo(const std::string& target) {
    if (!InPlace_ && ::rename(Path_.c_str(), target.c_str()) != 0) return false;
    Path_.clear();
    return true;
  }

 private:
  // Tries make(path) for hidden names beside the target until one is free:
  // make answers false with errno EEXIST for a name in use.
  template <typename Make>
  static bool WithFreeName(const std::string& folder, const std::string& baseName, Make make) {
    static constexpr char kChars[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device device;
    std::mt19937 random(device());
    std::uniform_int_distribution<size_t> pick(0, sizeof kChars - 2);
    // Keep the temporary name within the file-name limit of 255 bytes.
    const std::string prefix = folder + "." + baseName.substr(0, 200) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string path = prefix;
      for (int i = 0; i < 6; ++i) path += kChars[pick(random)];
      if (make(path)) return true;
      if (errno != EEXIST) return false;
    }
    return false;
  }

  // Links the unnamed file under path; false with errno EEXIST when path
  // exists. Should its entry in /proc be gone, the file is linked by its
  // descriptor, which the kernel allows only to privileged processes.
  bool LinkAs(const std::string& path) const {
    const std::string self = "/proc/self/fd/" + std::to_string(Fd_);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0)
      return true;
    if (errno != ENOENT) return false;
    return ::linkat(Fd_, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0;
  }

  int Fd_ = -1;
  std::string Path_;
  bool InPlace_ = false;  // Path_ is the target
};

// The file that is to be replaced: fileName, or for a link to an existing
// file the file it leads to, so that the link stays.
std::string ReplacedFile(const std::string& fileName) {
  struct stat st;
  if (::lstat(fileName.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return fileName;
  char* resolved = ::realpath(fileName.c_str(), nullptr);
  if (resolved == nullptr) return fileName;
  std::string target(resolved);
  ::free(resolved);
  return target;
}

bool SaveFile(const std::string& fileName, const TGpxLists& lists, const TDateTimeZ& now) {
  const std::string target = ReplacedFile(fileName);
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  const std::string baseName = target.substr(folder.size());
  if (baseName.empty()) return false;

  // A new file gets the usual 0666 less the umask; a replaced file keeps its
  // permission bits.
  mode_t mode = 0666;
  bool keepMode = false;
  struct stat st;
  if (::stat(target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return false;
    mode = st.st_mode & 0777;
    keepMode = true;
  }

  TTempFile temp;
  if (!(gUnnamedSaveFiles && temp.CreateUnnamed(folder, mode)) &&
      !temp.Create(folder, baseName, mode))
    return false;
  if (keepMode && ::fchmod(temp.Fd(), mode) != 0) return false;
  TBackgroundFileSink sink(temp.Fd());
  const bool written = WriteDocument(lists, now, sink);
  if (!sink.Finish() || !written) return false;
  if (::fsync(temp.Fd()) != 0) return false;
  if (!temp.Named() && !temp.Link(folder, baseName, target)) return false;
  if (!temp.Close()) return false;
  if (!temp.RenameTo(target)) return false;

  // Make the new name itself durable. The file is in place whatever this
  // answers, so a failure here is not one of the save.
  const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

}  // namespace

void AllowUnnamedSaveFiles(bool allowed) {
  gUnnamedSaveFiles = allowed;
}

bool WriteGpxDocument(const TGpxLists& lists, const TDateTimeZ& now, std::ostream& out) {
  if (!out) return false;
  TStreamSink sink(out);
  const bool written = WriteDocument(lists, now, sink);
  out.flush();
  return written && static_cast<bool>(out);
}

bool WriteGpxFile(const std::string& fileName, const TGpxLists& lists, const TDateTimeZ& now,
                  IWorkFeedback& feedback) {
  TBusyScope busy(feedback, TWorkKind::Build, lists.NodeCount());
  try {
    return SaveFile(fileName, lists, now);
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::exception&) {  // std::random_device may throw
    return false;
  }
}

TDateTimeZ GpxWriteTime(const TTimeContext& context) {
  TDateTimeZ time;
  time.DateTime = context.Now;
  time.TimeZone = context.UtcOffset;
  time.Exists = true;
  return time;
}

}  // namespace marovel
