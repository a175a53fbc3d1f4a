// The walk of a whole file: which menu entry each node gets, picking by
// pattern, what the steps add and leave out, and "Add everything"'s one
// message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/RecordingMessages.h"
#include "gpx/ConvertAll.h"
#include "kml/KmlReader.h"

namespace marovel {
namespace {

// A fixed clock for the reader, so that no result depends on the day or the machine the tests run
// on.
const TTimeContext kClock{EncodeDateTime({2020, 1, 1, 12, 0, 0, 0}), 60};

// Reads body, which may hold several top-level nodes, into Tree. A failed read is reported with
// EXPECT, as ASSERT does not compile in a constructor; the test then goes on with whatever Tree
// holds.
struct Kml {
  TKmlTree Tree;
  explicit Kml(const std::string& body) {
    TKmlReadOptions options;
    options.TimeContext = kClock;
    const std::string text = "<kml xmlns=\"http://www.opengis.net/kml/2.2\">" + body + "</kml>";
    EXPECT_EQ(ReadKmlDocument(text, Tree, options), TKmlReadResult::Ok) << body;
  }
};

// Coordinates are in KML's order, longitude first: "1,200" is longitude 1 and latitude 200, which
// is out of range. The texts go into the XML unescaped.
std::string Point(const std::string& name, const std::string& coordinates) {
  return "<Placemark><name>" + name + "</name><Point><coordinates>" + coordinates +
         "</coordinates></Point></Placemark>";
}

std::string Line(const std::string& name, const std::string& coordinates) {
  return "<Placemark><name>" + name + "</name><LineString><coordinates>" + coordinates +
         "</coordinates></LineString></Placemark>";
}

// Every shape: points, paths, a polygon, multi-geometries with and without
// paths, nested folders, a model and an overlay.
const std::string kShapes =
    "<Document><name>D</name>"
    "<Folder><name>F</name>" +
    Point("P1", "1,2") + Line("L", "1,2 3,4") + "<Folder><name>Inner</name>" + Point("P2", "5,6") +
    "</Folder></Folder>"
    "<Placemark><name>M</name><MultiGeometry>"
    "<Point><coordinates>7,8</coordinates></Point>"
    "<LineString><coordinates>1,2 3,4</coordinates></LineString>"
    "<Polygon><outerBoundaryIs><LinearRing><coordinates>1,2 3,4 5,6 1,2</coordinates>"
    "</LinearRing></outerBoundaryIs></Polygon>"
    "</MultiGeometry></Placemark>"
    "<Placemark><name>Pins</name><MultiGeometry><Point><coordinates>9,10</coordinates></Point>"
    "</MultiGeometry></Placemark>"
    "<Placemark><name>Tower</name><Model><Location><longitude>1</longitude></Location></Model>"
    "</Placemark>"
    "<GroundOverlay><name>G</name><Icon/></GroundOverlay>"
    "<Placemark><name>Camp</name><Polygon><outerBoundaryIs><LinearRing>"
    "<coordinates>1,2 3,4 5,6 1,2</coordinates></LinearRing></outerBoundaryIs></Polygon>"
    "</Placemark>"
    "</Document>";

// The steps as "cli-action caption" lines.
std::string Steps(const std::vector<TConvertStep>& steps) {
  // The action of a step must have a CliName here, as std::string cannot be made from a null
  // pointer.
  std::string out;
  for (const TConvertStep& s : steps)
    out += std::string(s.Action->CliName) + " " + Caption(s.Node) + "\n";
  return out;
}

std::string PlanOf(const Kml& kml, const TConvertAllOptions& options) {
  return Steps(TConvertAll(options).Plan(kml.Tree));
}

// The walk goes in document order. M has paths, so it gets one entry for them and its point a
// waypoint of its own, while its polygon gets no second step; Pins has no path and gives its point
// alone. Hence the two "Point" lines. The model Tower and the overlay G give nothing.
TEST(ConvertAll, EachNodeGetsTheEntryItsShapeCallsFor) {
  Kml kml(kShapes);
  TConvertAllOptions track, route, waypoints, noPoints, noPaths;
  route.Paths = TPathRole::Route;
  waypoints.Paths = TPathRole::Waypoints;
  noPoints.AddPoints = false;
  noPaths.AddPaths = false;
  const struct {
    const char* what;
    TConvertAllOptions options;
    std::string steps;
  } cases[] = {
      {"paths as tracks", track,
       "add-this-waypoint P1\nadd-this-segment-as-a-track L\nadd-this-waypoint P2\n"
       "add-this-track M\nadd-this-waypoint Point\nadd-this-waypoint Point\n"
       "add-this-segment-as-a-track Camp\n"},
      {"paths as routes", route,
       "add-this-waypoint P1\nadd-this-segment-as-a-route L\nadd-this-waypoint P2\n"
       "add-this-track-as-a-route M\nadd-this-waypoint Point\nadd-this-waypoint Point\n"
       "add-this-segment-as-a-route Camp\n"},
      {"paths as waypoints", waypoints,
       "add-this-waypoint P1\nadd-all-waypoints-on-this-segment L\nadd-this-waypoint P2\n"
       "add-all-waypoints-on-this-track M\nadd-this-waypoint Point\nadd-this-waypoint Point\n"
       "add-all-waypoints-on-this-segment Camp\n"},
      {"no waypoints", noPoints,
       "add-this-segment-as-a-track L\nadd-this-track M\nadd-this-segment-as-a-track Camp\n"},
      {"no paths", noPaths,
       "add-this-waypoint P1\nadd-this-waypoint P2\nadd-this-waypoint Point\n"
       "add-this-waypoint Point\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(PlanOf(kml, c.options), c.steps) << c.what;
  // The same below one node, as "Add everything" walks it.
  EXPECT_EQ(Steps(TConvertAll().PlanBelow({kml.Tree.TopLevel(0)->RealChild(0)})),
            "add-this-waypoint P1\nadd-this-segment-as-a-track L\nadd-this-waypoint P2\n");
}

TEST(ConvertAll, SelectPicksByCaptionOrTreePathWithEverythingBelow) {
  Kml kml(kShapes);
  const struct {
    std::vector<std::string> select;
    std::string steps;
  } cases[] = {
      {{"Inner"}, "add-this-waypoint P2\n"},
      {{"F"}, "add-this-waypoint P1\nadd-this-segment-as-a-track L\nadd-this-waypoint P2\n"},
      {{"1/1/*"}, "add-this-waypoint P1\nadd-this-segment-as-a-track L\nadd-this-waypoint P2\n"},
      {{"1/1/2"}, "add-this-segment-as-a-track L\n"},
      {{"P?"}, "add-this-waypoint P1\nadd-this-waypoint P2\n"},
      {{"P1", "Camp"}, "add-this-waypoint P1\nadd-this-segment-as-a-track Camp\n"},
      {{"M"}, "add-this-track M\nadd-this-waypoint Point\n"},
      // A path of a multi-geometry on its own: the path alone.
      {{"Polygon*"}, "add-this-segment-as-a-track Polygon (4 points)\n"},
      {{"[PQ]ins"}, "add-this-waypoint Point\n"},
      {{"Tower", "G", "nothing", "1/1/1/1"}, ""},
  };
  for (const auto& c : cases) {
    TConvertAllOptions options;
    options.Select = c.select;
    EXPECT_EQ(PlanOf(kml, options), c.steps) << c.select[0];
  }
}

// Context is built from Lists and Messages, so it has to stay declared after them.
struct Session {
  TGpxLists Lists;
  testing::TRecordingMessages Messages;
  TConvertContext Context{Lists, Messages, NoFeedback(), {}};
};

TEST(ConvertAll, RunCountsWhatWasAddedAndThePointsLeftOut) {
  // Points that go in: A 1, Bad none (latitude 200), Half 2 of 3 (latitude 400 in the middle), Nil
  // none, One 1, and M 2 + 3. The three messages come from Bad, Half and Nil.
  Kml kml("<Document><name>D</name>" + Point("A", "1,2") + Point("Bad", "1,200") +
          Line("Half", "1,2 3,400 5,6") + Line("Nil", "") + Line("One", "1,2") +
          "<Placemark><name>M</name><MultiGeometry>"
          "<LineString><coordinates>1,2 3,4</coordinates></LineString>"
          "<LineString><coordinates>5,6 7,8 9,10</coordinates></LineString>"
          "</MultiGeometry></Placemark></Document>");
  {
    Session s;
    TConvertTally tally;
    const TFinishedOn last = TConvertAll::Run(s.Context, TConvertAll().Plan(kml.Tree), tally);
    EXPECT_EQ(last, TFinishedOn::Tracks);
    EXPECT_EQ(tally.Waypoints, 1u);
    EXPECT_EQ(tally.Routes, 0u);
    EXPECT_EQ(tally.Tracks, 3u);  // Half, One, M
    EXPECT_EQ(tally.PointsLeftOut, 2u);
    EXPECT_EQ(tally.Points, 1u + 2 + 1 + 5);
    ASSERT_EQ(s.Lists.Tracks.size(), 3u);
    // M's two paths become two segments of one track.
    EXPECT_EQ(s.Lists.Tracks[2].Segments.size(), 2u);
    // The commands' own messages, in order.
    EXPECT_EQ(s.Messages.Shown.size(), 3u);
  }
  {
    // As routes, a path of one point is refused: its point counts as left out.
    Session s;
    TConvertAllOptions options;
    options.Paths = TPathRole::Route;
    TConvertTally tally;
    TConvertAll::Run(s.Context, TConvertAll(options).Plan(kml.Tree), tally);
    EXPECT_EQ(tally.Routes, 2u);  // Half, M
    // Bad, the middle point of Half and the single point of One.
    EXPECT_EQ(tally.PointsLeftOut, 3u);
  }
}

TEST(ConvertAll, AddEverythingSaysWhatItCouldNotAddOnce) {
  // The three documents stand for three outcomes: something could not be added, everything went
  // in, and there was nothing to convert.
  Kml kml("<Document><name>D</name>" + Point("A", "1,2") + Point("Bad", "1,200") + Line("Nil", "") +
          Line("L", "1,2 3,4") + "</Document>" + "<Document><name>Fine</name>" + Point("B", "1,2") +
          "</Document>" +
          "<Document><name>Bare</name><Folder><name>Nothing</name><open>1</open></Folder>"
          "</Document>");
  const TTreeActionInfo& info = TreeActionInfo(TTreeAction::AddEverything);
  {
    Session s;
    EXPECT_EQ(RunTreeAction(info, s.Context, kml.Tree.TopLevelRef(0)), TFinishedOn::Tracks);
    EXPECT_EQ(s.Lists.Waypoints.size(), 1u);
    EXPECT_EQ(s.Lists.Tracks.size(), 1u);
    ASSERT_EQ(s.Messages.Shown.size(), 1u);
    // What the commands had to say is held back and joined as the content of one message, in
    // document order, Bad before Nil. The good items A and L are added all the same.
    EXPECT_EQ(s.Messages.Shown[0],
              "Marovel|81|4|Not everything could be added.|"
              "1 point does not have valid coordinates, it was left out.\n"
              "The track \"Nil\" does not have waypoints, cannot continue.");
  }
  {
    Session s;
    EXPECT_EQ(RunTreeAction(info, s.Context, kml.Tree.TopLevelRef(1)), TFinishedOn::Waypoints);
    // With nothing left out, the entry stays silent.
    EXPECT_TRUE(s.Messages.Shown.empty());
  }
  {
    Session s;
    EXPECT_EQ(RunTreeAction(info, s.Context, kml.Tree.TopLevelRef(2)), TFinishedOn::Nothing);
    ASSERT_EQ(s.Messages.Shown.size(), 1u);
    // Nothing below Bare can be converted, so there is no list of failures; the content is empty
    // and the instruction names the document.
    EXPECT_EQ(s.Messages.Shown[0], "Marovel|81|4|\"Bare\" does not have anything to add.|");
  }
}

TEST(ConvertAll, AddEverythingListsAtMostTwentyMessages) {
  std::string body = "<Document><name>D</name>";
  for (int i = 0; i < 25; ++i) body += Line("Nil" + std::to_string(i), "");
  Kml kml(body + "</Document>");
  Session s;
  RunTreeAction(TreeActionInfo(TTreeAction::AddEverything), s.Context, kml.Tree.TopLevelRef(0));
  ASSERT_EQ(s.Messages.Shown.size(), 1u);
  const std::string& shown = s.Messages.Shown[0];
  // Each path without points brings one message, 25 together. Nil0 to Nil18 make 19 lines and the
  // count of the rest is the twentieth: 19 + 6 = 25.
  EXPECT_NE(shown.find("\"Nil18\""), std::string::npos);
  EXPECT_EQ(shown.find("\"Nil19\""), std::string::npos);
  EXPECT_NE(shown.find("\n... and 6 more."), std::string::npos);
}

}  // namespace
}  // namespace marovel
