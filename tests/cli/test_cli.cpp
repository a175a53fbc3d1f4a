// End-to-end runs of marovel-cli: messages, exit statuses and printed trees.
#include <string>

#include "cli/CliHarness.h"

namespace {

using namespace cli_test;

TEST_F(CliTest, TreeOfAKmzPrintsTheDocumentAndLeavesNoTemporaryFile) {
  const TRun run = Run(std::string("tree '") + MAROVEL_TEST_DATA + "/trip.kmz'");
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Err, "");
  EXPECT_EQ(run.Out.rfind("[0] Sierra weekend\n"
                          "  [1] Huts & springs\n"
                          "    [2] Refugio Elorrieta\n",
                          0),
            0u)
      << run.Out;
  EXPECT_NE(run.Out.find("    [4] Day 2\n      [6] Path (2 points)\n        [5] Point 1\n"),
            std::string::npos);
  EXPECT_NE(run.Out.find("\n  [11] Old map\n"), std::string::npos);
  EXPECT_TRUE(TempFolderEmpty());
}

TEST_F(CliTest, KmlAndKmzOfTheSameDocumentPrintTheSameTree) {
  const std::string data = MAROVEL_TEST_DATA;
  EXPECT_EQ(Run("tree --json '" + data + "/trip.kml'").Out,
            Run("tree --json '" + data + "/trip.kmz'").Out);
}

TEST_F(CliTest, FailuresPrintTheWindowsMessagesAndAnEmptyTree) {
  struct Row {
    const char* name;
    std::string bytes;
    int status;
    const char* err;
    const char* json;
  };
  // A start tag of more attributes than any real file holds.
  std::string crowded = "<kml><Document";
  for (int i = 0; i < 1000; ++i) crowded += " a" + std::to_string(i) + "=''";
  crowded += "><name>D</name></Document></kml>";
  const Row rows[] = {
      {"empty-root.kml", "<kml></kml>", 0, "No items found.\n",
       "{\"result\": 3,\n \"nodes\": []}\n"},
      {"nothing.kml", "<kml><Style/></kml>", 0, "", "{\"result\": 0,\n \"nodes\": []}\n"},
      {"broken.kml", "<kml><Document>", 1, "Selected file is not a valid XML file.\n",
       "{\"result\": 1,\n \"nodes\": []}\n"},
      {"crowded.kml", crowded, 1, "Selected file is not a valid XML file.\n",
       "{\"result\": 1,\n \"nodes\": []}\n"},
      {"utf32be.kml", std::string("\0\0\0<\0\0\0k", 8), 1, "Text encoding not supported\n",
       "{\"result\": null,\n \"nodes\": []}\n"},
      {"notzip.kmz", "this is not an archive at all", 1,
       "KMZ structure error\nKML file not found.\n", "{\"result\": null,\n \"nodes\": []}\n"},
  };
  for (const Row& r : rows) {
    const fs::path file = Write(r.name, r.bytes);
    const TRun run = Run("tree --json '" + file.string() + "'");
    EXPECT_EQ(run.Status, r.status) << r.name;
    EXPECT_EQ(run.Err, r.err) << r.name;
    EXPECT_EQ(run.Out, r.json) << r.name;
  }
  EXPECT_TRUE(TempFolderEmpty());
}

TEST_F(CliTest, MissingFileAndOtherExtensions) {
  TRun run = Run("tree '" + (Dir / "missing.kml").string() + "'");
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err, "Cannot open file\n");
  EXPECT_EQ(run.Out, "");

  const fs::path gpx = Write("track.gpx", "<gpx/>");
  run = Run("tree '" + gpx.string() + "'");
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err, gpx.string() + ": not a KML or KMZ file\n");

  // The extension is compared without regard to letter case.
  const fs::path upper = Write("UPPER.KML", "<kml><Document><name>D</name><x/></Document></kml>");
  run = Run("tree '" + upper.string() + "'");
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Out, "[0] D\n");
}

TEST_F(CliTest, TheTextFormPrintsEveryCaptionOnOneLine) {
  // A raw carriage return would reach the reader as a line break, so it is
  // written as a reference; a point's coordinates keep a line break inside.
  // The XML parser refuses the other control characters below U+0020.
  const fs::path kml = Write("escapes.kml",
                             "<kml><Document><name>D</name><Placemark>"
                             "<name>a\nb\tc&#13;d\x7F"
                             "e\\f\\ng</name>"
                             "<Point><coordinates>1,2,3\n4</coordinates></Point>"
                             "</Placemark></Document></kml>");
  const TRun run = Run("tree '" + kml.string() + "'");
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Out,
            "[0] D\n"
            "  [2] a\\nb\\tc\\rd\\x7Fe\\f\\ng\n"
            "    [8] Lat: 2\n"
            "    [8] Lon: 1\n"
            "    [9] Alt: 3\\n4\n");
}

// Times in the JSON form are written as the GPX writer writes them: an offset
// beyond +-14:00 as the same instant in UTC, or at +-14:00 where UTC would
// leave the years 1 to 9999.
TEST_F(CliTest, JsonTimesTakeTheGpxWritersForm) {
  const fs::path kml = Write("times.kml",
                             "<kml><Document><Placemark><TimeSpan>"
                             "<begin>2010-05-28T14:02:09+82:00</begin>"
                             "<end>9999-12-31T20:00:00-15:00</end></TimeSpan>"
                             "<Point><coordinates>1,2</coordinates></Point></Placemark>"
                             "<Placemark><TimeStamp><when>2010-05-28T14:02:09-03:30</when>"
                             "</TimeStamp><Point><coordinates>1,2</coordinates></Point>"
                             "</Placemark><Placemark><name>Beyond</name><TimeStamp>"
                             "<when>9999-12-31T20:00:00-23:59</when></TimeStamp><Point>"
                             "<coordinates>1,2</coordinates></Point></Placemark>"
                             "</Document></kml>");
  const TRun run = Run("tree --json '" + kml.string() + "'");
  EXPECT_EQ(run.Status, 0);
  for (const char* time :
       {"\"when\": \"2010-05-28T14:02:09-03:30\"", "\"begin\": \"2010-05-25T18:02:09+14:00\"",
        "\"end\": \"9999-12-31T21:00:00-14:00\"",
        // No offset within +-14:00 names it in the years 1 to 9999: no time.
        "\"name\": \"Beyond\", \"description\": \"\", \"snippet\": \"\", \"open\": \"\", "
        "\"visibility\": \"\", \"styleUrl\": \"\", \"point\": {\"lat\": \"2\", \"lon\": \"1\", "
        "\"alt\": \"0\"}, \"when\": null"})
    EXPECT_NE(run.Out.find(time), std::string::npos) << time << "\n" << run.Out;
}

TEST_F(CliTest, UsageErrorsExitWithTwo) {
  for (const char* args : {"", "tree", "tree --json", "frobnicate x.kml", "tree a.kml b.kml"}) {
    const TRun run = Run(args);
    EXPECT_EQ(run.Status, 2) << args;
    EXPECT_NE(run.Err, "") << args;
  }
  EXPECT_EQ(Run("--version").Status, 0);
  EXPECT_EQ(Run("--help").Status, 0);
}

}  // namespace
