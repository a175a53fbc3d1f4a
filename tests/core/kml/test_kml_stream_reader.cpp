// The document walked as it is parsed gives the tree and the result of the
// document parsed whole, then walked.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "TrackShapes.h"
#include "common/ConvertError.h"
#include "common/WorkFeedback.h"
#include "kml/KmlReader.h"
#include "kml/KmlTree.h"
#include "kml/KmlTreePrint.h"
#include "kml/TextDecode.h"

namespace marovel {
namespace {

namespace fs = std::filesystem;

constexpr TTimeContext kTime{40326.5, 120};

// The printed tree and result of text read by one road ("threw" when the
// reading ended with an exception), the text lent or given away.
std::string ReadBy(const std::string& text, bool streaming, bool quickTracks = true,
                   bool giveAway = false) {
  TKmlReadOptions options;
  options.TimeContext = kTime;
  options.Streaming = streaming;
  options.QuickTracks = quickTracks;
  TKmlTree tree;
  try {
    std::string given = giveAway ? text : std::string();
    const TKmlReadResult result = giveAway ? ReadKmlDocument(std::move(given), tree, options)
                                           : ReadKmlDocument(text, tree, options);
    return KmlTreeJson(tree, result);
  } catch (const EConvertError&) {
    return "threw";
  }
}

void ExpectSameTree(const std::string& text, const std::string& label) {
  for (const bool quick : {true, false}) {
    const std::string whole = ReadBy(text, false, quick);
    EXPECT_EQ(ReadBy(text, true, quick), whole)
        << label << (quick ? "" : " (tracks from the tree)");
    EXPECT_EQ(ReadBy(text, true, quick, true), whole)
        << label << (quick ? "" : " (tracks from the tree)") << " (given away)";
  }
}

std::string Kml(const std::string& content) {
  return "<kml xmlns=\"http://www.opengis.net/kml/2.2\">" + content + "</kml>";
}

TEST(KmlStreamReader, FilesOfTheTestsAndOfTheFuzzCorpusReadTheSame) {
  std::vector<fs::path> files;
  for (const fs::path& root : {fs::path(MAROVEL_TEST_DATA), fs::path(MAROVEL_FUZZ_DIR)})
    for (const auto& e : fs::recursive_directory_iterator(root))
      if (e.is_regular_file() && e.path().extension() == ".kml") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  ASSERT_GT(files.size(), 20u);
  for (const fs::path& file : files) {
    std::string text;
    if (LoadTextFile(file.string(), text, NoFeedback()) != TLoadTextResult::Ok) continue;
    ExpectSameTree(text, file.string());
  }
}

// Shapes where the order of the parse and the order of the walk part: the
// fields of a container after its children, failures before and after them,
// features inside fields, and a fault of the markup after everything else.
TEST(KmlStreamReader, FieldsAndFailuresAfterTheChildrenReadTheSame) {
  const std::string placemark =
      "<Placemark><name>P</name><Point><coordinates>1,2</coordinates></Point></Placemark>";
  const std::string badTime = "<TimeStamp><when>2010-05-28T14:02:09+0a:00</when></TimeStamp>";
  const std::string badDescription = "<description>&amp;#xZZ;</description>";
  const std::string failing = "<Placemark>" + badTime + "<Point/></Placemark>";
  const std::string cases[] = {
      Kml("<Folder>" + placemark + "<name>Late</name></Folder>"),
      Kml("<Folder><name>A</name></Folder><Folder>" + placemark + badDescription +
          "</Folder><Folder><name>B</name></Folder>"),
      Kml("<Folder><name>A</name>" + placemark + failing + placemark +
          "<description>late</description></Folder><Folder><name>B</name></Folder>"),
      Kml("<Document><Folder>" + failing + "</Folder>" + badTime + "</Document>"),
      Kml("<Document><Folder>" + placemark + badDescription + "</Folder>" + badTime +
          "</Document>"),
      Kml("<Folder>" + placemark + failing + "<a></b></Folder>"),
      Kml("<Folder>" + placemark + "</Folder>") + "<after/>",
      Kml("<Folder><name>x " + placemark + " y</name>" + placemark + "</Folder>"),
      Kml("<Folder>" + placemark + "<Folder>" + failing + "</Folder><name>Outer</name></Folder>"),
      Kml("<Folder>text</Folder><Folder><!--c--></Folder><Folder> </Folder>" + placemark),
      Kml("<Folder>text" + badTime + "</Folder>" + placemark),
      Kml("<Update><Folder><name>u</name>" + placemark + "</Folder></Update><Point/>"),
      Kml("\n <Folder>\n  <Placemark>\n <description>a <b>b</b>\n <i>c</i>\n</description>"
          "<Point><coordinates>1,2</coordinates></Point></Placemark>\n  </Folder>\n"),
      Kml(" <!--c--> "),
      Kml(""),
  };
  for (const std::string& text : cases) ExpectSameTree(text, text);
}

TEST(KmlStreamReader, ManyPlacemarksReadTheSame) {
  std::string text = "<kml><Document>";
  for (int f = 0; f < 30; ++f) {
    text += "<Folder>";
    for (int p = 0; p < 40; ++p)
      text += "<Placemark><name>p" + std::to_string(p) +
              "</name><description><![CDATA[<b>x</b>]]></description>"
              "<LineString><coordinates>1,2,3 4,5,6</coordinates></LineString></Placemark>";
    text += "<name>f" + std::to_string(f) + "</name></Folder>";
  }
  text += "</Document></kml>";
  ExpectSameTree(text, "many placemarks");
}

// A root that is itself a placemark or a geometry (walked whole once it has
// ended), blanks between inline markup and between CDATA sections in the
// texts that are read, a multi-geometry inside a multi-track, and tracks
// inside texts that are read.
TEST(KmlStreamReader, RootContentAndTextsWithMarkupReadTheSame) {
  const std::string ns =
      " xmlns=\"http://www.opengis.net/kml/2.2\""
      " xmlns:gx=\"http://www.google.com/kml/ext/2.2\"";
  const std::string track =
      "<gx:Track><when>2020-01-01T00:00:00Z</when><gx:coord>1 2 3</gx:coord></gx:Track>";
  const std::string point = "<Point><coordinates>1,2</coordinates></Point>";
  const auto kml = [&ns](const std::string& content) {
    return "<kml" + ns + ">" + content + "</kml>";
  };
  const std::string blanks(1500, ' ');
  const std::string cases[] = {
      "<Placemark" + ns + "><name>Alone</name><Point><coordinates>1,2,3</coordinates></Point>" +
          "</Placemark>",
      "<Placemark" + ns + "><name><![CDATA[Hello]]> <![CDATA[World]]></name>" + track +
          "</Placemark>",
      "<Polygon" + ns + "><outerBoundaryIs><LinearRing><coordinates>1,2 3,4 1,2</coordinates>" +
          "</LinearRing></outerBoundaryIs></Polygon>",
      "<Point" + ns + "><coordinates>1,2</coordinates></Point>",
      "<MultiGeometry" + ns + ">" + point + "<LineString><coordinates>1,2 3,4</coordinates>" +
          "</LineString></MultiGeometry>",
      "<gx:Track" + ns + "><when>2020-01-01T00:00:00Z</when><gx:coord>1 2 3</gx:coord>" +
          "</gx:Track>",
      "<gx:MultiTrack" + ns + ">" + track + track + "</gx:MultiTrack>",
      "<Placemark" + ns + "/>",
      "<Placemark" + ns + "> <!--c--> </Placemark>",
      "<Placemark" + ns + "><TimeStamp><when>2010-05-28T14:02:09+0a:00</when></TimeStamp>" + point +
          "</Placemark>",
      "<Placemark" + ns + ">" + point + "</Placemark><after/>",
      "<Placemark" + ns + "><Placemark><name>Inner</name>" + point + "</Placemark></Placemark>",
      "<Polygon" + ns + "><Folder><name>F</name></Folder></Polygon>",
      kml("<Document>\n  <Placemark>\n    <name>\n      <![CDATA[A]]>\n      <![CDATA[B]]>\n"
          "    </name>\n    <description>\n      <b>Speed:</b> <i>12 km/h</i>\n      "
          "<br/>\n    </description>\n    " +
          point + "\n  </Placemark>\n  <name> <b>D</b> <i>E</i> </name>\n</Document>"),
      kml("<Folder><description><b>x</b>" + blanks + "<i>y</i></description>" + point +
          "</Folder>"),
      kml("<Placemark><name>Ride</name><gx:MultiTrack><MultiGeometry>" + track + track +
          "</MultiGeometry></gx:MultiTrack></Placemark>"),
      kml("<Placemark><gx:MultiTrack><MultiGeometry><MultiGeometry>" + track + "</MultiGeometry>" +
          point + "</MultiGeometry></gx:MultiTrack></Placemark>"),
      kml("<Placemark><name>N " + track + "</name>" + point + "</Placemark>"),
      kml("<Folder><name>F " + track + "</name><Placemark>" + point + "</Placemark>" +
          "<description>d <p>" + track + "</p></description></Folder>"),
  };
  for (const std::string& text : cases) ExpectSameTree(text, text);
}

// Recorded tracks of every shape: lifted or read from the tree, walked as the
// document is parsed or once it is parsed whole.
TEST(KmlStreamReader, RecordedTracksOfEveryShapeReadTheSame) {
  for (const std::string& text : testing::TrackShapes()) ExpectSameTree(text, text);
}

// One path that is most of the document: the parser takes it whole, and a
// given-away text lends its memory to the path's coordinates. (Its points are
// compared directly: printing them all would take long.)
TEST(KmlStreamReader, OneBigPathReadsTheSame) {
  std::string coordinates;
  for (int i = 0; i < 120000; ++i)
    coordinates += std::to_string(i % 360 - 180) + ".25," + std::to_string(i % 170 - 85) + ",7 ";
  const std::string text = Kml("<Placemark><name>Long</name><LineString><coordinates>" +
                               coordinates + "</coordinates></LineString></Placemark>");
  const auto points = [&text](bool streaming, bool giveAway) {
    TKmlReadOptions options;
    options.Streaming = streaming;
    TKmlTree tree;
    std::string given = text;
    const TKmlReadResult result = giveAway ? ReadKmlDocument(std::move(given), tree, options)
                                           : ReadKmlDocument(text, tree, options);
    std::string out =
        std::to_string(static_cast<int>(result)) + " " + std::to_string(tree.NodeCount()) + "\n";
    const TPathPoints* path = tree.Empty() ? nullptr : tree.TopLevel(0)->PathPoints();
    for (size_t i = 0; path && i < path->size(); ++i) {
      out += path->Lon(i);
      out += ',';
      out += path->Lat(i);
      out += ',';
      out += path->Alt(i);
      out += ' ';
    }
    return out;
  };
  const std::string whole = points(false, true);
  EXPECT_GT(whole.size(), coordinates.size() / 2);
  EXPECT_EQ(points(true, false), whole);
  EXPECT_EQ(points(true, true), whole);
}

}  // namespace
}  // namespace marovel
