#include "FuzzEntries.h"

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/ConvertError.h"
#include "common/TaskMessage.h"
#include "convert/DisplayDateTime.h"
#include "convert/HtmlConvert.h"
#include "convert/Iso8601.h"
#include "gpx/ConvertCommands.h"
#include "gpx/GpxItems.h"
#include "gpx/GpxWriter.h"
#include "gpx/TreeActions.h"
#include "kml/KmlReader.h"
#include "kml/KmlTree.h"
#include "kml/KmlTreePrint.h"
#include "kml/LoadKml.h"
#include "kml/TextDecode.h"
#include "kml/Zip.h"
#include "platform/FileSystem.h"
#include "workspace/Workspace.h"

namespace marovel::fuzz {

namespace {

[[noreturn]] void Violation(const char* what, std::string_view detail = {}) {
  std::fprintf(stderr, "fuzz invariant violated: %s\n", what);
  if (!detail.empty())
    std::fprintf(stderr, "  %.*s\n", static_cast<int>(std::min<size_t>(detail.size(), 2000)),
                 detail.data());
  std::abort();
}

void Check(bool ok, const char* what, std::string_view detail = {}) {
  if (!ok) Violation(what, detail);
}

// 28 May 2010 12:00, two hours east of UTC: every target reads times alike.
constexpr TTimeContext kTime{40326.5, 120};

// Answers every message with OK and shows nothing.
class TSilentMessages : public ITaskMessages {
 public:
  int ShowTaskMessage(const std::string&, const std::string&, const std::string&, int,
                      int) override {
    return ButtonOk;
  }
};

// One folder of this process under the system's temporary folder, removed
// with what is in it when the process ends normally.
class TScratch {
 public:
  TScratch() {
    std::random_device device;
    std::mt19937 random(device());
    const std::filesystem::path temp = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100 && Path_.empty(); ++attempt) {
      const auto p = temp / ("marovel-fuzz-" + std::to_string(random() % 1000000000));
      std::error_code ec;
      if (std::filesystem::create_directory(p, ec)) Path_ = p;
    }
    Check(!Path_.empty(), "no scratch folder could be made");
  }
  ~TScratch() {
    std::error_code ec;
    std::filesystem::remove_all(Path_, ec);
  }
  // With a trailing "/".
  std::string Folder() const { return Path_.string() + "/"; }
  std::string Write(const std::string& name, const uint8_t* data, size_t size) const {
    const std::string file = Folder() + name;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    Check(static_cast<bool>(out), "cannot write the scratch input");
    return file;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(Path_))
      names.push_back(e.path().filename().string());
    return names;
  }

 private:
  std::filesystem::path Path_;
};

TScratch& Scratch() {
  static TScratch scratch;
  return scratch;
}

// Removes the scratch input on every way out of a target.
struct TRemoveOnExit {
  std::string Path;
  ~TRemoveOnExit() { RemoveFile(Path); }
};

// Decoding text that is already well-formed UTF-8 gives it back unchanged.
bool IsWellFormedUtf8(const std::string& text) {
  return DecodeUtf8(text) == text;
}

// Well-formed UTF-8 text as UTF-16, little- or big-endian.
std::string Utf16Of(const std::string& utf8, bool bigEndian) {
  std::string out;
  const auto unit = [&](uint32_t u) {
    const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
    out += bigEndian ? hi : lo;
    out += bigEndian ? lo : hi;
  };
  for (size_t i = 0; i < utf8.size();) {
    const unsigned c = static_cast<unsigned char>(utf8[i]);
    const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    uint32_t cp = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
    for (int k = 1; k < n && i + k < utf8.size(); ++k)
      cp = cp << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += static_cast<size_t>(n);
    if (cp < 0x10000) {
      unit(cp);
    } else {
      unit(0xD800 + ((cp - 0x10000) >> 10));
      unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
  }
  return out;
}

std::string Join(const std::vector<std::string>& lines) {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) out += '\n';
    out += lines[i];
  }
  return out;
}

// Visits every row of the tree, up to a limit, checking that parent, row and
// id of each lead back to it and that every row answers its caption.
void CheckTreeNavigation(const TKmlTree& tree, size_t limit) {
  size_t visited = 0;
  std::vector<TKmlNodeRef> stack;
  for (size_t i = 0; i < tree.TopLevelCount(); ++i) {
    const TKmlNodeRef top = tree.TopLevelRef(i);
    Check(Parent(top).IsNull(), "a top-level node has a parent");
    Check(Row(top) == i, "a top-level node's row is wrong");
    stack.push_back(top);
  }
  while (!stack.empty() && visited < limit) {
    const TKmlNodeRef ref = stack.back();
    stack.pop_back();
    ++visited;
    Check(tree.FromId(tree.ToId(ref)) == ref, "a row's id does not lead back to it");
    (void)Caption(ref);
    (void)ImageIndex(ref);
    const TKmlItem* item = Data(ref);
    Check(ref.IsLeaf() == (item == nullptr), "only leaf lines lack an item");
    const size_t n = ChildCount(ref);
    for (size_t row = 0; row < n; ++row) {
      const TKmlNodeRef child = Child(ref, row);
      Check(Parent(child) == ref, "a child's parent is not the node it came from");
      Check(Row(child) == row, "a child's row is not the row it came from");
      stack.push_back(child);
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------

void FuzzKmlReader(const uint8_t* data, size_t size) {
  TRemoveOnExit input{Scratch().Write("input.kml", data, size)};
  TSilentMessages messages;
  TWorkspace workspace(messages);
  workspace.LoadSettings.TempFolder = Scratch().Folder();
  workspace.LoadSettings.Time = kTime;
  TKmlTree tree;
  TLoadOutcome outcome;
  try {
    outcome = LoadKmlInto(input.Path, tree, workspace.LoadSettings);
  } catch (const EConvertError&) {
    return;  // a malformed time zone or character reference ends the reading
  }
  switch (outcome.Status) {
    case TLoadStatus::Loaded:
    case TLoadStatus::NoItems:
    case TLoadStatus::NotValidXml:
    case TLoadStatus::EncodingNotSupported:
      break;
    default:
      Violation("a .kml load ended in a status it cannot have");
  }
  Check(outcome.Status != TLoadStatus::NoItems || tree.Empty(), "no items, yet a tree");
  CheckTreeNavigation(tree, 100000);
  if (tree.NodeCount() <= 100000) {
    const std::string text = KmlTreeText(tree);
    size_t lines = 0;
    for (char c : text) lines += c == '\n';
    Check(lines == tree.NodeCount(), "the printed tree has not one line per node");
  }

  // The points of recorded tracks, lifted out of the text before parsing,
  // read as they do from the parser's tree.
  std::string text;
  if (LoadTextFile(input.Path, text, NoFeedback()) == TLoadTextResult::Ok &&
      text.find("rack") != std::string::npos) {
    TKmlReadOptions quick, whole;
    quick.TimeContext = whole.TimeContext = kTime;
    whole.QuickTracks = false;
    TKmlTree lifted, read;
    const TKmlReadResult a = ReadKmlDocument(text, lifted, quick),
                         b = ReadKmlDocument(text, read, whole);
    Check(a == b, "a document reads otherwise with its tracks lifted");
    if (lifted.NodeCount() <= 100000)
      Check(KmlTreeJson(lifted, a) == KmlTreeJson(read, b),
            "a tree reads otherwise with its tracks lifted");
  }
}

void FuzzKmlStream(const uint8_t* data, size_t size) {
  TRemoveOnExit input{Scratch().Write("input.kml", data, size)};
  std::string text;
  if (LoadTextFile(input.Path, text, NoFeedback()) != TLoadTextResult::Ok) return;
  // With the tracks lifted (as files are read) and, where there may be
  // tracks, read from the parser's tree.
  for (const bool quick : {true, false}) {
    if (!quick && text.find("rack") == std::string::npos) break;
    TKmlReadOptions whole, streaming;
    whole.TimeContext = streaming.TimeContext = kTime;
    whole.QuickTracks = streaming.QuickTracks = quick;
    streaming.Streaming = true;
    TKmlTree a, b;
    // A malformed time zone ends the reading before the parse, on both roads.
    // The streaming road is given the text to keep, as files are read.
    const auto read = [&text](TKmlTree& tree, const TKmlReadOptions& options, bool giveAway) {
      try {
        std::string given = giveAway ? text : std::string();
        return std::optional<TKmlReadResult>(giveAway
                                                 ? ReadKmlDocument(std::move(given), tree, options)
                                                 : ReadKmlDocument(text, tree, options));
      } catch (const EConvertError&) {
        return std::optional<TKmlReadResult>();
      }
    };
    const std::optional<TKmlReadResult> ra = read(a, whole, false), rb = read(b, streaming, quick);
    if (a.NodeCount() > 100000) {
      Check(ra == rb, "a document reads otherwise walked as it is parsed");
      continue;
    }
    const std::string ta = KmlTreeJson(a, ra), tb = KmlTreeJson(b, rb);
    Check(ta == tb, "a document reads otherwise walked as it is parsed",
          "parsed whole:\n" + ta + "\nwalked as parsed:\n" + tb);
    if (!quick) continue;
    // Read from the file a block at a time, as files are loaded, decoded
    // where it must be: the same, unless it is passed on to be loaded whole
    // (with nothing made). In the reader's own blocks and in blocks of a few
    // bytes, which cut characters, surrogate pairs and line breaks; the
    // input itself, and its text as UTF-16.
    const size_t few = 1 + (size ? data[size - 1] % 13 : 0);
    const bool bigEndian = size && (data[0] & 1);
    const std::string bytes16 = (bigEndian ? "\xFE\xFF" : "\xFF\xFE") + Utf16Of(text, bigEndian);
    TRemoveOnExit utf16{Scratch().Write(
        "input16.kml", reinterpret_cast<const uint8_t*>(bytes16.data()), bytes16.size())};
    // (Unless its mark reads as another: a text that starts with U+0000.)
    const bool same = DetectTextForm(bytes16) == (bigEndian ? FormUtf16BeBom : FormUtf16LeBom);
    for (const std::string* path : {&input.Path, &utf16.Path}) {
      if (path == &utf16.Path && !same) break;
      for (const size_t block : {size_t{0}, few}) {
        TKmlReadOptions blocks = whole;
        blocks.FileBlockBytes = block;
        TKmlTree c;
        std::optional<TKmlReadResult> rc;
        try {
          const TKmlFileReadResult r = ReadKmlFile(TReadOnlyFile(*path), c, blocks);
          if (r == TKmlFileReadResult::WholeText) {
            Check(c.Empty(), "a file passed on to be read whole left a tree");
            continue;
          }
          Check(r != TKmlFileReadResult::Cancelled && r != TKmlFileReadResult::CannotRead,
                "a file read in blocks ended in a result it cannot have");
          rc = static_cast<TKmlReadResult>(r);
        } catch (const EConvertError&) {
        }
        const std::string tc = KmlTreeJson(c, rc);
        Check(ta == tc, "a document reads otherwise read from its file in blocks",
              "parsed whole:\n" + ta + "\nread in blocks of " + std::to_string(block) +
                  (path == &utf16.Path ? " as UTF-16" : "") + ":\n" + tc);
      }
    }
  }
}

void FuzzTextDecode(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const int form = DetectTextForm(bytes);
  Check(form >= FormUtf8Bom && form <= FormUtf32Be, "unknown text form");

  const std::string utf8 = DecodeUtf8(bytes);
  Check(IsWellFormedUtf8(utf8), "DecodeUtf8 made malformed UTF-8");
  if (IsCleanUtf8(bytes)) Check(utf8 == bytes, "DecodeUtf8 changed clean UTF-8");
  Check(IsWellFormedUtf8(DecodeUtf16(bytes, false)), "DecodeUtf16 (LE) made malformed UTF-8");
  Check(IsWellFormedUtf8(DecodeUtf16(bytes, true)), "DecodeUtf16 (BE) made malformed UTF-8");
  Check(IsWellFormedUtf8(DecodeUtf32Le(bytes)), "DecodeUtf32Le made malformed UTF-8");
  const std::string cp1252 = DecodeWindows1252(bytes);
  Check(IsWellFormedUtf8(cp1252), "DecodeWindows1252 made malformed UTF-8");
  Check(!ContainsReplacementChar(cp1252), "Windows-1252 has a character for every byte");

  // Decoded in pieces, each starting with what the last one left: the
  // decoding of the bytes whole.
  const size_t piece = 1 + (size ? data[0] % 7 : 0);
  const auto inPieces = [&](const auto& part) {
    std::string out, left;
    for (size_t at = 0; at < size; at += piece) {
      left += bytes.substr(at, piece);
      left.erase(0, part(std::string_view(left), false, out));
      Check(left.size() < 4, "a decoder in pieces left a whole character over");
    }
    part(std::string_view(left), true, out);
    return out;
  };
  Check(inPieces([](std::string_view b, bool last, std::string& out) {
          return DecodeUtf8Part(b, last, out);
        }) == utf8,
        "DecodeUtf8 in pieces differs");
  for (const bool big : {false, true})
    Check(inPieces([big](std::string_view b, bool last, std::string& out) {
            return DecodeUtf16Part(b, big, last, out);
          }) == DecodeUtf16(bytes, big),
          "DecodeUtf16 in pieces differs");
  Check(inPieces([](std::string_view b, bool last, std::string& out) {
          return DecodeUtf32LePart(b, last, out);
        }) == DecodeUtf32Le(bytes),
        "DecodeUtf32Le in pieces differs");

  std::string normalized(bytes);
  NormalizeLineBreaks(normalized);
  Check(normalized == Join(SplitTextLines(bytes)),
        "NormalizeLineBreaks differs from SplitTextLines joined");

  // The file loader: both forms of the result agree, and the text is UTF-8.
  TRemoveOnExit input{Scratch().Write("input.txt", data, size)};
  std::string text;
  std::vector<std::string> lines;
  const TLoadTextResult r1 = LoadTextFile(input.Path, text);
  const TLoadTextResult r2 = LoadTextFile(input.Path, lines);
  Check(r1 == r2, "the two LoadTextFile forms answer differently");
  Check(r1 == TLoadTextResult::Ok || r1 == TLoadTextResult::Unsupported,
        "LoadTextFile cannot open its input");
  Check((r1 == TLoadTextResult::Unsupported) == (form == FormUtf32BeBom || form == FormUtf32Be),
        "only UTF-32 big-endian is refused");
  Check(text == Join(lines), "LoadTextFile's text is not its lines joined");
  Check(IsWellFormedUtf8(text), "LoadTextFile made malformed UTF-8");
}

void FuzzZip(const uint8_t* data, size_t size) {
  TScratch& scratch = Scratch();
  TRemoveOnExit input{scratch.Write("input.kmz", data, size)};
  auto onlyInputLeft = [&](const char* when) {
    const std::vector<std::string> names = scratch.Names();
    std::string listed;
    for (const std::string& n : names) listed += n + " ";
    Check(names.size() == 1 && names[0] == "input.kmz", when, listed);
  };

  std::vector<TZipFileInfo> list;
  const TZipDirResult dir = ReadZipDirectory(input.Path, list, kTime.Now);
  Check(
      dir == TZipDirResult::Ok || dir == TZipDirResult::NotFound || dir == TZipDirResult::NoEntries,
      "unexpected ReadZipDirectory result");
  Check(dir == TZipDirResult::Ok || list.empty(), "a failed directory read listed entries");
  // The first entries each extracted to a new file, which is removed again.
  const std::string out = scratch.Folder() + "entry.dat";
  for (size_t i = 0; i < list.size() && i < 16; ++i) {
    const TZipExtractResult r = ExtractZipEntry(input.Path, &list[i], out);
    const int code = static_cast<int>(r);
    Check(code >= 0 && code <= 9 && code != 8, "unknown extraction result");
    Check(r == TZipExtractResult::Ok || !std::filesystem::exists(out),
          "a failed extraction left a file");
    if (r == TZipExtractResult::Ok) {
      // The CRC decides whether an entry is whole; its declared size only
      // bounds what is written.
      Check(std::filesystem::file_size(out) <= list[i].Size,
            "an extraction wrote more than the entry declares");
      RemoveFile(out);
    }
    Check(!ZipExtractMessage(r).empty() || r == TZipExtractResult::Ok,
          "an extraction failure without text");
  }
  onlyInputLeft("extracting entries left files behind:");

  std::mt19937 random(1);
  TSilentMessages messages;
  {
    TExtractedKml kml;
    if (ExtractKmlFromKmz(input.Path, scratch.Folder(), random, messages, kml)) {
      Check(kml.Fd >= 0, "the extracted KML is not open");
#ifndef _WIN32
      // (Windows keeps the name until the file is closed.)
      Check(!std::filesystem::exists(kml.CreatedAs), "the extracted KML still has a name");
#endif
    }
  }
  onlyInputLeft("the KML extraction left files behind:");
}

void FuzzTimes(const uint8_t* data, size_t size) {
  if (size == 0) return;
  const uint8_t pick = data[0] % 4;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  static const std::array<TRegionalFormats, 4> kFormats = {{
      {},
      {"dd/MM/yyyy", "h:mm AP", "AM", "PM"},
      {"d.M.yy", "H:mm:ss", "vorm.", "nachm."},
      {"M/d/yyyy", "hh:mm ap", "a", "p"},
  }};
  switch (pick) {
    case 0: {  // ISO 8601: what is written reads back as itself
      TDateTimeZ value;
      try {
        value = ParseIso8601(text, kTime);
      } catch (const EConvertError&) {
        return;
      }
      if (!value.Exists) return;
      const std::string written = FormatIso8601(value);
      TDateTimeZ again;
      try {
        again = ParseIso8601(written, kTime);
      } catch (const EConvertError&) {
        Violation("FormatIso8601 wrote a zone its reader refuses", written);
      }
      Check(again.Exists && FormatIso8601(again) == written,
            "FormatIso8601 does not read back as itself", written);
      break;
    }
    case 1: {  // GMT offsets
      int minutes = 0;
      try {
        minutes = ParseGmtOffset(text);
      } catch (const EConvertError&) {
        return;
      }
      if (minutes < -24 * 60 || minutes > 24 * 60) return;
      const std::string written = FormatGmtOffset(static_cast<int16_t>(minutes));
      int again = 0;
      try {
        again = ParseGmtOffset(written);
      } catch (const EConvertError&) {
        Violation("FormatGmtOffset wrote an offset its reader refuses", written);
      }
      Check(again == minutes, "FormatGmtOffset does not read back", written);
      break;
    }
    case 2: {  // display times in fixed regional forms
      if (text.empty()) return;
      const TRegionalFormats& formats = kFormats[static_cast<uint8_t>(text[0]) % kFormats.size()];
      const TDateTimeZ value = ParseDisplayDateTime(text.substr(1), formats, kTime);
      if (!value.Exists) return;
      const std::string shown = FormatDisplayDateTime(value, formats);
      const TDateTimeZ again = ParseDisplayDateTime(shown, formats, kTime);
      Check(again.Exists && FormatDisplayDateTime(again, formats) == shown,
            "a display time does not read back as itself", shown);
      break;
    }
    case 3: {  // regional forms from the input: what is shown reads back
      // The window takes them from Qt's locale as UTF-8; other bytes are not
      // regional formats.
      if (!IsWellFormedUtf8(text)) return;
      std::array<std::string, 4> parts;
      size_t k = 0;
      for (char c : text) {
        if (c == '\n' && k < 3)
          ++k;
        else
          parts[k] += c;
      }
      TRegionalFormats formats;
      formats.ShortDateFormat = parts[0];
      formats.ShortTimeFormat = parts[1];
      formats.AmDesignator = parts[2];
      formats.PmDesignator = parts[3];
      formats = SupportedRegionalFormats(formats);
      for (const TDateTimeZ value : {TDateTimeZ{40326.5847222222, 120, true},
                                     TDateTimeZ{2.99999, -210, true}, TDateTimeZ{-1.25, 0, true}}) {
        const std::string shown = FormatDisplayDateTime(value, formats);
        const TDateTimeZ again = ParseDisplayDateTime(shown, formats, kTime);
        Check(again.Exists && FormatDisplayDateTime(again, formats) == shown,
              "a display time in the user's form does not read back", shown);
      }
      break;
    }
  }
}

void FuzzHtmlToText(const uint8_t* data, size_t size) {
  const std::string html(reinterpret_cast<const char*>(data), size);
  std::string text;
  try {
    text = HtmlToText(html);
  } catch (const EConvertError&) {
    return;
  }
  if (IsWellFormedUtf8(html)) Check(IsWellFormedUtf8(text), "HtmlToText made malformed UTF-8");
}

// ---------------------------------------------------------------------------
// The GPX round trip.

namespace {

// The GPX 1.1 schema, loaded once.
class TGpxSchema {
 public:
  TGpxSchema() {
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(MAROVEL_GPX_SCHEMA);
    Schema_ = xmlSchemaParse(parser);
    xmlSchemaFreeParserCtxt(parser);
    Check(Schema_ != nullptr, "cannot load the GPX schema", MAROVEL_GPX_SCHEMA);
    Valid_ = xmlSchemaNewValidCtxt(Schema_);
    xmlSchemaSetValidStructuredErrors(Valid_, &TGpxSchema::Collect, this);
  }
  ~TGpxSchema() {
    xmlSchemaFreeValidCtxt(Valid_);
    xmlSchemaFree(Schema_);
  }
  // Empty when the document is valid, else the validator's messages.
  std::string Validate(xmlDocPtr doc) {
    Errors_.clear();
    const int r = xmlSchemaValidateDoc(Valid_, doc);
    if (r != 0 && Errors_.empty()) Errors_ = "validation failed (" + std::to_string(r) + ")";
    return Errors_;
  }

 private:
  static void Collect(void* self, xmlErrorPtr error) {
    auto* schema = static_cast<TGpxSchema*>(self);
    if (error && error->message && schema->Errors_.size() < 4000)
      schema->Errors_ += "line " + std::to_string(error->line) + ": " + error->message;
  }
  xmlSchemaPtr Schema_ = nullptr;
  xmlSchemaValidCtxtPtr Valid_ = nullptr;
  std::string Errors_;
};

void SilentXmlErrors(void*, xmlErrorPtr) {}

// An xsd:decimal: optional sign, digits with at most one point, at least one
// digit, blanks, tabs and line breaks around it; and inside the range (as a
// double, so near enough). At most 24 digits besides leading zeros: what
// libxml2's validator takes.
bool IsDecimalIn(std::string_view text, double low, double high) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  bool digit = false, point = false;
  int digits = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      digit = true;
      if ((digits > 0 || c != '0' || point) && ++digits > 24) return false;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  if (!digit) return false;
  const double v = std::strtod(std::string(text).c_str(), nullptr);
  return v >= low && v <= high;
}

bool CoordinatesInRange(std::string_view lat, std::string_view lon, std::string_view ele) {
  return IsDecimalIn(lat, -90, 90) && IsDecimalIn(lon, -180, 180) &&
         (ele.empty() || IsDecimalIn(ele, -1e300, 1e300));
}
bool CoordinatesInRange(const TWpt& pt) {
  return CoordinatesInRange(pt.Lat(), pt.Lon(), pt.Ele());
}
bool CoordinatesInRange(const TTrkPt& pt) {
  return CoordinatesInRange(pt.Lat, pt.Lon, pt.Ele);
}

bool AllCoordinatesInRange(const TGpxLists& lists) {
  for (const auto& w : lists.Waypoints.Items())
    if (!CoordinatesInRange(*w)) return false;
  for (const auto& r : lists.Routes.Items())
    for (const auto& p : r->Points)
      if (!CoordinatesInRange(*p)) return false;
  for (const auto& t : lists.Tracks.Items())
    for (const auto& s : t->Segments)
      for (size_t i = 0; i < s->size(); ++i)
        if (!CoordinatesInRange(s->Point(i))) return false;
  return true;
}

}  // namespace

void FuzzGpxRoundtrip(const uint8_t* data, size_t size) {
  static TGpxSchema schema;
  TKmlTree tree;
  TKmlReadOptions options;
  options.TimeContext = kTime;
  try {
    if (ReadKmlDocument(DecodeUtf8(std::string_view(reinterpret_cast<const char*>(data), size)),
                        tree, options) != TKmlReadResult::Ok)
      return;
  } catch (const EConvertError&) {
    return;
  }

  // Every adding entry the menu shows, and the drop, on the first nodes of
  // the tree, until the lists are big enough.
  TGpxLists lists;
  TSilentMessages messages;
  TConvertContext context{lists, messages, NoFeedback(), {}};
  std::vector<TKmlNodeRef> stack;
  for (size_t i = tree.TopLevelCount(); i-- > 0;) stack.push_back(tree.TopLevelRef(i));
  size_t visited = 0;
  while (!stack.empty() && visited < 200 && lists.NodeCount() < 20000) {
    const TKmlNodeRef node = stack.back();
    stack.pop_back();
    ++visited;
    context.Selected = node;
    try {
      for (const TTreeActionInfo& info : kTreeActions) {
        if (!info.Command || !TreeActionVisible(info, tree, node)) continue;
        RunTreeAction(info, context, node);
      }
      if (DropAccepted(node)) DropKmlNode(context, node);
    } catch (const EConvertError&) {
      // The command ends; what it added before stays, as in the window.
    }
    for (size_t row = ChildCount(node); row-- > 0;) stack.push_back(Child(node, row));
  }

  std::ostringstream out;
  Check(WriteGpxDocument(lists, TDateTimeZ{40326.5, 120, true}, out), "writing the GPX failed");
  const std::string gpx = out.str();
  xmlSetStructuredErrorFunc(nullptr, SilentXmlErrors);
  xmlDocPtr doc = xmlReadMemory(gpx.data(), static_cast<int>(gpx.size()), "out.gpx", nullptr,
                                XML_PARSE_NONET | XML_PARSE_HUGE);
  Check(doc != nullptr, "the GPX document is not well-formed XML", gpx);
  // The commands leave out points without coordinates GPX takes, and the
  // writer writes nothing the schema refuses.
  Check(AllCoordinatesInRange(lists), "a point without valid coordinates was converted", gpx);
  const std::string errors = schema.Validate(doc);
  xmlFreeDoc(doc);
  if (!errors.empty()) Violation("the GPX document is not valid GPX 1.1", errors + "\n" + gpx);
}

std::span<const TFuzzTarget> FuzzTargets() {
  // The list of fuzz/CMakeLists.txt.
  static constexpr TFuzzTarget kTargets[] = {
#include "FuzzTargetList.inc"
  };
  return kTargets;
}

}  // namespace marovel::fuzz
