#include "kml/TextDecode.h"

#include <cstdint>
#include <cstring>

#include "common/ReadOnlyFile.h"
#include "common/Utf8.h"
#include "platform/AnsiCodePage.h"

namespace marovel {
namespace {

constexpr char32_t Replacement = 0xFFFD;

// Length of the ASCII run at p (at most n bytes), eight bytes at a time.
inline size_t AsciiRun(const unsigned char* p, size_t n) {
  size_t i = 0;
  while (i + 8 <= n) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    if (w & 0x8080808080808080ull) break;
    i += 8;
  }
  while (i < n && p[i] < 0x80) ++i;
  return i;
}

// Looks at the non-ASCII sequence at p. Answers its length when it is
// well-formed UTF-8; otherwise 0, with bad set to the length of its maximal
// ill-formed prefix (at least 1), which decodes to one U+FFFD.
inline int Utf8Sequence(const unsigned char* p, const unsigned char* end, int& bad) {
  const unsigned c = p[0];
  int len;
  unsigned lo = 0x80, hi = 0xBF;
  if (c < 0xC2) {
    bad = 1;
    return 0;
  } else if (c < 0xE0) {
    len = 2;
  } else if (c < 0xF0) {
    len = 3;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;  // no surrogates
  } else if (c < 0xF5) {
    len = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    bad = 1;
    return 0;
  }
  for (int i = 1; i < len; ++i) {
    if (p + i >= end || p[i] < lo || p[i] > hi) {
      bad = i;
      return 0;
    }
    lo = 0x80;
    hi = 0xBF;
  }
  return len;
}

inline bool IsReplacementAt(const unsigned char* p) {
  return p[0] == 0xEF && p[1] == 0xBF && p[2] == 0xBD;
}

// True when bytes are well-formed UTF-8; with noReplacement, also when they
// hold no U+FFFD.
bool Utf8Check(std::string_view bytes, bool noReplacement) {
  auto p = reinterpret_cast<const unsigned char*>(bytes.data());
  const unsigned char* end = p + bytes.size();
  while (p < end) {
    p += AsciiRun(p, static_cast<size_t>(end - p));
    if (p == end) break;
    int bad = 0;
    int len = Utf8Sequence(p, end, bad);
    if (len == 0 || (noReplacement && len == 3 && IsReplacementAt(p))) return false;
    p += len;
  }
  return true;
}

// Decodes UTF-8 held in text, in place when it is already well-formed.
void DecodeUtf8InPlace(std::string& text) {
  if (!Utf8Check(text, false)) text = DecodeUtf8(text);
}

// Windows-1252 bytes 80 to 9F. The five bytes the code page leaves undefined
// (81, 8D, 8F, 90, 9D) map to the control characters of the same value, as
// Windows does, so every byte has a character and back.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

int DetectTextForm(std::string_view head) {
  unsigned char b[4] = {0, 0, 0, 0};
  for (size_t i = 0; i < 4 && i < head.size(); ++i) b[i] = static_cast<unsigned char>(head[i]);
  // The order matters: FF FE 00 00 is UTF-32, not UTF-16, and 00 00 FE FF must
  // be seen before the zero patterns.
  if (b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return FormUtf8Bom;
  if (b[0] == 0xFF && b[1] == 0xFE && b[2] == 0 && b[3] == 0) return FormUtf32LeBom;
  if (b[0] == 0 && b[1] == 0 && b[2] == 0xFE && b[3] == 0xFF) return FormUtf32BeBom;
  if (b[0] == 0xFF && b[1] == 0xFE) return FormUtf16LeBom;
  if (b[0] == 0xFE && b[1] == 0xFF) return FormUtf16BeBom;
  if (b[0] != 0 && b[1] == 0 && b[2] != 0 && b[3] == 0) return FormUtf16Le;
  if (b[0] == 0 && b[1] != 0 && b[2] == 0 && b[3] != 0) return FormUtf16Be;
  if (b[0] != 0 && b[1] == 0 && b[2] == 0 && b[3] == 0) return FormUtf32Le;
  if (b[0] == 0 && b[1] == 0 && b[2] == 0 && b[3] != 0) return FormUtf32Be;
  return FormUnmarked;
}

bool DetectTextEncoding(const std::string& path, int& form) {
  form = FormUnmarked;
  TReadOnlyFile file(path);
  if (!file.IsOpen()) return false;
  char head[4];
  int64_t got = file.ReadSome(0, head, sizeof head);
  if (got < 0) return false;
  form = DetectTextForm(std::string_view(head, static_cast<size_t>(got)));
  return true;
}

bool ContainsReplacementChar(std::string_view text) {
  return text.find("\xEF\xBF\xBD") != std::string_view::npos;
}

bool IsCleanUtf8(std::string_view bytes) {
  return Utf8Check(bytes, true);
}

bool IsValidUtf8(std::string_view bytes) {
  return Utf8Check(bytes, false);
}

std::string DecodeUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  DecodeUtf8Part(bytes, true, out);
  return out;
}

size_t DecodeUtf8Part(std::string_view bytes, bool last, std::string& out) {
  auto base = reinterpret_cast<const unsigned char*>(bytes.data());
  const unsigned char* p = base;
  const unsigned char* end = base + bytes.size();
  const unsigned char* run = p;  // start of the well-formed bytes not yet copied
  while (p < end) {
    p += AsciiRun(p, static_cast<size_t>(end - p));
    if (p == end) break;
    int bad = 0;
    int len = Utf8Sequence(p, end, bad);
    if (len > 0) {
      p += len;
      continue;
    }
    // A sequence the end cuts short waits for the bytes that follow.
    if (!last && p + bad == end) {
      end = p;
      break;
    }
    out.append(reinterpret_cast<const char*>(run), static_cast<size_t>(p - run));
    AppendUtf8(out, Replacement);
    p += bad;
    run = p;
  }
  out.append(reinterpret_cast<const char*>(run), static_cast<size_t>(end - run));
  return static_cast<size_t>(end - base);
}

std::string DecodeUtf16(std::string_view bytes, bool bigEndian) {
  std::string out;
  out.reserve(bytes.size() / 2 + 16);
  DecodeUtf16Part(bytes, bigEndian, true, out);
  return out;
}

size_t DecodeUtf16Part(std::string_view bytes, bool bigEndian, bool last, std::string& out) {
  auto p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t units = bytes.size() / 2;
  const int hiByte = bigEndian ? 0 : 1;
  auto unit = [&](size_t i) -> char32_t {
    return static_cast<char32_t>(p[2 * i + hiByte] << 8 | p[2 * i + 1 - hiByte]);
  };
  for (size_t i = 0; i < units; ++i) {
    char32_t u = unit(i);
    if (u < 0x80) {
      out.push_back(static_cast<char>(u));
    } else if (u < 0xD800 || u > 0xDFFF) {
      AppendUtf8(out, u);
    } else if (u < 0xDC00 && i + 1 < units) {
      char32_t low = unit(i + 1);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        ++i;
      } else {
        AppendUtf8(out, Replacement);  // high surrogate without its low half
      }
    } else if (u < 0xDC00 && !last) {
      return 2 * i;  // a high surrogate whose low half may follow
    } else {
      AppendUtf8(out, Replacement);  // lone low surrogate, or a high one at the end
    }
  }
  if (!last) return 2 * units;  // half a code unit waits for its other half
  if (bytes.size() % 2 != 0) AppendUtf8(out, Replacement);  // half a code unit
  return bytes.size();
}

std::string DecodeUtf32Le(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() / 4 + 16);
  DecodeUtf32LePart(bytes, true, out);
  return out;
}

size_t DecodeUtf32LePart(std::string_view bytes, bool last, std::string& out) {
  auto p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t count = bytes.size() / 4;  // a last group of 1 to 3 bytes is ignored
  for (size_t i = 0; i < count; ++i, p += 4) {
    char32_t cp = static_cast<char32_t>(p[0]) | static_cast<char32_t>(p[1]) << 8 |
                  static_cast<char32_t>(p[2]) << 16 | static_cast<char32_t>(p[3]) << 24;
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
      continue;
    }
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = Replacement;
    AppendUtf8(out, cp);
  }
  return last ? bytes.size() : 4 * count;
}

std::string DecodeWindows1252(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8 + 16);
  auto p = reinterpret_cast<const unsigned char*>(bytes.data());
  const unsigned char* end = p + bytes.size();
  while (p < end) {
    size_t ascii = AsciiRun(p, static_cast<size_t>(end - p));
    out.append(reinterpret_cast<const char*>(p), ascii);
    p += ascii;
    if (p == end) break;
    const unsigned c = *p++;
    AppendUtf8(out, c < 0xA0 ? static_cast<char32_t>(Cp1252High[c - 0x80]) : c);
  }
  return out;
}

std::string DecodeSystemCodePage(std::string_view bytes) {
  const unsigned codePage = SystemAnsiCodePage();
  std::string text;
  if (codePage != kWindows1252 && DecodeCodePage(codePage, bytes, text)) return text;
  return DecodeWindows1252(bytes);
}

bool SystemCodePageIsSingleByte() {
  const unsigned codePage = SystemAnsiCodePage();
  return codePage == kWindows1252 || IsSingleByteCodePage(codePage);
}

std::vector<std::string> SplitTextLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    size_t j = text.find_first_of("\r\n", i);
    if (j == std::string_view::npos) j = n;
    lines.emplace_back(text.substr(i, j - i));
    i = j;
    if (i < n && text[i++] == '\r' && i < n && text[i] == '\n') ++i;
  }
  return lines;
}

void NormalizeLineBreaks(std::string& text) {
  size_t r = text.find('\r');
  if (r != std::string::npos) {
    size_t w = r;
    const size_t n = text.size();
    while (r < n) {
      char c = text[r++];
      if (c == '\r') {
        c = '\n';
        if (r < n && text[r] == '\n') ++r;
      }
      text[w++] = c;
    }
    text.resize(w);
  }
  if (!text.empty() && text.back() == '\n') text.pop_back();
}

bool ReadUtf32LeFile(const std::string& path, bool skipMark, std::string& text) {
  text.clear();
  TReadOnlyFile file(path);
  if (!file.IsOpen()) return false;
  std::string bytes;
  if (!file.ReadAll(skipMark ? 4 : 0, bytes)) return false;
  text = DecodeUtf32Le(bytes);
  return true;
}

namespace {

// The decoded text of the file with its own line breaks.
TLoadTextResult LoadDecodedText(const TReadOnlyFile& file, std::string& text,
                                IWorkFeedback& feedback, uint64_t maxBytes) {
  feedback.ProcessEvents();
  text.clear();
  if (!file.IsOpen()) return TLoadTextResult::CannotOpen;
  char head[4];
  const int64_t got = file.ReadSome(0, head, sizeof head);
  if (got < 0) return TLoadTextResult::CannotOpen;
  const int form = DetectTextForm(std::string_view(head, static_cast<size_t>(got)));
  TBusyScope busy(feedback, TBusyCursorOnly{});
  if (form == FormUtf32BeBom || form == FormUtf32Be) return TLoadTextResult::Unsupported;
  if (file.Size() > maxBytes) return TLoadTextResult::TooLarge;
  const uint64_t markSize = form == FormUtf8Bom                                  ? 3
                            : (form == FormUtf16LeBom || form == FormUtf16BeBom) ? 2
                            : form == FormUtf32LeBom                             ? 4
                                                                                 : 0;
  std::string bytes;
  // Whatever the file has grown by since it was measured counts too.
  const bool read = file.ReadAll(markSize, bytes, maxBytes);
  if (read && bytes.size() + markSize > maxBytes) return TLoadTextResult::TooLarge;
  switch (form) {
    case FormUtf32LeBom:
    case FormUtf32Le:
      // A file that cannot be read again leaves the text empty.
      if (read) text = DecodeUtf32Le(bytes);
      return TLoadTextResult::Ok;
    default:
      break;
  }
  if (!read) return TLoadTextResult::CannotOpen;
  switch (form) {
    case FormUtf8Bom:
      DecodeUtf8InPlace(bytes);
      text = std::move(bytes);
      break;
    case FormUtf16LeBom:
    case FormUtf16Le:
      text = DecodeUtf16(bytes, false);
      break;
    case FormUtf16BeBom:
    case FormUtf16Be:
      text = DecodeUtf16(bytes, true);
      break;
    default:
      // Windows-1252 maps every byte to a character and back, so re-encoding
      // the 8-bit text gives these very bytes: the UTF-8 test can be made on
      // them directly. Turning line breaks into CR LF does not change it.
      if (IsCleanUtf8(bytes))
        text = std::move(bytes);
      else
        text = DecodeSystemCodePage(bytes);
      break;
  }
  return TLoadTextResult::Ok;
}

}  // namespace

TLoadTextResult LoadTextFile(const std::string& path, std::vector<std::string>& lines,
                             IWorkFeedback& feedback) {
  lines.clear();
  std::string text;
  TLoadTextResult result = LoadDecodedText(TReadOnlyFile(path), text, feedback, MaxDocumentBytes);
  if (result == TLoadTextResult::Ok) lines = SplitTextLines(text);
  return result;
}

TLoadTextResult LoadTextFile(const std::string& path, std::string& text, IWorkFeedback& feedback) {
  return LoadTextFile(TReadOnlyFile(path), text, feedback, MaxDocumentBytes);
}

TLoadTextResult LoadTextFile(const TReadOnlyFile& file, std::string& text, IWorkFeedback& feedback,
                             uint64_t maxBytes) {
  TLoadTextResult result = LoadDecodedText(file, text, feedback, maxBytes);
  if (result == TLoadTextResult::Ok)
    NormalizeLineBreaks(text);
  else
    text.clear();
  return result;
}

}  // namespace marovel
