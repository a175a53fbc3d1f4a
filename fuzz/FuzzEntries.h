// The bodies of the fuzz targets. Each takes one input of any bytes, runs it
// through a parser of the core and checks what must hold whatever the input;
// a violation is printed and ends the process with abort(), which libFuzzer
// reports as a crash. The same functions replay the kept inputs in the
// ordinary test suite.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace marovel::fuzz {

using TFuzzEntry = void (*)(const uint8_t* data, size_t size);

// Raw bytes loaded as a ".kml" file: text decoding, the document reader, the
// tree that results.
void FuzzKmlReader(const uint8_t* data, size_t size);
// The document read by both roads, parsed whole then walked, and walked as it
// is parsed: the same result and the same tree.
void FuzzKmlStream(const uint8_t* data, size_t size);
// The text decoders and the line-break handling.
void FuzzTextDecode(const uint8_t* data, size_t size);
// The bytes as a ZIP archive: its directory, the extraction of its entries and
// of its KML document; nothing may stay in the temporary folder.
void FuzzZip(const uint8_t* data, size_t size);
// The ISO 8601, GMT-offset and display-time parsers; the first byte picks one.
void FuzzTimes(const uint8_t* data, size_t size);
// HtmlToText.
void FuzzHtmlToText(const uint8_t* data, size_t size);
// The tree the reader makes of the bytes, its nodes converted by the adding
// actions of the menu, the GPX document written: well-formed XML, and valid
// GPX 1.1 whenever every coordinate written is a number within range.
void FuzzGpxRoundtrip(const uint8_t* data, size_t size);

struct TFuzzTarget {
  const char* Name;  // also the name of its folders of inputs
  TFuzzEntry Entry;
};

// Every target, in the order they are run.
std::span<const TFuzzTarget> FuzzTargets();

}  // namespace marovel::fuzz
