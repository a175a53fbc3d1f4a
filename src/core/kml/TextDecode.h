// Turning the bytes of a KML file into UTF-8 text. The encoding is chosen from
// the first four bytes (a byte-order mark, or the pattern of zero bytes); text
// with neither is UTF-8 when it is valid UTF-8 and in the system's 8-bit code
// page otherwise (Windows' ANSI code page; Windows-1252 on other systems). An
// encoding named in an XML declaration plays no part.
#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/ReadOnlyFile.h"
#include "common/WorkFeedback.h"

namespace marovel {

// The forms DetectTextEncoding tells apart.
enum TTextForm : int {
  FormUtf8Bom = 0,     // EF BB BF
  FormUtf16LeBom = 1,  // FF FE, not followed by 00 00
  FormUtf16BeBom = 2,  // FE FF
  FormUtf32LeBom = 3,  // FF FE 00 00
  FormUtf32BeBom = 4,  // 00 00 FE FF
  FormUnmarked = 5,    // UTF-8 or Windows-1252
  FormUtf16Le = 6,     // xx 00 xx 00
  FormUtf16Be = 7,     // 00 xx 00 xx
  FormUtf32Le = 8,     // xx 00 00 00
  FormUtf32Be = 9,     // 00 00 00 xx
};

// Results of LoadTextFile.
enum class TLoadTextResult : int {
  Ok = 0,            // loaded (the text may be empty)
  CannotOpen = -1,   // the file cannot be opened or read
  Unsupported = -2,  // the encoding is not supported (UTF-32 big-endian)
  TooLarge = -3,     // the file holds more bytes than allowed
};

// The most bytes of a KML document that are loaded. libxml2 takes a document
// in memory as one block whose length is an int, so nothing longer could be
// read anyway; refusing it before reading spares gigabytes of memory and
// minutes of work on a file that is not a KML document (a disk image, a
// video). It also bounds what a KMZ may inflate into the temporary folder.
constexpr uint64_t MaxDocumentBytes = INT_MAX;

// Reads the first four bytes of the file (missing ones count as 0) and
// answers its form. False when the file cannot be opened.
bool DetectTextEncoding(const std::string& path, int& form);

// The form of a text that starts with these bytes (only the first four count).
int DetectTextForm(std::string_view head);

// Loads the file as text split at CR LF, CR and LF (a line break at the very
// end does not start another line). Returns Ok (the list may be empty),
// CannotOpen, Unsupported (UTF-32 big-endian) or TooLarge (more than
// MaxDocumentBytes).
TLoadTextResult LoadTextFile(const std::string& path, std::vector<std::string>& lines,
                             IWorkFeedback& feedback = NoFeedback());

// The same, but the lines come joined by "\n" in one string, which spares a
// list of millions of small strings for a big file. The text equals the lines
// of the other overload joined with "\n".
TLoadTextResult LoadTextFile(const std::string& path, std::string& text,
                             IWorkFeedback& feedback = NoFeedback());

// The same on a file already open; TooLarge, without reading it,
// when the file holds more than maxBytes bytes.
TLoadTextResult LoadTextFile(const TReadOnlyFile& file, std::string& text, IWorkFeedback& feedback,
                             uint64_t maxBytes = MaxDocumentBytes);

// Reads the file as UTF-32 little-endian, from byte 4 when skipMark is set.
// A last group of one to three bytes is ignored; values above U+10FFFF and
// surrogate values become U+FFFD. False when the file cannot be opened.
bool ReadUtf32LeFile(const std::string& path, bool skipMark, std::string& text);

// True when the UTF-8 text holds U+FFFD.
bool ContainsReplacementChar(std::string_view text);

// True when the bytes are well-formed UTF-8 and hold no U+FFFD: exactly the
// bytes an unmarked file is taken as UTF-8 for.
bool IsCleanUtf8(std::string_view bytes);

// True when the bytes are well-formed UTF-8 (U+FFFD allowed): exactly the
// bytes a file marked as UTF-8 is taken as they are for.
bool IsValidUtf8(std::string_view bytes);

// Decoders to UTF-8. None of them fails: every malformed sequence becomes
// U+FFFD. No byte-order mark is skipped here.
std::string DecodeUtf8(std::string_view bytes);
std::string DecodeUtf16(std::string_view bytes, bool bigEndian);
std::string DecodeUtf32Le(std::string_view bytes);
std::string DecodeWindows1252(std::string_view bytes);
// The system's 8-bit code page (Windows' ANSI code page; Windows-1252 where
// the system has none, or where Windows cannot decode its own).
std::string DecodeSystemCodePage(std::string_view bytes);

// The same decoders for a text that comes a piece at a time: each appends
// the decoding of bytes to out and answers how many of them it took. Without
// last, the bytes a character may still need after the piece (a sequence
// the end cuts short, a high surrogate, half a code unit or group) are left
// for the next piece, which starts with them; with last, everything is
// taken as the whole-text decoder takes it. Pieces decoded so, in order,
// give the whole-text decoding of their bytes joined.
size_t DecodeUtf8Part(std::string_view bytes, bool last, std::string& out);
size_t DecodeUtf16Part(std::string_view bytes, bool bigEndian, bool last, std::string& out);
size_t DecodeUtf32LePart(std::string_view bytes, bool last, std::string& out);
// Whether the system's code page gives every byte its character alone, so
// that DecodeSystemCodePage of pieces gives the decoding of them joined:
// not a code page of several bytes a character (Windows in East Asia, or
// with UTF-8 as its ANSI code page).
bool SystemCodePageIsSingleByte();

// Splits at CR LF, CR and LF; a break at the very end does not start a line.
std::vector<std::string> SplitTextLines(std::string_view text);

// Rewrites the line breaks of the text in place so that it equals its
// SplitTextLines joined with "\n".
void NormalizeLineBreaks(std::string& text);

}  // namespace marovel
