// End-to-end runs of "marovel-cli convert": each shape of file gives the
// bytes of the same menu entries picked one by one with "gpx"; folders of
// files with a refused one, on several threads as on one; picking by
// pattern; standard input and output; the summary.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/CliHarness.h"
#include "core/GpxSchema.h"

namespace {

using namespace cli_test;

// The folder of fixtures. trip.kml and trip.kmz are read from it and never written, so outputs and
// edited inputs go below Dir instead.
const std::string kData = MAROVEL_TEST_DATA;

// The body is pasted in as it stands, so callers must pass well-formed markup. The root declares
// the gx prefix because the rows with gx:Track and gx:MultiTrack would not parse without it.
std::string Kml(const std::string& body) {
  return "<kml xmlns=\"http://www.opengis.net/kml/2.2\" "
         "xmlns:gx=\"http://www.google.com/kml/ext/2.2\">" +
         body + "</kml>";
}

// Coordinates are in KML order, longitude first: "1,200" means longitude 1 and latitude 200, which
// is out of range and makes a point that gets left out. Neither argument is escaped.
std::string Point(const std::string& name, const std::string& coordinates) {
  return "<Placemark><name>" + name + "</name><Point><coordinates>" + coordinates +
         "</coordinates></Point></Placemark>";
}

// The coordinates are blank-separated "lon,lat" tuples. An empty string gives a path without any
// points, which the commands answer with a message instead of a track.
std::string Line(const std::string& name, const std::string& coordinates) {
  return "<Placemark><name>" + name + "</name><LineString><coordinates>" + coordinates +
         "</coordinates></LineString></Placemark>";
}

// As tree paths: the document is 1, folder A 1/1 with P at 1/1/1, folder B 1/1/2 with P at 1/1/2/1
// and L at 1/1/2/2, folder C 1/1/2/3 with Q at 1/1/2/3/1, and Top 1/2. The picks and --select
// patterns of the rows below count on this order, so moving an item changes them all.
const std::string kNestedFolders =
    Kml("<Document><name>D</name><Folder><name>A</name>" + Point("P", "1,2") +
        "<Folder><name>B</name>" + Point("P", "3,4") + Line("L", "1,2 3,4 5,6") +
        "<Folder><name>C</name>" + Point("Q", "5,6") + "</Folder></Folder></Folder>" +
        Point("Top", "7,8") + "</Document>");

// Adds the schema check to the common fixture. The byte comparisons only show that two outputs
// agree; this shows that what they agree on is valid GPX.
class ConvertTest : public CliTest {
 protected:
  // On failure the text the validator left in the string is printed. The check does not end the
  // test, so the remaining files are still looked at.
  void ExpectValid(const fs::path& gpx) {
    std::string invalid;
    EXPECT_TRUE(marovel::testing::GpxSchemaValid(gpx.string(), invalid)) << invalid;
  }
};

// The gpx run is the reference: its picks are listed in document order, one per entry that convert
// should find by itself. Entries that give nothing matter too: the empty path "Nil" is picked
// because convert prints the same message for it, while a polygon with only an inner boundary and
// a ground overlay have no pick and must stay silent.
TEST_F(ConvertTest, EachShapeGivesTheBytesOfTheSameEntriesPickedOneByOne) {
  // In the route row, "One" has a single point, too few for a route, and that point is counted as
  // left out; "Nil" has no point, so its row counts none. Two lines in one multi-geometry make one
  // track, not two. The pattern '[ABC]' matches A and also B and C inside it, yet each entry is
  // written once: 3 waypoints and 1 track.
  struct Row {
    const char* shape;
    std::string kml;
    // Shell text put into the command unquoted, so a row may hold several options; a pattern with
    // * or [ ] needs its own quotes or the shell could expand it.
    const char* options;
    const char* picks;  // the gpx ACTION NODE pairs that convert stands for
    // The last line on the error stream, in full. A count of 1 takes the singular ("1 route"), 0
    // and the others the plural.
    const char* summary;
  };
  // clang-format off
  const Row rows[] = {
      {"points", Kml("<Document><name>D</name>" + Point("A", "1,2") + Point("A", "3,4") + Point("Bad", "1,200") + "</Document>"), "",
       "add-this-waypoint 1/1 add-this-waypoint 1/2 add-this-waypoint 1/3",
       "1 file: 2 waypoints, 0 routes, 0 tracks, 1 point left out, 0 files refused\n"},
      {"paths", Kml("<Document><name>D</name>" + Line("L", "1,2 3,4") + Line("L", "5,6 7,8 9,10") + Line("Nil", "") + "</Document>"), "",
       "add-this-segment-as-a-track 1/1 add-this-segment-as-a-track 1/2 add-this-segment-as-a-track 1/3",
       "1 file: 0 waypoints, 0 routes, 2 tracks, 0 points left out, 0 files refused\n"},
      {"paths as routes", Kml("<Document><name>D</name>" + Line("L", "1,2 3,4") + Line("One", "5,6") + "</Document>"), "--paths route",
       "add-this-segment-as-a-route 1/1 add-this-segment-as-a-route 1/2",
       "1 file: 0 waypoints, 1 route, 0 tracks, 1 point left out, 0 files refused\n"},
      {"paths as waypoints", Kml("<Document><name>D</name>" + Line("L", "1,2 3,4") + "</Document>"), "--paths=waypoints",
       "add-all-waypoints-on-this-segment 1/1",
       "1 file: 2 waypoints, 0 routes, 0 tracks, 0 points left out, 0 files refused\n"},
      {"recorded tracks", Kml("<Document><name>D</name><Placemark><name>Run</name><gx:Track>"
                              "<when>2010-05-28T02:02:09Z</when><when>2010-05-28T02:02:35+02:00</when>"
                              "<gx:coord>-122.207881 37.371915 156.0</gx:coord><gx:coord>-122.205712 37.373288 152.0</gx:coord>"
                              "</gx:Track></Placemark><Placemark><name>Two</name><gx:MultiTrack>"
                              "<gx:Track><when>2010-05-28T02:02:09Z</when><gx:coord>1 2 3</gx:coord></gx:Track>"
                              "<gx:Track><when>2010-05-28T02:03:09Z</when><gx:coord>4 5 6</gx:coord></gx:Track>"
                              "</gx:MultiTrack></Placemark></Document>"), "",
       "add-this-segment-as-a-track 1/1 add-this-track 1/2",
       "1 file: 0 waypoints, 0 routes, 2 tracks, 0 points left out, 0 files refused\n"},
      {"multi-geometry", Kml("<Document><name>D</name><Placemark><name>M</name><MultiGeometry>"
                             "<Point><coordinates>1,2</coordinates></Point>"
                             "<LineString><coordinates>1,2 3,4</coordinates></LineString>"
                             "<LineString><coordinates>5,6 7,8</coordinates></LineString>"
                             "<Point><coordinates>9,10</coordinates></Point>"
                             "</MultiGeometry></Placemark><Placemark><name>Pins</name><MultiGeometry>"
                             "<Point><coordinates>3,4</coordinates></Point></MultiGeometry></Placemark></Document>"), "",
       "add-this-track 1/1 add-this-waypoint 1/1/1 add-this-waypoint 1/1/4 add-this-waypoint 1/2/1",
       "1 file: 3 waypoints, 0 routes, 1 track, 0 points left out, 0 files refused\n"},
      {"multi-geometry as a route", Kml("<Placemark><name>M</name><MultiGeometry>"
                             "<LineString><coordinates>1,2 3,4</coordinates></LineString>"
                             "<Point><coordinates>9,10</coordinates></Point>"
                             "</MultiGeometry></Placemark>"), "--paths route",
       "add-this-track-as-a-route 1 add-this-waypoint 1/2",
       "1 file: 1 waypoint, 1 route, 0 tracks, 0 points left out, 0 files refused\n"},
      {"polygons", Kml("<Document><name>D</name><Placemark><name>Camp</name><Polygon><outerBoundaryIs><LinearRing>"
                       "<coordinates>1,2 3,4 5,6 1,2</coordinates></LinearRing></outerBoundaryIs>"
                       "<innerBoundaryIs><LinearRing><coordinates>2,3 3,3 2,3</coordinates></LinearRing></innerBoundaryIs>"
                       "</Polygon></Placemark><Placemark><name>Hole</name><Polygon><innerBoundaryIs><LinearRing>"
                       "<coordinates>2,3 3,3 2,3</coordinates></LinearRing></innerBoundaryIs></Polygon></Placemark>"
                       "<GroundOverlay><name>G</name><Icon/></GroundOverlay></Document>"), "",
       "add-this-segment-as-a-track 1/1",
       "1 file: 0 waypoints, 0 routes, 1 track, 0 points left out, 0 files refused\n"},
      {"nested folders", kNestedFolders, "",
       "add-this-waypoint 1/1/1 add-this-waypoint 1/1/2/1 add-this-segment-as-a-track 1/1/2/2 "
       "add-this-waypoint 1/1/2/3/1 add-this-waypoint 1/2",
       "1 file: 4 waypoints, 0 routes, 1 track, 0 points left out, 0 files refused\n"},
      {"nested folders, no waypoints", kNestedFolders, "--no-waypoints",
       "add-this-segment-as-a-track 1/1/2/2",
       "1 file: 0 waypoints, 0 routes, 1 track, 0 points left out, 0 files refused\n"},
      {"nested folders, no paths", kNestedFolders, "--no-paths",
       "add-this-waypoint 1/1/1 add-this-waypoint 1/1/2/1 add-this-waypoint 1/1/2/3/1 add-this-waypoint 1/2",
       "1 file: 4 waypoints, 0 routes, 0 tracks, 0 points left out, 0 files refused\n"},
      {"picked by caption", kNestedFolders, "--select B",
       "add-this-waypoint 1/1/2/1 add-this-segment-as-a-track 1/1/2/2 add-this-waypoint 1/1/2/3/1",
       "1 file: 2 waypoints, 0 routes, 1 track, 0 points left out, 0 files refused\n"},
      {"picked by tree path and caption", kNestedFolders, "--select '1/1/2/3/*' --select=Top",
       "add-this-waypoint 1/1/2/3/1 add-this-waypoint 1/2",
       "1 file: 2 waypoints, 0 routes, 0 tracks, 0 points left out, 0 files refused\n"},
      {"picked by a pattern", kNestedFolders, "--select '[ABC]'",
       "add-this-waypoint 1/1/1 add-this-waypoint 1/1/2/1 add-this-segment-as-a-track 1/1/2/2 "
       "add-this-waypoint 1/1/2/3/1",
       "1 file: 3 waypoints, 0 routes, 1 track, 0 points left out, 0 files refused\n"},
  };
  // clang-format on
  for (const Row& r : rows) {
    SCOPED_TRACE(r.shape);
    // Each row overwrites the same three files, so both commands of a row must run before the next
    // row writes its input.
    const fs::path kml = Write("shape.kml", r.kml);
    const TRun picks = Run("gpx " + Quoted(kml.string()) + " " +
                           Quoted((Dir / "picks.gpx").string()) + " " + r.picks);
    // Without the reference file the comparisons below would mean nothing, so the test stops here.
    ASSERT_EQ(picks.Status, 0) << picks.Err;
    const TRun run = Run("convert " + std::string(r.options) + " " + Quoted(kml.string()) + " -o " +
                         Quoted((Dir / "all.gpx").string()));
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Out, "");
    // The commands' messages as gpx prints them, then the summary.
    EXPECT_EQ(run.Err, picks.Err + r.summary);
    // Equal bytes also cover the order of entries and the numbers added to repeated names, as with
    // the two points called "A".
    EXPECT_EQ(ReadAll(Dir / "all.gpx"), ReadAll(Dir / "picks.gpx"));
    ExpectValid(Dir / "all.gpx");
    EXPECT_TRUE(TempFolderEmpty());
  }
}

// Fifteen inputs: f0 to f11, one broken file among them, and the trip archive under two names that
// differ only in case. The same list is converted by one worker and by four, and the folders and
// messages must not differ.
TEST_F(ConvertTest, AFolderOfFilesWithARefusedOneOnOneThreadAndOnMany) {
  const fs::path in = Dir / "in";
  fs::create_directories(in / "sub");
  std::vector<std::string> inputs;
  for (int i = 0; i < 12; ++i) {
    const std::string name = (in / ("f" + std::to_string(i) + ".kml")).string();
    std::string body = "<Document><name>D" + std::to_string(i) + "</name>";
    // File i gets i + 1 points, f0 one and f11 twelve, so the files differ in size and a mix-up
    // between workers would show. All are called "P", which makes each output number its names.
    for (int k = 0; k <= i; ++k) body += Point("P", std::to_string(k) + ",1");
    body += Line("L", "1,2 3,4") +
            "<Placemark><name>Nil</name><LineString><coordinates/>"
            "</LineString></Placemark></Document>";
    // The temporary stream is closed at the end of the statement, so the content is on disk before
    // the command runs.
    std::ofstream(name) << Kml(body);
    inputs.push_back(name);
  }
  std::ofstream(in / "broken.kml") << "<kml><Document>";
  // The broken file goes in the middle, at index 5, so that files after it must still be
  // converted. Indexes below 5 keep their file: inputs[2] is still f2.kml further down.
  inputs.insert(inputs.begin() + 5, (in / "broken.kml").string());
  // Two inputs of one name: the later gets " (2)".
  fs::copy_file(kData + "/trip.kmz", in / "f3.kmz");
  fs::copy_file(kData + "/trip.kmz", in / "sub" / "F3.kmz");
  inputs.push_back((in / "f3.kmz").string());
  inputs.push_back((in / "sub" / "F3.kmz").string());

  std::string args;
  for (const std::string& i : inputs) args += " " + Quoted(i);
  // Neither output folder is made here; convert creates it. The two runs also cover both spellings
  // of the option, "-j 1" and "-j4".
  const TRun one = Run("convert -j 1 -d " + Quoted((Dir / "one").string()) + args);
  const TRun many = Run("convert -j4 -d " + Quoted((Dir / "many").string()) + args);
  // One refused file is enough for status 1, although the other fourteen are written.
  EXPECT_EQ(one.Status, 1);
  EXPECT_EQ(one.Out, "");
  // f3.kmz comes after f3.kml, and sub/F3.kmz after both (names compared
  // without case); the refused file gives none.
  std::vector<std::string> expected = {"F3 (3).gpx", "f3 (2).gpx"};
  for (int i = 0; i < 12; ++i) expected.push_back("f" + std::to_string(i) + ".gpx");
  // The list is compared element by element with the folder's names, so it has to be in byte
  // order: "F3 (3).gpx" comes first, and "f10.gpx" stands before "f2.gpx".
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Names(Dir / "one"), expected);
  // Each file's lines together, prefixed with its name, in the order given.
  std::string err;
  for (size_t i = 0; i < inputs.size(); ++i) {
    // This must be asked first, since "broken.kml" also contains ".kml". The two .kmz inputs match
    // neither test and add no line.
    if (inputs[i].find("broken") != std::string::npos)
      err += inputs[i] + ": Selected file is not a valid XML file.\n";
    else if (inputs[i].find(".kml") != std::string::npos)
      err += inputs[i] + ": The track \"Nil\" does not have waypoints, cannot continue.\n";
  }
  // The points of f0 to f11 add up to 1 + 2 + ... + 12 = 78, and each trip archive adds 2. Each of
  // the twelve files gives one track, "L", and each archive 3. The empty "Nil" paths have no
  // points, so none are left out.
  err += "15 files: " + std::to_string(78 + 4) + " waypoints, 0 routes, " + std::to_string(12 + 6) +
         " tracks, 0 points left out, 1 file refused\n";
  EXPECT_EQ(one.Err, err);
  // Many workers write the same files and print the same lines.
  EXPECT_EQ(many.Status, 1);
  EXPECT_EQ(many.Err, one.Err);
  EXPECT_EQ(Names(Dir / "many"), expected);
  for (const std::string& name : expected) {
    EXPECT_EQ(ReadAll(Dir / "many" / name), ReadAll(Dir / "one" / name)) << name;
    ExpectValid(Dir / "one" / name);
  }
  // A file of its own is what -o writes of that file alone.
  const TRun alone =
      Run("convert " + Quoted(inputs[2]) + " -o " + Quoted((Dir / "f2.gpx").string()));
  // With -d the numbering of names starts afresh in each file; if it ran on from f0 and f1, the
  // points of f2 would be named differently from those of a run on f2 alone.
  EXPECT_EQ(ReadAll(Dir / "f2.gpx"), ReadAll(Dir / "one" / "f2.gpx"));
  EXPECT_TRUE(TempFolderEmpty());
}

// With -o all inputs share one output and one numbering of names. An input that fails halfway must
// therefore take back both its points and the names it used, or the "P" of b.kml would get a
// higher number.
TEST_F(ConvertTest, IntoOneFileARefusedInputLeavesTheOthers) {
  const fs::path a =
      Write("a.kml", Kml("<Document><name>D</name>" + Point("P", "1,2") + "</Document>"));
  const fs::path b =
      Write("b.kml", Kml("<Document><name>D</name>" + Point("P", "3,4") + "</Document>"));
  // Its conversion fails at the second point: the first one goes again.
  const fs::path bad = Write("bad.kml", Kml("<Document><name>Doc</name>" + Point("P", "5,6") +
                                            "<Placemark><name>P2</name>"
                                            "<description>&amp;amp;amp;#0;</description>"
                                            "<Point><coordinates>2,2</coordinates></Point>"
                                            "</Placemark></Document>"));
  // Refused for its extension, before any content counts.
  const fs::path other = Write("notes.txt", "hello");
  const TRun run = RunArgs({"convert", a.string(), bad.string(), other.string(), b.string(), "-o",
                            (Dir / "all.gpx").string()});
  EXPECT_EQ(run.Status, 1);
  // Only the start is compared, as the rest of the message gives the details of the failure. Being
  // at position 0 also shows that a.kml printed nothing before it.
  EXPECT_EQ(run.Err.rfind(bad.string() + ": The item could not be converted. ", 0), 0u) << run.Err;
  // The line break in front makes sure that the file name begins its line.
  EXPECT_NE(run.Err.find("\n" + other.string() + ": not a KML or KMZ file\n"), std::string::npos)
      << run.Err;
  // Both refused inputs count among the 4 files, but the point of bad.kml that had already been
  // converted is not among the waypoints.
  EXPECT_NE(run.Err.find("4 files: 2 waypoints, 0 routes, 0 tracks, 0 points left out, 2 files "
                         "refused\n"),
            std::string::npos)
      << run.Err;
  // The same as the two good files alone, "P" and "P (1)".
  const TRun good = RunArgs({"convert", a.string(), b.string(), "-o", (Dir / "good.gpx").string()});
  EXPECT_EQ(good.Status, 0);
  EXPECT_EQ(ReadAll(Dir / "all.gpx"), ReadAll(Dir / "good.gpx"));
  EXPECT_NE(ReadAll(Dir / "good.gpx").find("<name>P (1)</name>"), std::string::npos);
  // Nothing at all could be read: nothing is written.
  const TRun none = RunArgs({"convert", other.string(), "-o", (Dir / "none.gpx").string()});
  EXPECT_EQ(none.Status, 1);
  EXPECT_FALSE(fs::exists(Dir / "none.gpx"));
}

TEST_F(ConvertTest, StandardInputAndOutput) {
  const std::string kml = kData + "/trip.kml", kmz = kData + "/trip.kmz";
  const TRun byName = RunArgs({"convert", kml, "-o", (Dir / "trip.gpx").string()});
  // The output of this run is the reference for all the runs on standard input below.
  ASSERT_EQ(byName.Status, 0);
  const std::string gpx = ReadAll(Dir / "trip.gpx");
  // A KML and a KMZ through standard input, told apart by their first bytes.
  for (const std::string& file : {kml, kmz}) {
    // The redirection needs the shell, hence Run and not RunArgs. The first "-" is the input, the
    // one after -o the output.
    const TRun run = Run("convert - -o - <" + Quoted(file));
    EXPECT_EQ(run.Status, 0) << file;
    // Standard output holds the GPX and nothing else; the summary goes to the error stream.
    EXPECT_EQ(run.Out, gpx) << file;
    // The same text for a named file and for standard input: with a single input, messages carry
    // no file name in front.
    EXPECT_EQ(run.Err, byName.Err) << file;
  }
  // -d names it stdin.gpx.
  const TRun run = Run("convert -d " + Quoted((Dir / "out").string()) + " - <" + Quoted(kmz));
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(ReadAll(Dir / "out" / "stdin.gpx"), gpx);
  // Not KML at all.
  const TRun junk = Run("convert - -o - </dev/null");
  // Empty input is taken as KML and fails in the XML parser, so the message is the one for XML and
  // not the one for a damaged archive.
  EXPECT_EQ(junk.Status, 1);
  EXPECT_EQ(junk.Out, "");
  EXPECT_EQ(junk.Err,
            "Selected file is not a valid XML file.\n"
            "1 file: 0 waypoints, 0 routes, 0 tracks, 0 points left out, 1 file refused\n");
  EXPECT_TRUE(TempFolderEmpty());
}

TEST_F(ConvertTest, JsonSummary) {
  const std::string kml = kData + "/trip.kml";
  // The same file given twice is converted twice, into "trip.gpx" and "trip (2).gpx", and counted
  // twice: 2 waypoints and 3 tracks each make 4 and 6.
  const TRun run = RunArgs({"convert", "--json", kml, kml, "-d", (Dir / "out").string()});
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Out,
            "{\"files\": 2, \"waypoints\": 4, \"routes\": 0, \"tracks\": 6, "
            "\"points_left_out\": 0, \"files_refused\": 0}\n");
  // With --json the summary moves to standard output, and the text form is not printed as well.
  EXPECT_EQ(run.Err, "");
  EXPECT_EQ(Names(Dir / "out"), (std::vector<std::string>{"trip (2).gpx", "trip.gpx"}));
}

// The cases cover a missing output or input, -o together with -d, -o without a value or twice, bad
// values for --paths, -j and --select, and an unknown option. Two are clashes over a stream:
// --json with "-o -" would put the summary and the GPX on the same output, and "-" twice would
// read one input two times.
TEST_F(ConvertTest, UsageErrorsExitWithTwoAndWriteNothing) {
  const std::string kml = kData + "/trip.kml";
  const std::vector<std::vector<std::string>> cases = {
      {"convert", kml},
      {"convert", "-o", (Dir / "a.gpx").string()},
      {"convert", kml, "-o", (Dir / "a.gpx").string(), "-d", (Dir / "d").string()},
      {"convert", kml, "-o"},
      {"convert", kml, "-o", (Dir / "a.gpx").string(), "-o", (Dir / "b.gpx").string()},
      {"convert", kml, "--paths", "segments", "-o", (Dir / "a.gpx").string()},
      {"convert", kml, "-j", "0", "-d", (Dir / "d").string()},
      {"convert", kml, "-j", "x", "-d", (Dir / "d").string()},
      {"convert", kml, "--select", "", "-o", (Dir / "a.gpx").string()},
      {"convert", kml, "--json", "-o", "-"},
      {"convert", "-", "-", "-o", (Dir / "a.gpx").string()},
      {"convert", kml, "--bogus", "-o", (Dir / "a.gpx").string()},
  };
  for (const auto& args : cases) {
    // The arguments go in as a list, so the empty --select pattern arrives as an argument of its
    // own.
    const TRun run = RunArgs(args);
    EXPECT_EQ(run.Status, 2) << args.back();
    EXPECT_EQ(run.Err.rfind("marovel-cli: convert: ", 0), 0u) << run.Err;
    EXPECT_NE(run.Err.find("usage: "), std::string::npos);
    // The input lies in the fixture folder, so Dir holds just "tmp" unless a run wrote something.
    // Even the folder named by -d must not be created before the arguments have been checked.
    EXPECT_EQ(Names(Dir), (std::vector<std::string>{"tmp"}));
  }
}

}  // namespace
