// A KML file read a block at a time, decoded a block at a time where its text
// must be decoded, gives the tree and the result of its text loaded whole and
// read, wherever the blocks cut it; its progress and its cancel.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "../RecordingMessages.h"
#include "ScratchDir.h"
#include "TrackShapes.h"
#include "common/ConvertError.h"
#include "common/ReadOnlyFile.h"
#include "common/TaskMessage.h"
#include "common/WorkFeedback.h"
#include "kml/KmlFileBlocks.h"
#include "kml/KmlReader.h"
#include "kml/KmlTree.h"
#include "kml/KmlTreePrint.h"
#include "kml/LoadKml.h"
#include "kml/TextDecode.h"
#include "kml/TrackLifter.h"
#include "kml/TrackLifting.h"

namespace marovel {
namespace {

namespace fs = std::filesystem;

constexpr TTimeContext kTime{40326.5, 120};

// The printed tree and result of the file's text loaded whole and read.
std::string ReadWhole(const std::string& path) {
  std::string text;
  if (LoadTextFile(path, text, NoFeedback()) != TLoadTextResult::Ok) return "not loaded";
  TKmlReadOptions options;
  options.TimeContext = kTime;
  TKmlTree tree;
  try {
    return KmlTreeJson(tree, ReadKmlDocument(text, tree, options));
  } catch (const EConvertError&) {
    return "threw";
  }
}

// The same read a block at a time (of block bytes; 0: the reader's own):
// "whole" when the file is passed on to be loaded whole (with nothing made).
std::string ReadInBlocks(const std::string& path, size_t block = 0) {
  TKmlReadOptions options;
  options.TimeContext = kTime;
  options.FileBlockBytes = block;
  TKmlTree tree;
  try {
    const TKmlFileReadResult result = ReadKmlFile(TReadOnlyFile(path), tree, options);
    if (result == TKmlFileReadResult::WholeText) return tree.Empty() ? "whole" : "whole, a tree";
    return KmlTreeJson(tree, static_cast<TKmlReadResult>(result));
  } catch (const EConvertError&) {
    return "threw";
  }
}

std::string Kml(const std::string& content) {
  return "<kml xmlns=\"http://www.opengis.net/kml/2.2\""
         " xmlns:gx=\"http://www.google.com/kml/ext/2.2\">" +
         content + "</kml>";
}

const std::string kPoint = "<Point><coordinates>1,2,3</coordinates></Point>";

// UTF-8 text as UTF-16, little- or big-endian.
std::string Utf16(const std::string& utf8, bool bigEndian) {
  std::string out;
  const auto unit = [&](unsigned u) {
    const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
    out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
  };
  for (size_t i = 0; i < utf8.size();) {
    const unsigned c = static_cast<unsigned char>(utf8[i]);
    const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    unsigned cp = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
    for (int k = 1; k < n; ++k) cp = cp << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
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

// The UTF-8 text in the shapes of a text to decode: UTF-16 little- and
// big-endian, with and without their byte-order mark.
std::vector<std::string> Utf16Shapes(const std::string& utf8) {
  return {"\xFF\xFE" + Utf16(utf8, false), Utf16(utf8, false), "\xFE\xFF" + Utf16(utf8, true),
          Utf16(utf8, true)};
}

TEST(KmlFileReader, FilesOfTheTestsAndOfTheFuzzCorpusReadTheSame) {
  std::vector<fs::path> files;
  for (const fs::path& root : {fs::path(MAROVEL_TEST_DATA), fs::path(MAROVEL_FUZZ_DIR) / "corpus",
                               fs::path(MAROVEL_FUZZ_DIR) / "regressions"})
    for (const auto& e : fs::recursive_directory_iterator(root)) {
      const std::string folder = e.path().parent_path().filename().string();
      if (e.is_regular_file() &&
          (e.path().extension() == ".kml" || folder == "kml_reader" || folder == "kml_stream"))
        files.push_back(e.path());
    }
  std::sort(files.begin(), files.end());
  size_t compared = 0;
  testing::ScratchDir dir;
  for (const fs::path& file : files) {
    const std::string path = file.string();
    const std::string blocks = ReadInBlocks(path);
    if (blocks == "whole") continue;
    const std::string whole = ReadWhole(path);
    EXPECT_EQ(blocks, whole) << file;
    ++compared;
    // Blocks of a few bytes cut every construct, character and line break.
    for (const size_t block : {1, 2, 3, 7}) EXPECT_EQ(ReadInBlocks(path, block), whole) << file;
    // The text as UTF-16 reads as its own text does.
    std::string text;
    ASSERT_EQ(LoadTextFile(path, text, NoFeedback()), TLoadTextResult::Ok);
    for (const std::string& shape : Utf16Shapes(text)) {
      const std::string utf16 = dir.Write("utf16.kml", shape);
      for (const size_t block : {0, 1, 5}) {
        EXPECT_EQ(ReadInBlocks(utf16, block), whole)
            << file << " as UTF-16 " << shape.substr(0, 2) << " block " << block;
      }
    }
  }
  EXPECT_GT(compared, 30u);
}

// Texts to decode, read in blocks of every size up to a few dozen bytes, so
// that every character, surrogate pair, CR LF pair and construct is cut at
// every place: UTF-16 of both orders with and without a mark, malformed
// UTF-16, a code page, marked UTF-8 that is not well-formed, UTF-32, and
// UTF-8 that is found not to be only after a few blocks.
TEST(KmlFileReader, DecodedTextsReadTheSameWhereverTheBlocksCutThem) {
  const std::string place =
      "<Placemark><name>\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\r\nx\ry</name>"
      "<description>\xF0\x9F\x8C\x8D\xF0\x9F\x8C\x8D\r\n</description>" +
      kPoint + "</Placemark>\r\n";
  const std::string text = Kml(place + place) + "\r\n";
  std::vector<std::string> files = Utf16Shapes(text);
  // A lone low surrogate, a high one before an ASCII unit, a high one and
  // half a code unit at the very end.
  files.push_back("\xFF\xFE" + Utf16(Kml("<Placemark><name>a"), false) +
                  std::string("\x00\xDC", 2) + Utf16("b", false) + std::string("\x3D\xD8", 2) +
                  Utf16("c</name>" + kPoint + "</Placemark></kml>", false));
  files.push_back("\xFF\xFE" + Utf16(Kml(place), false) + "\x3D\xD8");
  files.push_back("\xFF\xFE" + Utf16(Kml(place), false) + "<");
  files.push_back(Utf16(Kml(place), true) + std::string("\xD8\x3D\x00", 3));
  // A code page: bytes above 127 everywhere, names and line breaks included.
  const std::string latin =
      "<Placemark><name>\xE9t\xE9 \x80 \x81\x8D\xFF\r\n\xA0</name>" + kPoint + "</Placemark>\r";
  files.push_back(Kml(latin + latin));
  files.push_back(Kml("<Folder><name>\xC3\xA9t\xC3\xA9</name>" + latin + "</Folder>"));
  // UTF-8 up to a byte that is not, and one whose UTF-8 reading ends the
  // parse early (U+00F7 is no name character) while its code page reading
  // is well-formed.
  files.push_back(Kml(place + place + "<name>\xE9</name>"));
  std::string many;
  while (many.size() < 3 * TKmlFileBlocks::kPiece) many += place;
  files.push_back("<r\xC3\xB7>" + many + "<name>\xE9</name></r\xC3\xB7>");
  files.push_back(Kml(place + place) + "\xE2\x82");
  files.push_back(Kml(place + "<name>\xEF\xBF\xBD</name>" + place));
  // Marked UTF-8 that is not well-formed, and UTF-32.
  files.push_back("\xEF\xBB\xBF" + Kml(place + "<name>\xE9\xF0\x9F\x98</name>" + place));
  std::string utf32 = "\xFF\xFE";
  utf32 += std::string(2, '\0');
  for (const char c : Kml(latin)) utf32 += std::string{c, '\0', '\0', '\0'};
  files.push_back(utf32 + std::string("<\0", 2));
  files.push_back(utf32.substr(4));
  testing::ScratchDir dir;
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string path = dir.Write("decoded.kml", files[i]);
    const std::string whole = ReadWhole(path);
    const std::string label = "file " + std::to_string(i);
    EXPECT_NE(ReadInBlocks(path), "whole") << label;
    EXPECT_EQ(ReadInBlocks(path), whole) << label;
    for (size_t block = 1; block <= 40; ++block)
      EXPECT_EQ(ReadInBlocks(path, block), whole) << label << " block " << block;
  }
}

// Each case puts the byte after "|" at the end of the first block and a few
// bytes before or after it: a line break, a character of several bytes, a
// construct or a track's name cut in two.
TEST(KmlFileReader, WhatTheBlocksCutReadsTheSame) {
  struct Case {
    std::string Fragment;
    bool Whole;  // passed on to be loaded whole
  };
  const std::string place = "<Placemark><name>";
  const Case cases[] = {
      {place + "a\r|\nb</name>" + kPoint + "</Placemark>", false},
      {place + "a\r|b\rc\r\n</name>" + kPoint + "</Placemark>", false},
      {place + "\xC3|\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80</name>" + kPoint + "</Placemark>",
       false},
      {place + "\xE2\x82|\xAC\xF0\x9F\x98\x80</name>" + kPoint + "</Placemark>", false},
      {"<!-- a comment -|-> " + place + "n</name>" + kPoint + "</Placemark>", false},
      {"<Placemark><description><![CDATA[<b>|x</b>]]></description>" + kPoint + "</Placemark>",
       false},
      {"<Placemark id=\"a|b\" targetId='c'><name>n</name>" + kPoint + "</Placemark>", false},
      {"<Placemark><name>n</na|me>" + kPoint + "</Placemark>", false},
      {"<Placemark><name>n</name>" + kPoint + "</Placemark>\n\r|\n", false},
      {"<Placemark><name>n</name>" + kPoint + "</Placemark><!|-- c -->", false},
      {"<Placemark><name>n</name>" + kPoint + "</Placemark><!|DOCTYPE x>", false},
      {"<Placemark><name>n</name><Point/><a b=\"<|\"/></Placemark>", false},
      {"<Placemark><gx:Tr|ack><when>2020-01-01T00:00:00Z</when><gx:coord>1 2 3</gx:coord>"
       "</gx:Track></Placemark>",
       false},
      {"<Placemark><gx:Track><when>2020-01-01T00:|00:00Z</when><gx:coord>1 2 3</gx:coord>"
       "</gx:Track></Placemark>",
       false},
  };
  testing::ScratchDir dir;
  for (const Case& c : cases) {
    const size_t mark = c.Fragment.find('|');
    const std::string fragment = c.Fragment.substr(0, mark) + c.Fragment.substr(mark + 1);
    for (const std::string& bom : {std::string(), std::string("\xEF\xBB\xBF")}) {
      for (size_t shift = 0; shift < 6; ++shift) {
        // The marked byte starts the second block, or comes shift bytes
        // before its start.
        const std::string open = Kml("").substr(0, Kml("").size() - 6) + "<Folder><description>";
        const size_t at = TKmlFileBlocks::kBlock + bom.size() - shift - mark;
        const std::string filler(at - bom.size() - open.size() - 14, 'x');
        const std::string text =
            bom + open + filler + "</description>" + fragment + "</Folder></kml>";
        ASSERT_EQ(text.find(fragment), at) << c.Fragment;
        const std::string path = dir.Write("cut.kml", text);
        const std::string blocks = ReadInBlocks(path);
        if (c.Whole)
          EXPECT_TRUE(blocks == "whole") << c.Fragment << " shift " << shift;
        else
          EXPECT_TRUE(blocks == ReadWhole(path))
              << c.Fragment << " shift " << shift << ": " << blocks.substr(0, 40);
      }
    }
  }
}

// Constructs longer than a block, one beyond the bounds, a text to decode
// found late (read again from the start, decoded), and the ends of a file; a text that is much of
// the file is passed on to be loaded whole, unless it is the text of a coordinates element alone (a
// long path), which is collected apart from the parser.
TEST(KmlFileReader, LongConstructsFaultsAndLateSurprisesReadTheSame) {
  const size_t big = TKmlFileBlocks::kBlock * 5 / 2;
  std::string attributes;
  for (int i = 0; i < 257; ++i)
    attributes += " a" + std::to_string(i) + "=\"" + std::string(2000, 'v') + "\"";
  std::string coordinates;
  while (coordinates.size() < big) coordinates += "12.5,45.25,100 ";
  const std::string placemarks = [] {
    std::string s;
    for (int i = 0; i < 3000; ++i)
      s += "<Placemark><name>p" + std::to_string(i) + "</name>" + kPoint + "</Placemark>";
    return s;
  }();
  struct Case {
    std::string Text;
    bool Whole;
  };
  const Case cases[] = {
      {Kml("<!--" + std::string(big, 'c') + "- -->" + placemarks), false},
      {Kml("<Folder><description><![CDATA[" + std::string(big, '<') + "]]></description>" +
           placemarks + "</Folder>"),
       false},
      {Kml("<Folder id=\"" + std::string(big, 'i') + "\">" + placemarks + "</Folder>"), false},
      {Kml("<Placemark><LineString><coordinates>" + coordinates +
           "</coordinates></LineString></Placemark>"),
       false},
      {Kml(placemarks + "<Folder" + attributes + ">" + placemarks + "</Folder>"), false},
      {Kml(placemarks + "<Folder" + attributes.substr(0, attributes.size() / 2) + ">" + placemarks +
           "</Folder>"),
       false},
      {Kml(placemarks + "<Folder>" + placemarks), false},
      {Kml(placemarks) + std::string(1000, '\n'), false},
      {Kml(placemarks + "<name>\xEF\xBF\xBD</name>"), false},
      {Kml(placemarks + "<name>\xE9</name>"), false},
      {Kml(placemarks) + "\xE2\x82", false},
      {"\xEF\xBB\xBF" + Kml(placemarks + "<name>\xEF\xBF\xBD</name>"), false},
      {"\xEF\xBB\xBF" + Kml(placemarks + "<name>\xE9</name>"), false},
      {"\xFF\xFE" + Utf16(Kml(placemarks + "<name>\xF0\x9F\x98\x80</name>"), false), false},
      {"\xEF\xBB\xBF", false},
      {"", false},
      {"\r\n", false},
      {Kml(placemarks + "<track/>"), false},
      {Kml(placemarks +
           "<Placemark><gx:Track><when>2020-01-01T00:00:00Z</when><gx:coord>1 2 3"
           "</gx:coord></gx:Track></Placemark>" +
           placemarks),
       false},
      {Kml("<Placemark><LineString><coordinates>" + coordinates + coordinates +
           "</coordinates></LineString></Placemark>"),
       false},
      {Kml("<Placemark><LineString><coordinates>" + coordinates + coordinates + "<!-- -->" +
           coordinates + coordinates + "</coordinates></LineString></Placemark>"),
       true},
      {Kml("<Placemark><description>" + coordinates + coordinates + "</description></Placemark>"),
       true},
  };
  testing::ScratchDir dir;
  for (const Case& c : cases) {
    const std::string path = dir.Write("long.kml", c.Text);
    const std::string label = c.Text.substr(0, 60) + "... " + std::to_string(c.Text.size());
    if (c.Whole)
      EXPECT_EQ(ReadInBlocks(path), "whole") << label;
    else
      EXPECT_TRUE(ReadInBlocks(path) == ReadWhole(path)) << label;
  }
}

// The text of a coordinates element is collected apart from the parser
// until anything else comes inside it: whatever comes, the tree is the one
// of the whole document read at once, on the streaming roads alike.
TEST(KmlFileReader, CoordinatesOfEveryShapeReadTheSame) {
  const auto line = [](const std::string& inside) {
    return Kml("<Placemark><name>p</name><LineString><coordinates>" + inside +
               "</coordinates></LineString></Placemark>" + kPoint);
  };
  const std::string cases[] = {
      line("1,2,3 <!-- c --> 4,5,6"),
      line("<!-- c -->1,2,3 4,5,6"),
      line("1,2,3 <![CDATA[4,5,6]]> 7,8,9"),
      line("1,2,3&#32;4&#x2C;5,6 &amp; 7,8&lt;9"),
      line("1,2,3 <b>4,5,6</b> 7,8,9"),
      line("1,2,3 <coordinates>4,5,6</coordinates> 7,8,9"),
      line("1,2<?pi x?>,3 4,5,6"),
      line("1,2,3 &undefined; 4,5,6"),
      line(" \n\t "),
      line(""),
      Kml("<Placemark><LineString><coordinates>1,2,3 4,5,6</LineString></Placemark>"),
      Kml("<Placemark><Point><coordinates> 1,2,3\n</coordinates></Point></Placemark>"),
      Kml("<Folder><coordinates>1,2</coordinates><name>n</name><Placemark>" + kPoint +
          "</Placemark></Folder>"),
      Kml("<Placemark><description><coordinates>1,2,3</coordinates> x</description>" + kPoint +
          "</Placemark>"),
      "<coordinates>1,2,3 4,5,6</coordinates>",
      "<coordinates>1,2,3 4,5,6",
  };
  testing::ScratchDir dir;
  for (const std::string& text : cases) {
    const std::string path = dir.Write("coordinates.kml", text);
    const std::string whole = ReadWhole(path);
    EXPECT_EQ(ReadInBlocks(path), whole) << text;
    std::string loaded;
    ASSERT_EQ(LoadTextFile(path, loaded, NoFeedback()), TLoadTextResult::Ok);
    TKmlReadOptions options;
    options.TimeContext = kTime;
    options.Streaming = true;
    TKmlTree tree;
    EXPECT_EQ(KmlTreeJson(tree, ReadKmlDocument(loaded, tree, options)), whole) << text;
  }
}

// Recorded tracks of every shape, cut everywhere (blocks down to a byte):
// their points lifted as the blocks come give the tree and the result of the
// whole text, whose points are lifted at once.
TEST(KmlFileReader, RecordedTracksOfEveryShapeReadTheSameWhereverCut) {
  testing::ScratchDir dir;
  for (const std::string& shape : testing::TrackShapes()) {
    std::string crlf;
    for (const char c : shape) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // Decoded as they come, too; one byte of the code page at the end has
    // the file read again after its tracks were lifted.
    std::vector<std::string> texts = Utf16Shapes(shape);
    texts.insert(texts.end(), {shape, "\xEF\xBB\xBF" + shape, crlf, shape + "<!--\xE9-->"});
    for (const std::string& text : texts) {
      const std::string path = dir.Write("track.kml", text);
      const std::string whole = ReadWhole(path);
      for (const size_t block : {size_t{0}, size_t{1}, size_t{2}, size_t{3}, size_t{7}, size_t{61}})
        EXPECT_TRUE(ReadInBlocks(path, block) == whole)
            << text << "\nin blocks of " << block << ":\n"
            << ReadInBlocks(path, block) << "\nwhole:\n"
            << whole;
    }
  }
}

// The points of lifted tracks, printed.
std::string PrintLifted(TLiftedPoints& lifted) {
  std::string out;
  for (TTrackPoints& track : lifted.Tracks) {
    TPathPoints points;
    track.MoveTo(points, false);
    for (size_t i = 0; i < points.size(); ++i) {
      out += std::string(points.Lon(i)) + "," + std::string(points.Lat(i)) + "," +
             std::string(points.Alt(i));
      const TDateTimeZ t = points.Time(i);
      out += t.Exists ? " " + std::to_string(t.DateTime) + " " + std::to_string(t.TimeZone) : "";
      out += "\n";
    }
    out += "--\n";
  }
  return out;
}

// The lifting fed a piece at a time gives the same text and points wherever
// the pieces are cut; where every track is lifted, those of the lifting of
// the whole text.
TEST(KmlFileReader, TheLiftingGivesTheSameWhereverItsPiecesAreCut) {
  const auto lift = [](const std::string& text, size_t piece) {
    TLiftedPoints lifted;
    std::string out;
    TTrackLifter lifter(1024, kTime, lifted, text.size());
    size_t at = 0;
    do {
      const std::string_view part = std::string_view(text).substr(at, piece);
      at += part.size();
      lifter.Add(part, at == text.size(), out);
    } while (at < text.size());
    return out + "\n" + PrintLifted(lifted);
  };
  const std::vector<std::string> shapes = testing::TrackShapes();
  for (const std::string& text : shapes) {
    const std::string once = lift(text, text.size());
    for (const size_t piece : {1, 2, 3, 5, 11})
      EXPECT_EQ(lift(text, piece), once) << text << "\nin pieces of " << piece;
  }
  for (const std::string& text : {shapes[0], shapes[1]}) {
    std::string out;
    TLiftedPoints lifted;
    ASSERT_TRUE(LiftTrackPoints(text, 1024, kTime, out, lifted));
    EXPECT_EQ(lift(text, 7), out + "\n" + PrintLifted(lifted));
  }
}

// A feedback that writes down the progress it is told and answers true a
// given number of times, then false.
class TStoppingFeedback : public IWorkFeedback {
 public:
  explicit TStoppingFeedback(int answers) : Answers_(answers) {}
  std::vector<std::pair<uint64_t, uint64_t>> Told;
  bool ShowProgress(uint64_t done, uint64_t total) override {
    Told.emplace_back(done, total);
    return Answers_-- > 0;
  }

 private:
  int Answers_;
};

std::string ManyPlacemarks(size_t bytes) {
  std::string body;
  for (int i = 0; body.size() < bytes; ++i)
    body += "<Placemark><name>p" + std::to_string(i) + "</name>" + kPoint + "</Placemark>";
  return Kml("<Folder>" + body + "</Folder>");
}

TEST(KmlFileReader, TellsItsProgressAndStopsWhenAskedTo) {
  testing::ScratchDir dir;
  const std::string path = dir.Write("big.kml", ManyPlacemarks(TKmlFileBlocks::kBlock * 4));
  const uint64_t size = fs::file_size(path);
  TKmlReadOptions options;
  options.TimeContext = kTime;
  options.ShowsProgress = true;
  options.ProgressInterval = std::chrono::milliseconds(0);
  {
    TStoppingFeedback feedback(1000);
    TKmlTree tree;
    const TKmlFileReadResult r = ReadKmlFile(TReadOnlyFile(path), tree, options, feedback);
    EXPECT_EQ(KmlTreeJson(tree, static_cast<TKmlReadResult>(r)), ReadWhole(path));
    ASSERT_GE(feedback.Told.size(), 5u);
    EXPECT_EQ(feedback.Told.front().first, 0u);
    for (size_t i = 0; i < feedback.Told.size(); ++i) {
      EXPECT_EQ(feedback.Told[i].second, size);
      EXPECT_LE(feedback.Told[i].first, size);
      if (i > 0) {
        EXPECT_GT(feedback.Told[i].first, feedback.Told[i - 1].first);
      }
    }
  }
  // A track found after the first block has the file read again from its
  // start: the progress never goes back.
  {
    const std::string text = ManyPlacemarks(TKmlFileBlocks::kBlock * 2);
    const std::string late = dir.Write(
        "late.kml", text.substr(0, text.size() - 6) +
                        "<Placemark><gx:Track><when>2020-01-01T00:00:00Z</when><gx:coord>1 2 3"
                        "</gx:coord></gx:Track></Placemark>" +
                        text.substr(text.size() - 6));
    TStoppingFeedback feedback(1000);
    TKmlTree tree;
    const TKmlFileReadResult r = ReadKmlFile(TReadOnlyFile(late), tree, options, feedback);
    EXPECT_EQ(KmlTreeJson(tree, static_cast<TKmlReadResult>(r)), ReadWhole(late));
    ASSERT_GE(feedback.Told.size(), 3u);
    for (size_t i = 1; i < feedback.Told.size(); ++i)
      EXPECT_GE(feedback.Told[i].first, feedback.Told[i - 1].first);
  }
  for (const int answers : {0, 2}) {
    TStoppingFeedback feedback(answers);
    TKmlTree tree;
    EXPECT_EQ(ReadKmlFile(TReadOnlyFile(path), tree, options, feedback),
              TKmlFileReadResult::Cancelled);
    EXPECT_EQ(feedback.Told.size(), static_cast<size_t>(answers) + 1);
    EXPECT_TRUE(tree.Empty());
    EXPECT_EQ(tree.NodeCount(), 0u);
  }
  // At most once per interval; never without being asked for.
  options.ProgressInterval = std::chrono::hours(1);
  TStoppingFeedback once(1000);
  TKmlTree tree;
  EXPECT_EQ(ReadKmlFile(TReadOnlyFile(path), tree, options, once), TKmlFileReadResult::Ok);
  EXPECT_EQ(once.Told.size(), 1u);
  options.ShowsProgress = false;
  TStoppingFeedback never(0);
  TKmlTree other;
  EXPECT_EQ(ReadKmlFile(TReadOnlyFile(path), other, options, never), TKmlFileReadResult::Ok);
  EXPECT_TRUE(never.Told.empty());
}

// A load cancelled (the size from which a load tells its progress lowered
// to nothing) says so, once, and leaves the tree empty; for a KMZ the
// extracted document goes too. Below that size nothing is told. A document
// loaded whole is cancelled alike.
TEST(KmlFileReader, ACancelledLoadLeavesAnEmptyTreeAndSaysSo) {
  testing::ScratchDir dir;
  testing::ScratchDir temp;
  const std::string text = ManyPlacemarks(TKmlFileBlocks::kBlock * 2);
  std::string utf16 = "\xFF\xFE";
  for (const char c : text) utf16 += std::string{c, '\0'};
  const std::string track =
      "<Placemark><gx:Track><when>2020-01-01T00:00:00Z</when><gx:coord>1 2 3</gx:coord>"
      "</gx:Track></Placemark>";
  // Read in blocks (as it is, and decoded), and loaded whole (with a track to
  // lift).
  for (const std::string& path :
       {dir.Write("big.kml", text), std::string(MAROVEL_TEST_DATA "/trip.kmz"),
        dir.Write("utf16.kml", utf16),
        dir.Write("track.kml", text.substr(0, text.size() - 6) + track + "</kml>")}) {
    testing::TRecordingMessages messages;
    TStoppingFeedback feedback(0);
    TLoadEnvironment env;
    env.TempFolder = temp.Folder();
    env.Messages = &messages;
    env.Feedback = &feedback;
    env.Time = kTime;
    env.ShowsProgress = [](uint64_t) { return true; };
    TKmlTree tree;
    const TLoadOutcome outcome = LoadKmlInto(path, tree, env);
    EXPECT_EQ(outcome.Status, TLoadStatus::Cancelled) << path;
    EXPECT_TRUE(outcome.Failed());
    EXPECT_TRUE(tree.Empty());
    EXPECT_EQ(messages.Shown,
              std::vector<std::string>{std::string(MessageCaption) + "|" +
                                       std::to_string(IconInformation) + "|" +
                                       std::to_string(ButtonOk) + "|Loading cancelled.|"});
    EXPECT_EQ(feedback.Told.size(), 1u);
    EXPECT_TRUE(temp.Names().empty());

    env.ShowsProgress = ShowsLoadProgress;
    TStoppingFeedback quiet(0);
    env.Feedback = &quiet;
    messages.Shown.clear();
    TKmlTree loaded;
    EXPECT_EQ(LoadKmlInto(path, loaded, env).Status, TLoadStatus::Loaded);
    EXPECT_FALSE(loaded.Empty());
    EXPECT_TRUE(quiet.Told.empty());
    EXPECT_TRUE(messages.Shown.empty());
  }
}

}  // namespace
}  // namespace marovel
