// End-to-end runs of "marovel-cli gpx": the written files, the messages and
// exit statuses, and the save that leaves an existing file alone on failure.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "cli/CliHarness.h"
#include "core/GpxSchema.h"
#include "core/ZipBuilder.h"

namespace {

using namespace cli_test;

const std::string kData = MAROVEL_TEST_DATA;

// The points of a GPX file's three lists, each as "lat,lon" pairs separated
// by blanks, in file order (the points of all routes, or of all tracks, one
// after the other).
struct TPoints {
  std::string Waypoints, Routes, Tracks;
};

// The points of trip.kml.
const std::string kHuts = "37.0611,-3.3106 37.0702,-3.3301";
const std::string kDay1 = "37.0900,-3.3950 37.0850,-3.3800 37.0780,-3.3600 37.0611,-3.3106";
const std::string kDay2 = "37.0611,-3.3106 37.0550,-3.3000 37.0550,-3.3000 37.0530,-3.3110";

// "lat,lon" pairs with every number written with six decimals, as GPSBabel
// prints them.
std::string SixDecimals(const std::string& pairs) {
  std::istringstream in(pairs);
  std::string pair, out;
  while (in >> pair) {
    const size_t comma = pair.find(',');
    char text[80];
    std::snprintf(text, sizeof text, "%.6f,%.6f", std::stod(pair.substr(0, comma)),
                  std::stod(pair.substr(comma + 1)));
    out += (out.empty() ? "" : " ") + std::string(text);
  }
  return out;
}

class GpxTest : public CliTest {
 protected:
  // Runs "gpx FILE OUT ACTIONS", the actions given as shell text.
  TRun Gpx(const fs::path& file, const fs::path& out, const std::string& actions = "") {
    return Run("gpx " + Quoted(file.string()) + " " + Quoted(out.string()) + " " + actions);
  }

  // A written GPX file is valid against the GPX 1.1 schema, and GPSBabel
  // reads it back with these points.
  void ExpectGpx(const fs::path& gpx, const TPoints& points) {
    const fs::path log = Dir / ".check-log", csv = Dir / ".check.csv";
    std::string invalid;
    EXPECT_TRUE(marovel::testing::GpxSchemaValid(gpx.string(), invalid)) << invalid;
    const std::pair<const char*, const std::string*> lists[] = {
        {"-w", &points.Waypoints}, {"-r", &points.Routes}, {"-t", &points.Tracks}};
    for (const auto& [flag, expected] : lists) {
      ASSERT_EQ(
          std::system(("gpsbabel " + std::string(flag) + " -i gpx -f " + Quoted(gpx.string()) +
                       " -o unicsv -F " + Quoted(csv.string()) + " 2>" + Quoted(log.string()))
                          .c_str()),
          0)
          << ReadAll(log);
      std::istringstream lines(ReadAll(csv));
      std::string line, read;
      std::getline(lines, line);
      ASSERT_EQ(line.rfind("No,Latitude,Longitude", 0), 0u) << line;
      while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        // No, Latitude, Longitude come first, before any quoted text.
        const size_t a = line.find(','), b = line.find(',', a + 1), c = line.find(',', b + 1);
        read += (read.empty() ? "" : " ") + line.substr(a + 1, b - a - 1) + "," +
                line.substr(b + 1, c == std::string::npos ? c : c - b - 1);
      }
      EXPECT_EQ(SixDecimals(read), SixDecimals(*expected)) << flag;
    }
    fs::remove(log);
    fs::remove(csv);
  }
};

TEST_F(GpxTest, RunsOnTheTripWriteTheGoldenFiles) {
  // Each golden file is the output of
  //   MAROVEL_NOW=2016-05-28T14:02:09+02:00 marovel-cli gpx FILE OUT ACTIONS
  struct Row {
    const char* file;
    const char* actions;
    const char* golden;
    const char* out;
    TPoints points;
  };
  const Row rows[] = {
      {"trip.kml",
       "add-all-waypoints-on-this-folder 1/1 add-this-segment-as-a-track 1/2/1 "
       "add-this-track 1/2/2 add-this-track-as-a-route 1/2/2 add-all-waypoints-as-a-track 1/1/2",
       "trip-tracks.gpx",
       "",
       {kHuts, kDay2, kDay1 + " " + kDay2 + " " + kHuts}},
      // Waypoint names made unique across commands; the time of a path's
      // placemark goes to its first and last waypoint; a folder dropped twice.
      {"trip.kmz",
       "drop 1/1 drop 1/1 add-all-waypoints 1/2/1/2 add-all-waypoints-on-this-track 1/2/2 "
       "drop 1/2/3/4 drop 1/2/1 count-waypoints 1/2/3 count-waypoints 1",
       "trip-drops.gpx",
       "4 waypoints\n14 waypoints\n",
       {kDay1 + " " + kDay2 + " 37.06,-3.31", kHuts + " " + kHuts, kDay1}},
      {"trip.kmz", "", "metadata-only.gpx", "", {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.golden);
    const fs::path out = Dir / "out.gpx";
    const TRun run = Gpx(kData + "/" + r.file, out, r.actions);
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Out, r.out);
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(ReadAll(out), ReadAll(kData + "/golden/" + r.golden));
    ExpectGpx(out, r.points);
    EXPECT_TRUE(TempFolderEmpty());
  }
}

TEST_F(GpxTest, MessagesAndExitStatuses) {
  const std::string trip = kData + "/trip.kml";
  const std::string misc =
      Write("misc.kml",
            "<kml><Document><name>Doc</name>"
            "<Folder><name>Empty</name></Folder>"
            "<Folder><name>One</name><Placemark><name>P</name>"
            "<Point><coordinates>1,2</coordinates></Point></Placemark></Folder>"
            "<Placemark><name>Pins</name><MultiGeometry>"
            "<Point><coordinates>3,4</coordinates></Point>"
            "<Point><coordinates>5,6</coordinates></Point>"
            "</MultiGeometry></Placemark></Document></kml>")
          .string();
  const std::string emptyRoot = Write("empty-root.kml", "<kml></kml>").string();
  const std::string broken = Write("broken.kml", "<kml><Document>").string();
  const std::string notZip = Write("notzip.kmz", "this is not an archive at all").string();
  const std::string other = Write("track.gpx", "<gpx/>").string();
  const std::string missing = (Dir / "missing.kml").string();
  const std::vector<std::string> fixtures = Names(Dir);

  const std::string noWaypoints = " does not have waypoints, cannot continue.\n";
  struct Row {
    std::string file;
    const char* actions;
    int status;
    const char* out;
    std::string err;
    TPoints points;  // of the written file, for status 0
  };
  // clang-format off
  const Row rows[] = {
      {trip, "count-waypoints 1/2/2", 0, "4 waypoints\n", "", {}},
      {trip, "count-waypoints 1/1/1/1", 0, "0 waypoints\n", "", {}},
      {trip, "add-all-waypoints-on-this-folder 1/2", 0, "", "The folder \"Tracks\"" + noWaypoints, {}},
      {trip, "add-this-folder-as-a-route 1/2 add-this-waypoint 1/1/1", 0, "", "The route \"Tracks\"" + noWaypoints, {"37.0611,-3.3106", "", ""}},
      {misc, "drop 1/1", 0, "", "Folder \"Empty\" does not have waypoints. Please verify and try it again...\n", {}},
      {misc, "add-this-folder-as-a-route 1/2", 0, "", "The route \"One\" has only one waypoint, cannot continue.\n", {}},
      {misc, "add-this-track 1/3", 0, "", "The track \"Pins\"" + noWaypoints, {}},
      {misc, "add-this-track-as-a-route 1/3", 0, "", "The track \"Pins\"" + noWaypoints, {}},
      {emptyRoot, "", 0, "", "No items found.\n", {}},
      {missing, "drop 1", 1, "", "Cannot open file\n", {}},
      {broken, "", 1, "", "Selected file is not a valid XML file.\n", {}},
      {notZip, "", 1, "", "KMZ structure error\nKML file not found.\n", {}},
      {other, "", 1, "", other + ": not a KML or KMZ file\n", {}},
  };
  // clang-format on
  for (const Row& r : rows) {
    SCOPED_TRACE(fs::path(r.file).filename().string() + " " + r.actions);
    const fs::path out = Dir / "out.gpx";
    const TRun run = Gpx(r.file, out, r.actions);
    EXPECT_EQ(run.Status, r.status);
    EXPECT_EQ(run.Out, r.out);
    EXPECT_EQ(run.Err, r.err);
    if (r.status == 0) {
      ExpectGpx(out, r.points);
      fs::remove(out);
    } else {
      EXPECT_FALSE(fs::exists(out));
    }
    EXPECT_EQ(Names(Dir), fixtures);
    EXPECT_TRUE(TempFolderEmpty());
  }
}

// A name holding a line break, quoted in a message, prints escaped as the
// tree prints it: every message stays one line.
TEST_F(GpxTest, MessagesKeepOneLineEach) {
  const std::string kml = Write("breaks.kml",
                                "<kml><Document><name>D</name><Placemark><name>x\ny&#13;z</name>"
                                "<MultiGeometry><Point><coordinates>3,4</coordinates></Point>"
                                "</MultiGeometry></Placemark></Document></kml>")
                              .string();
  TRun run = Gpx(kml, Dir / "out.gpx", "add-this-track 1/1");
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Err, "The track \"x\\ny\\rz\" does not have waypoints, cannot continue.\n");
  const std::string other = Write("a\nb.gpx", "<gpx/>").string();
  run = Gpx(other, Dir / "out.gpx");
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err, (Dir / "a\\nb.gpx").string() + ": not a KML or KMZ file\n");
  run = Gpx(kml, Dir / "out.gpx", Quoted("add-this\ntrack") + " 1/1");
  EXPECT_EQ(run.Status, 2);
  EXPECT_EQ(run.Err, "marovel-cli: gpx: add-this\\ntrack 1/1: unknown action\n");
}

// A recorded track keeps its times, with their offsets; points without
// valid coordinates are left out with one message per command.
TEST_F(GpxTest, RecordedTrackTimesAndLeftOutPoints) {
  const fs::path file = Write(
      "ride.kml",
      "<kml xmlns=\"http://www.opengis.net/kml/2.2\" "
      "xmlns:gx=\"http://www.google.com/kml/ext/2.2\">"
      "<Document><name>Doc</name><Placemark><name>Ride</name><gx:Track>"
      "<when>2010-05-28T02:02:09Z</when><when>2010-05-28T02:02:35+02:00</when>"
      "<when>2010-05-28T02:02:44-03:30</when><gx:coord>-122.207881 37.371915 156</gx:coord>"
      "<gx:coord>-122.205712 37.373288 152</gx:coord><gx:coord>-122.204678 37.373939 147"
      "</gx:coord></gx:Track></Placemark><Folder><name>Places</name>"
      "<Placemark><name>Good</name><Point><coordinates>2.5,48.8</coordinates></Point></Placemark>"
      "<Placemark><name>Home</name><Point><coordinates/></Point></Placemark>"
      "<Placemark><name>Far</name><Point><coordinates>2,100</coordinates></Point></Placemark>"
      "</Folder><Placemark><name>Day</name><gx:MultiTrack><gx:Track>"
      "<when>2010-05-29T08:00:00+05:30</when><gx:coord>1 2 3</gx:coord></gx:Track><gx:Track>"
      "<when>2010-05-29T09:00:00+05:30</when><gx:coord>4 5 6</gx:coord></gx:Track>"
      "</gx:MultiTrack></Placemark></Document></kml>");
  const TRun tree = Run("tree " + Quoted(file.string()));
  EXPECT_EQ(tree.Status, 0);
  EXPECT_NE(tree.Out.find("\n  [6] Ride\n    [5] Point 1\n      [8] Lat: 37.371915\n"),
            std::string::npos)
      << tree.Out;
  EXPECT_NE(tree.Out.find("\n  [4] Day\n    [6] Path (1 points)\n"), std::string::npos) << tree.Out;
  const fs::path out = Dir / "out.gpx";
  const TRun run = Gpx(file, out,
                       "add-this-segment-as-a-track 1/1 add-all-waypoints-on-this-folder 1/2 "
                       "add-this-waypoint 1/2/2 add-this-track 1/3");
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Err,
            "2 points do not have valid coordinates, they were left out.\n"
            "1 point does not have valid coordinates, it was left out.\n");
  ExpectGpx(out, {"48.8,2.5", "",
                  "37.371915,-122.207881 37.373288,-122.205712 37.373939,-122.204678 2,1 5,4"});
  const std::string gpx = ReadAll(out);
  for (const char* time : {"2010-05-28T02:02:09Z", "2010-05-28T02:02:35+02:00",
                           "2010-05-28T02:02:44-03:30", "2010-05-29T09:00:00+05:30"})
    EXPECT_NE(gpx.find(std::string("<time>") + time + "</time>"), std::string::npos) << time;
}

TEST_F(GpxTest, UsageErrorsNameTheActionAndNode) {
  const std::string trip = kData + "/trip.kml";
  const char* const noNode = "no such node";
  const char* const refused = "the lists refuse this node";
  const char* const notOffered = "the menu does not offer this action for this node";
  struct Row {
    const char* actions;
    const char* named;  // the pair the message names
    const char* why;
  };
  // clang-format off
  const Row rows[] = {
      {"frobnicate 1", "frobnicate 1", "unknown action"},
      {"drop 0", "drop 0", noNode},
      {"drop 1/x", "drop 1/x", noNode},
      {"drop 1/", "drop 1/", noNode},
      {"drop ''", "drop ", noNode},
      {"drop 2", "drop 2", noNode},
      {"drop 1/1/1/1/1", "drop 1/1/1/1/1", noNode},  // below a leaf
      {"drop 1", "drop 1", refused},                  // the document
      {"drop 1/1/1/1", "drop 1/1/1/1", refused},      // a Lat line
      {"drop 1/3", "drop 1/3", refused},              // an overlay
      {"add-this-waypoint 1/1", "add-this-waypoint 1/1", notOffered},
      {"add-this-track 1/2/1", "add-this-track 1/2/1", notOffered},
      {"add-this-segment-as-a-track 1/2/2", "add-this-segment-as-a-track 1/2/2", notOffered},
      {"add-this-folder-as-a-route 1", "add-this-folder-as-a-route 1", notOffered},
      {"add-all-waypoints 1/1/1/1", "add-all-waypoints 1/1/1/1", notOffered},
      // Every pair is checked before the first runs: nothing is counted.
      {"count-waypoints 1 drop 1", "drop 1", refused},
      {"add-this-waypoint 1/1/1 drop 9", "drop 9", noNode},
  };
  // clang-format on
  for (const Row& r : rows) {
    SCOPED_TRACE(r.actions);
    const TRun run = Gpx(trip, Dir / "out.gpx", r.actions);
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, "marovel-cli: gpx: " + std::string(r.named) + ": " + r.why + "\n");
    EXPECT_FALSE(fs::exists(Dir / "out.gpx"));
  }
  // A pair cut short, and no OUT at all.
  for (const char* actions : {"drop", "add-this-waypoint 1/1/1 drop"}) {
    const TRun run = Gpx(trip, Dir / "out.gpx", actions);
    EXPECT_EQ(run.Status, 2) << actions;
    EXPECT_EQ(run.Err.rfind("marovel-cli: gpx: ", 0), 0u) << run.Err;
    EXPECT_FALSE(fs::exists(Dir / "out.gpx"));
  }
  const TRun run = RunArgs({"gpx", trip});
  EXPECT_EQ(run.Status, 2);
  EXPECT_EQ(run.Err.rfind("marovel-cli: gpx: ", 0), 0u) << run.Err;
}

TEST_F(GpxTest, AConversionErrorEndsTheRunWithoutWriting) {
  // The reader turns the description into "&amp;#0;", the command's second
  // conversion meets "&#0;".
  const fs::path kml =
      Write("bad.kml",
            "<kml><Document><name>Doc</name><Folder><name>Bad</name>"
            "<Placemark><name>P1</name><Point><coordinates>1,1</coordinates></Point>"
            "</Placemark><Placemark><name>P2</name>"
            "<description>&amp;amp;amp;#0;</description>"
            "<Point><coordinates>2,2</coordinates></Point></Placemark>"
            "</Folder></Document></kml>");
  const fs::path out = Write("out.gpx", "old");
  // The run ends at the failing command: nothing of it or of the earlier
  // ones is written, and the later count does not run.
  for (const char* actions : {"add-this-waypoint 1/1/2",
                              "add-this-waypoint 1/1/1 add-all-waypoints-on-this-folder 1/1 "
                              "count-waypoints 1",
                              "drop 1/1"}) {
    const TRun run = Gpx(kml, out, actions);
    EXPECT_EQ(run.Status, 1) << actions;
    EXPECT_EQ(run.Out, "") << actions;
    EXPECT_EQ(run.Err.rfind("The item could not be converted.", 0), 0u) << run.Err;
    EXPECT_EQ(run.Err.find('\n'), run.Err.size() - 1) << run.Err;
    EXPECT_EQ(ReadAll(out), "old") << actions;
  }
  // Track points carry no texts: the folder converts as a track.
  const TRun run = Gpx(kml, out, "add-this-folder-as-a-track 1/1");
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Err, "");
  ExpectGpx(out, {"", "", "1,1 2,2"});
  EXPECT_EQ(Names(Dir), (std::vector<std::string>{"bad.kml", "out.gpx", "tmp"}));
  EXPECT_TRUE(TempFolderEmpty());
}

TEST_F(GpxTest, TheSaveReplacesOutWholeOrNotAtAll) {
  const std::string trip = kData + "/trip.kml";
  // The message carries the system's reason after a blank, on the same line.
  const auto save = [](int error) {
    return std::string("Error saving GPX file. ") + std::strerror(error) + "\n";
  };

  // A successful run replaces an existing file.
  const fs::path out = Write("out.gpx", "old");
  TRun run = Gpx(trip, out, "add-this-waypoint 1/1/1");
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Err, "");
  ExpectGpx(out, {"37.0611,-3.3106", "", ""});

  // OUT's folder does not exist.
  run = Gpx(trip, Dir / "nowhere" / "out.gpx", "add-this-waypoint 1/1/1");
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err, save(ENOENT));
  EXPECT_FALSE(fs::exists(Dir / "nowhere"));

  // OUT is a folder: it stays, with what it holds.
  fs::create_directory(Dir / "folder.gpx");
  Write("folder.gpx/kept", "kept");
  run = Gpx(trip, Dir / "folder.gpx", "add-this-waypoint 1/1/1");
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err, save(EISDIR));
  EXPECT_EQ(Names(Dir / "folder.gpx"), std::vector<std::string>{"kept"});
  EXPECT_EQ(ReadAll(Dir / "folder.gpx" / "kept"), "kept");

  // OUT's folder cannot be written to (permissions do not hold back root).
  if (::geteuid() != 0) {
    fs::create_directory(Dir / "locked");
    Write("locked/out.gpx", "old");
    fs::permissions(Dir / "locked", fs::perms::owner_write, fs::perm_options::remove);
    run = Gpx(trip, Dir / "locked" / "out.gpx", "add-this-waypoint 1/1/1");
    fs::permissions(Dir / "locked", fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, save(EACCES));
    EXPECT_EQ(ReadAll(Dir / "locked" / "out.gpx"), "old");
    EXPECT_EQ(Names(Dir / "locked"), std::vector<std::string>{"out.gpx"});
    fs::remove_all(Dir / "locked");
  }

  // No temporary file stays behind.
  EXPECT_EQ(Names(Dir), (std::vector<std::string>{"folder.gpx", "out.gpx", "tmp"}));
  EXPECT_TRUE(TempFolderEmpty());
}

}  // namespace

namespace {

// A KMZ archive of one doc.kml.
std::string KmzOf(const std::string& kml) {
  using namespace marovel::testing;
  return BuildZip({Entry("doc.kml", kml).Stream(Deflate(kml, 1))});
}

}  // namespace

// Blanks between inline markup, a multi-track holding a multi-geometry,
// numbers with an exponent, a time no offset within +-14:00 can name, and a
// track inside a name: what tree shows, and what gpx writes.
TEST_F(GpxTest, TextsNumbersAndTracksAsWritten) {
  const fs::path file =
      Write("fidelity.kml",
            "<kml xmlns=\"http://www.opengis.net/kml/2.2\" "
            "xmlns:gx=\"http://www.google.com/kml/ext/2.2\"><Document>"
            "<Placemark><name><![CDATA[Hello]]> <![CDATA[World]]></name>"
            "<description><b>Speed:</b> <i>12 km/h</i></description>"
            "<Point><coordinates>-8.81745695386e-17,1.5E1,12.5e1</coordinates></Point></Placemark>"
            "<Placemark><name>Ride</name><gx:MultiTrack><MultiGeometry><gx:Track>"
            "<when>2020-01-01T00:00:00Z</when><when>9999-12-31T20:00:00-23:59</when>"
            "<gx:coord>1 2 3</gx:coord><gx:coord>1E-3 2.5e-1 3.5e1</gx:coord></gx:Track>"
            "</MultiGeometry></gx:MultiTrack></Placemark>"
            "<Placemark><name>N <gx:Track><when>2020-01-01T00:00:00Z</when><gx:coord>1 2 3"
            "</gx:coord></gx:Track></name><Point><coordinates>1,2</coordinates></Point></Placemark>"
            "</Document></kml>");
  const TRun tree = Run("tree " + Quoted(file.string()));
  EXPECT_EQ(tree.Status, 0);
  EXPECT_EQ(tree.Out,
            "[0] noname\n"
            "  [2] Hello World\n"
            "    [8] Lat: 1.5E1\n"
            "    [8] Lon: -8.81745695386e-17\n"
            "    [9] Alt: 12.5e1\n"
            "  [4] Ride\n"
            "    [6] Path (2 points)\n"
            "      [5] Point 1\n"
            "        [8] Lat: 2\n"
            "        [8] Lon: 1\n"
            "        [9] Alt: 3\n"
            "      [5] Point 2\n"
            "        [8] Lat: 2.5e-1\n"
            "        [8] Lon: 1e-3\n"
            "        [9] Alt: 3.5e1\n"
            "  [2] N 2020-01-01T00:00:00Z1 2 3\n"
            "    [8] Lat: 2\n"
            "    [8] Lon: 1\n"
            "    [9] Alt: 0\n");
  const fs::path out = Dir / "out.gpx";
  const TRun run = Gpx(file, out, "add-this-waypoint 1/1 add-this-track 1/2");
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Err, "");
  ExpectGpx(out, {"15,-0.000000000000000088174570", "", "2,1 0.25,0.001"});
  const std::string gpx = ReadAll(out);
  for (const char* part :
       {"<wpt lat=\"15\" lon=\"-0.000000000000000088174570\">\n    <ele>125</ele>\n"
        "    <name>Hello World</name>\n    <cmt>Speed: 12 km/h</cmt>",
        "<trkpt lat=\"0.25\" lon=\"0.001\">\n        <ele>35</ele>\n      </trkpt>"})
    EXPECT_NE(gpx.find(part), std::string::npos) << gpx;
}

// A document whose root is a placemark or a geometry, in a KML or a KMZ,
// reads as if it stood inside a kml element.
TEST_F(GpxTest, ARootPlacemarkOrGeometryIsRead) {
  const std::string placemark =
      "<Placemark xmlns=\"http://www.opengis.net/kml/2.2\"><name>Alone</name>"
      "<Point><coordinates>1,2,3</coordinates></Point></Placemark>";
  const std::string polygon =
      "<Polygon xmlns=\"http://www.opengis.net/kml/2.2\"><outerBoundaryIs><LinearRing>"
      "<coordinates>1,2 3,4 1,2</coordinates></LinearRing></outerBoundaryIs></Polygon>";
  const struct {
    const char* Name;
    std::string Content;
    const char* Caption;
    const char* Action;
    TPoints Points;
  } cases[] = {
      {"placemark.kml", placemark, "[2] Alone\n", "add-this-waypoint 1", {"2,1", "", ""}},
      {"placemark.kmz", KmzOf(placemark), "[2] Alone\n", "add-this-waypoint 1", {"2,1", "", ""}},
      {"polygon.kml",
       polygon,
       "[10] Polygon (3 points)\n",
       "add-this-segment-as-a-track 1",
       {"", "", "2,1 4,3 2,1"}},
      {"polygon.kmz",
       KmzOf(polygon),
       "[10] Polygon (3 points)\n",
       "add-this-segment-as-a-track 1",
       {"", "", "2,1 4,3 2,1"}},
  };
  for (const auto& c : cases) {
    const fs::path file = Write(c.Name, c.Content);
    const TRun tree = Run("tree " + Quoted(file.string()));
    EXPECT_EQ(tree.Status, 0) << c.Name;
    EXPECT_EQ(tree.Out.rfind(c.Caption, 0), 0u) << c.Name << "\n" << tree.Out;
    const fs::path out = Dir / (std::string(c.Name) + ".gpx");
    EXPECT_EQ(Gpx(file, out, c.Action).Status, 0) << c.Name;
    ExpectGpx(out, c.Points);
  }
}
