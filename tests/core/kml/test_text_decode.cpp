#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/kml/ScratchDir.h"
#include "kml/TextDecode.h"

namespace marovel {
namespace {

using testing::ScratchDir;
using Lines = std::vector<std::string>;

std::string Join(const Lines& lines) {
  std::string s;
  for (size_t i = 0; i < lines.size(); ++i) s += (i ? "\n" : "") + lines[i];
  return s;
}

TEST(DetectTextEncoding, ChoosesFormFromFirstFourBytes) {
  struct Row {
    std::string bytes;
    int form;
  };
  using namespace std::string_literals;
  const Row rows[] = {
      {""s, 5},                     // empty: nothing matches
      {"<"s, 8},                    // missing bytes count as 0
      {"<?xml"s, 5},                // ASCII
      {"\xC3\xA9t\xC3\xA9"s, 5},    // UTF-8 without mark
      {"\xEF\xBB\xBF<"s, 0},        // UTF-8 mark, b3 not examined
      {"\xEF\xBB\xBF"s, 0},         //
      {"\xFF\xFE\0\0<\0\0\0"s, 3},  // UTF-32 LE mark, not UTF-16
      {"\xFF\xFE"s, 3},             // too short: b2 b3 count as 00 00
      {"\xFF\xFE<\0"s, 1},          // UTF-16 LE mark
      {"\xFF\xFE\0\xD8"s, 1},       //
      {"\xFE\xFF\0<"s, 2},          // UTF-16 BE mark
      {"\0\0\xFE\xFF"s, 4},         // UTF-32 BE mark before zero patterns
      {"<\0?\0"s, 6},               // UTF-16 LE without mark
      {"\0<\0?"s, 7},               // UTF-16 BE without mark
      {"<\0\0\0"s, 8},              // UTF-32 LE without mark
      {"\0\0\0<"s, 9},              // UTF-32 BE without mark
      {"\0\0\0\0"s, 5},             // all zero
  };
  ScratchDir dir;
  for (const Row& r : rows) {
    std::string file = dir.Write("f.txt", r.bytes);
    int form = -1;
    EXPECT_TRUE(DetectTextEncoding(file, form));
    EXPECT_EQ(form, r.form) << ::testing::PrintToString(r.bytes);
  }
  int form = -1;
  EXPECT_FALSE(DetectTextEncoding(dir.Folder() + "missing.kml", form));
  EXPECT_FALSE(DetectTextEncoding(dir.Folder(), form));  // a folder is no text file
}

// LoadTextFile's result as the number it stands for.
int Code(TLoadTextResult result) {
  return static_cast<int>(result);
}

TEST(LoadTextFile, DecodesEveryFormIntoLines) {
  using namespace std::string_literals;
  struct Row {
    const char* what;
    std::string bytes;
    int result;
    Lines lines;
  };
  const Row rows[] = {
      {"empty file", ""s, 0, {}},
      {"one byte, UTF-32 without a whole code point", "<"s, 0, {}},
      {"line breaks CR LF, CR, LF", "a\r\nb\rc\nd"s, 0, {"a", "b", "c", "d"}},
      {"break at the end starts no line", "a\n\n"s, 0, {"a", ""}},
      {"only a break", "\r\n"s, 0, {""}},
      {"UTF-8 mark skipped", "\xEF\xBB\xBFx\r\ny"s, 0, {"x", "y"}},
      {"UTF-8 mark, malformed bytes replaced",
       "\xEF\xBB\xBF"
       "a\xFF"
       "b\xE2\x82"s,
       0,
       {"a\uFFFDb\uFFFD"}},
      {"UTF-8 without mark", "caf\xC3\xA9 \xF0\x9F\x98\x80"s, 0, {"café 😀"}},
      {"lone E9 is Windows-1252", "caf\xE9 ok"s, 0, {"café ok"}},
      {"Windows-1252 80-9F incl. undefined bytes",
       "\x80\x81\x8D\x8F\x90\x9D\x9F\x99"s,
       0,
       {"€\u0081\u008D\u008F\u0090\u009DŸ™"}},
      {"valid UTF-8 holding U+FFFD is 8-bit", "x\xEF\xBF\xBD"s, 0, {"xï¿½"}},
      {"overlong UTF-8 is 8-bit", "\xC0\xAF"s, 0, {"À¯"}},
      {"UTF-8 surrogate is 8-bit", "\xED\xA0\x80"s, 0, {"í\u00A0€"}},
      {"beyond U+10FFFF is 8-bit", "\xF4\x90\x80\x80"s, 0, {"ô\u0090€€"}},
      {"UTF-16 LE mark", "\xFF\xFEh\0i\0\r\0\n\0\xE9\0"s, 0, {"hi", "é"}},
      {"UTF-16 LE without mark", "<\0?\0x\0"s, 0, {"<?x"}},
      {"UTF-16 BE mark, surrogate pair", "\xFE\xFF\0<\xD8\x3D\xDE\x00"s, 0, {"<😀"}},
      {"UTF-16 BE without mark", "\0<\0?\0\n\0x"s, 0, {"<?", "x"}},
      {"UTF-16 unpaired surrogates",
       "\xFF\xFE"
       "a\0\0\xD8"
       "b\0\0\xDC\x3D\xD8"s,
       0,
       {"a\uFFFDb\uFFFD\uFFFD"}},
      {"UTF-16 odd last byte",
       "\xFF\xFE"
       "a\0b"s,
       0,
       {"a\uFFFD"}},
      {"UTF-32 LE mark",
       "\xFF\xFE\0\0a\0\0\0\0\xF6\x01\0\n\0\0\0b\0\0\0"s,
       0,
       {"a\U0001F600", "b"}},
      {"UTF-32 invalid values",
       "\xFF\xFE\0\0\0\0\x11\0\0\xD8\0\0\xFF\xFF\xFF\xFF"s,
       0,
       {"\uFFFD\uFFFD\uFFFD"}},
      {"UTF-32 LE 4n+3 bytes", "a\0\0\0b\0\0"s, 0, {"a"}},
      {"UTF-32 shorter than its mark", "\xFF\xFE"s, 0, {}},
      {"UTF-32 BE mark", "\0\0\xFE\xFF\0\0\0a"s, -2, {}},
      {"UTF-32 BE without mark", "\0\0\0a"s, -2, {}},
  };
  ScratchDir dir;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    std::string file = dir.Write("f.kml", r.bytes);
    Lines lines = {"left over"};
    EXPECT_EQ(Code(LoadTextFile(file, lines)), r.result);
    EXPECT_EQ(lines, r.lines);
    // The joined form equals the lines joined with "\n".
    std::string text = "left over";
    EXPECT_EQ(Code(LoadTextFile(file, text)), r.result);
    EXPECT_EQ(text, Join(r.lines));
  }
  Lines lines = {"left over"};
  EXPECT_EQ(Code(LoadTextFile(dir.Folder() + "missing.kml", lines)), -1);
  EXPECT_TRUE(lines.empty());
}

TEST(LoadTextFile, ProcessesEventsOnceAndRestoresTheCursor) {
  struct Recorder : IWorkFeedback {
    std::string calls;
    void SetBusyCursor(bool busy) override { calls += busy ? "B" : "b"; }
    void ProcessEvents() override { calls += "E"; }
  };
  ScratchDir dir;
  struct Row {
    std::string bytes;
    int result;
  };
  for (const Row& r : {Row{"<kml/>", 0}, Row{std::string("\0\0\0a", 4), -2}}) {
    Recorder rec;
    Lines lines;
    EXPECT_EQ(Code(LoadTextFile(dir.Write("f.kml", r.bytes), lines, rec)), r.result);
    EXPECT_EQ(rec.calls, "EBb");
  }
  Recorder rec;
  Lines lines;
  EXPECT_EQ(Code(LoadTextFile(dir.Folder() + "missing", lines, rec)), -1);
  EXPECT_EQ(rec.calls, "E");
}

TEST(LoadTextFile, RefusesMoreBytesThanTheCapWithoutReadingThem) {
  using namespace std::string_literals;
  struct Row {
    const char* what;
    std::string bytes;
    uint64_t cap;
    TLoadTextResult result;
  };
  const Row rows[] = {
      {"exactly the cap", std::string(100, 'a'), 100, TLoadTextResult::Ok},
      {"one byte more", std::string(101, 'a'), 100, TLoadTextResult::TooLarge},
      {"the mark counts", "\xEF\xBB\xBF" + std::string(98, 'a'), 100, TLoadTextResult::TooLarge},
      {"UTF-16 mark counts", "\xFF\xFE" + std::string(100, 'a'), 100, TLoadTextResult::TooLarge},
      {"UTF-32 LE", std::string("a\0\0\0", 4) + std::string(100, 'a'), 100,
       TLoadTextResult::TooLarge},
      {"UTF-32 BE is unsupported first", "\0\0\0a"s + std::string(100, 'a'), 100,
       TLoadTextResult::Unsupported},
  };
  ScratchDir dir;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    std::string text = "left over";
    EXPECT_EQ(LoadTextFile(TReadOnlyFile(dir.Write("f.kml", r.bytes)), text, NoFeedback(), r.cap),
              r.result);
    if (r.result != TLoadTextResult::Ok) {
      EXPECT_EQ(text, "");
    }
  }
}

TEST(LoadTextFile, AFileOfManyGigabytesIsRefusedAtOnce) {
  // A sparse file of 3 GiB: more than libxml2 takes in one piece. Reading it
  // would take gigabytes of memory.
  ScratchDir dir;
  const std::string file = dir.Write("huge.kml", "<kml>");
  std::filesystem::resize_file(testing::PathOf(file), uint64_t{3} << 30);
  std::string text;
  EXPECT_EQ(LoadTextFile(file, text), TLoadTextResult::TooLarge);
  Lines lines;
  EXPECT_EQ(LoadTextFile(file, lines), TLoadTextResult::TooLarge);
  EXPECT_TRUE(text.empty() && lines.empty());
}

TEST(LoadTextFile, NeverOpensAFifoOrADevice) {
  // A FIFO without a writer would block an ordinary open for ever, and a
  // device like /dev/zero would stream without end.
  ScratchDir dir;
#ifdef _WIN32
  // Windows has its devices under reserved names, and no FIFOs in folders.
  for (const std::string& path : {std::string("NUL"), std::string("CON"), dir.Folder()}) {
#else
  const std::string fifo = dir.Folder() + "pipe.kml";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string zero = dir.Folder() + "zero.kml";
  ASSERT_EQ(::symlink("/dev/zero", zero.c_str()), 0);
  for (const std::string& path : {fifo, zero, std::string("/dev/urandom"), dir.Folder()}) {
#endif
    std::string text;
    EXPECT_EQ(LoadTextFile(path, text), TLoadTextResult::CannotOpen) << path;
  }
}

TEST(DecodeUtf8, ReplacesEachMaximalIllFormedPart) {
  struct Row {
    const char* in;
    const char* out;
  };
  const Row rows[] = {
      {"a\xC3(", "a\uFFFD("},                            // missing continuation
      {"\xF0\x9F\x98", "\uFFFD"},                        // truncated at the end
      {"\xE0\x80\x80", "\uFFFD\uFFFD\uFFFD"},            // overlong
      {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\xED\xA0\x80z", "\uFFFD\uFFFD\uFFFDz"},          // surrogate
      {"\x80\xBFok\xFE", "\uFFFD\uFFFDok\uFFFD"},        // stray bytes
      {"\xE2\x82\xAC\xF0\x9F\x98\x80", "€😀"},            // well-formed
  };
  for (const Row& r : rows) EXPECT_EQ(DecodeUtf8(r.in), r.out) << r.in;
}

// Taking unmarked bytes as UTF-8 exactly when their UTF-8 decoding holds no
// U+FFFD, line breaks turned into CR LF, must be what IsCleanUtf8 says.
TEST(IsCleanUtf8, AgreesWithDecodingTheBytesBack) {
  const unsigned char pool[] = {'a',  '\r', '\n', 0xC3, 0xA9, 0xEF, 0xBF, 0xBD, 0xED,
                                0xA0, 0x80, 0xF0, 0x9F, 0xF4, 0x90, 0xE9, 0xC0, 0xE0};
  std::mt19937 gen(7);
  std::uniform_int_distribution<size_t> pick(0, sizeof pool - 1), len(0, 12);
  for (int i = 0; i < 20000; ++i) {
    std::string bytes;
    for (size_t n = len(gen); n > 0; --n) bytes.push_back(static_cast<char>(pool[pick(gen)]));
    std::string crlf;
    for (const std::string& line : SplitTextLines(bytes)) crlf += line + "\r\n";
    ASSERT_EQ(IsCleanUtf8(bytes), !ContainsReplacementChar(DecodeUtf8(crlf)))
        << ::testing::PrintToString(bytes);
  }
}

// Bytes decoded in pieces, each piece starting with what the last one left,
// give the whole bytes' decoding wherever they are cut: random bytes of
// sequences that are likely to be cut (surrogates, sequences of several
// bytes, odd lengths), in pieces of random sizes.
TEST(DecodeInPieces, GivesTheWholeDecodingWhereverTheBytesAreCut) {
  const unsigned char pool[] = {'a',  0x00, 0xD8, 0xDB, 0xDC, 0xDF, 0x3D, 0xC3, 0xA9, 0xF0,
                                0x9F, 0x98, 0xE2, 0x82, 0xAC, 0xED, 0xA0, 0x80, 0xFF, 0x10};
  using TPart = size_t (*)(std::string_view, bool, std::string&);
  struct Decoder {
    const char* Name;
    std::string (*Whole)(std::string_view);
    TPart Part;
  };
  const Decoder decoders[] = {
      {"UTF-8", [](std::string_view b) { return DecodeUtf8(b); }, DecodeUtf8Part},
      {"UTF-16 LE", [](std::string_view b) { return DecodeUtf16(b, false); },
       [](std::string_view b, bool last, std::string& out) {
         return DecodeUtf16Part(b, false, last, out);
       }},
      {"UTF-16 BE", [](std::string_view b) { return DecodeUtf16(b, true); },
       [](std::string_view b, bool last, std::string& out) {
         return DecodeUtf16Part(b, true, last, out);
       }},
      {"UTF-32 LE", [](std::string_view b) { return DecodeUtf32Le(b); }, DecodeUtf32LePart},
  };
  std::mt19937 gen(11);
  std::uniform_int_distribution<size_t> pick(0, sizeof pool - 1), len(0, 24), piece(0, 5);
  for (int i = 0; i < 5000; ++i) {
    std::string bytes;
    for (size_t n = len(gen); n > 0; --n) bytes.push_back(static_cast<char>(pool[pick(gen)]));
    for (const Decoder& d : decoders) {
      std::string out, left;
      for (size_t at = 0; at < bytes.size();) {
        const size_t n = std::min(piece(gen), bytes.size() - at);
        left += bytes.substr(at, n);
        at += n;
        const size_t used = d.Part(left, false, out);
        ASSERT_LE(used, left.size());
        left.erase(0, used);
        ASSERT_LT(left.size(), 4u) << d.Name;
      }
      d.Part(left, true, out);
      ASSERT_EQ(out, d.Whole(bytes)) << d.Name << " " << ::testing::PrintToString(bytes);
    }
  }
}

TEST(DecodeWindows1252, GivesEveryByteItsOwnCharacter) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::string text = DecodeWindows1252(all);
  std::u32string cps;
  for (size_t i = 0; i < text.size();) {  // the output is well-formed UTF-8
    unsigned char c = static_cast<unsigned char>(text[i]);
    int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : 3;
    char32_t cp = n == 1 ? c : n == 2 ? c & 0x1F : c & 0x0F;
    for (int k = 1; k < n; ++k) cp = cp << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    cps.push_back(cp);
    i += n;
  }
  ASSERT_EQ(cps.size(), 256u);
  EXPECT_EQ(std::set<char32_t>(cps.begin(), cps.end()).size(), 256u);
  for (int b : {0x41, 0x81, 0x8D, 0x8F, 0x90, 0x9D, 0xA0, 0xE9, 0xFF})
    EXPECT_EQ(cps[b], char32_t(b));
  EXPECT_EQ(cps[0x80], U'€');
  EXPECT_EQ(cps[0x9F], U'Ÿ');
}

}  // namespace
}  // namespace marovel
