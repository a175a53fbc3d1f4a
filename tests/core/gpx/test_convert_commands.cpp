/*
 * Checks how KML nodes become GPX waypoints, routes and tracks: first the rules for an item's time
 * and text, then the conversion commands and the waypoint count, and last the menu and the drop,
 * which choose a command for a node. A typical case reads a small KML text into a Kml, finds nodes
 * in it by their captions, runs commands on them through a Session and compares the lists, the
 * recorded messages and the recorded feedback. A Session keeps its lists from run to run, so
 * repeated runs show how names are made unique, and cases that need empty lists make a new one.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "gpx/ConvertCommands.h"
#include "gpx/TreeActions.h"
#include "kml/KmlReader.h"

namespace marovel {
namespace {

// ---------------------------------------------------------------------------
// Helpers

const TTimeContext kClock{EncodeDateTime({2020, 1, 1, 12, 0, 0, 0}), 60};

// Four times that differ in date and in zone (+02:00, -03:30, Z, +05:30), so that a time taken
// from the wrong element or a lost zone makes SameTime fail.
const char* const kB = "2010-05-28T14:02:00+02:00";
const char* const kE = "2010-05-28T18:30:00-03:30";
const char* const kW = "2011-01-02T03:04:05Z";
const char* const kX = "2012-12-12T12:12:00+05:30";

TDateTimeZ Time(const char* iso) {
  return ParseIso8601(iso, kClock);
}

// Equal as values (a missing time equals any other missing time).
testing::AssertionResult SameTime(const TDateTimeZ& actual, const TDateTimeZ& expected) {
  if (!actual.Exists && !expected.Exists) return testing::AssertionSuccess();
  // The zone counts as well as the date: the same instant written in another zone is a failure.
  // When just one of the two exists this is false too, and the text below says "no time" for the
  // missing side.
  if (actual.Exists == expected.Exists && actual.DateTime == expected.DateTime &&
      actual.TimeZone == expected.TimeZone)
    return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << (actual.Exists ? FormatIso8601(actual) : "no time") << " instead of "
         << (expected.Exists ? FormatIso8601(expected) : "no time");
}

struct Shown {
  std::string Caption, Instruction, Content;
  int Icon = 0, Buttons = 0;
};

// Takes the place of the message boxes: it keeps the messages in the order shown and answers
// ResultOk at once, so a command goes on as if the user had pressed OK.
class RecordingMessages : public ITaskMessages {
 public:
  std::vector<Shown> All;
  int ShowTaskMessage(const std::string& caption, const std::string& instruction,
                      const std::string& content, int icon, int buttons) override {
    All.push_back({caption, instruction, content, icon, buttons});
    return ResultOk;
  }
  std::vector<std::string> Instructions() const {
    std::vector<std::string> out;
    for (const Shown& s : All) out.push_back(s.Instruction);
    return out;
  }
};

// Keeps what the commands tell the user interface: how often the wait panel came, and whether the
// busy cursor and the disabled actions are still in force. Busy false and ActionsEnabled true are
// the resting state that a command has to leave behind.
class RecordingFeedback : public IWorkFeedback {
 public:
  int WaitPanels = 0;
  int BusyStarts = 0;
  bool Busy = false;
  bool ActionsEnabled = true;
  void SetBusyCursor(bool busy) override {
    Busy = busy;
    if (busy) ++BusyStarts;
  }
  void ShowWaitPanel() override { ++WaitPanels; }
  void SetActionsEnabled(bool enabled) override { ActionsEnabled = enabled; }
};

// A KML tree read from the text inside a kml element.
struct Kml {
  TKmlTree Tree;
  // body may hold several top-level nodes. A failed read is reported with EXPECT, as ASSERT does
  // not compile in a constructor, and the test goes on with the tree as it is.
  explicit Kml(const std::string& body) {
    TKmlReadOptions options;
    options.TimeContext = kClock;
    const std::string text = "<kml xmlns=\"http://www.opengis.net/kml/2.2\">" + body + "</kml>";
    EXPECT_EQ(ReadKmlDocument(text, Tree, options), TKmlReadResult::Ok) << body;
  }
  // The node reached through these captions from the top level.
  TKmlNodeRef operator()(std::initializer_list<std::string> captions) const {
    return (*this)(std::vector<std::string>(captions));
  }
  TKmlNodeRef operator()(const std::vector<std::string>& captions) const {
    // A null ref stands for the top level. For each caption the first child that has it is taken,
    // so of two siblings with the same name just the first can be reached this way. A missing
    // caption is reported and leaves ref null, which makes the next caption start again from the
    // top; the test has failed by then.
    TKmlNodeRef ref;
    for (const std::string& caption : captions) {
      const size_t n = ref.IsNull() ? Tree.TopLevelCount() : ChildCount(ref);
      TKmlNodeRef found;
      for (size_t i = 0; i < n && found.IsNull(); ++i) {
        const TKmlNodeRef child = ref.IsNull() ? Tree.TopLevelRef(i) : Child(ref, i);
        if (Caption(child) == caption) found = child;
      }
      EXPECT_FALSE(found.IsNull()) << "no node " << caption;
      ref = found;
    }
    return ref;
  }
};

// The coordinates follow KML's order, longitude, latitude, elevation. extra takes a Snippet, a
// description or a time element and goes between the name and the geometry. Nothing is escaped:
// callers write the entities themselves.
std::string Placemark(const std::string& name, const std::string& coordinates,
                      const std::string& extra = "") {
  return "<Placemark><name>" + name + "</name>" + extra + "<Point><coordinates>" + coordinates +
         "</coordinates></Point></Placemark>";
}

// An empty coordinates text gives a path without points, as the "Nil" cases use it.
std::string Path(const std::string& name, const std::string& coordinates,
                 const std::string& extra = "") {
  return "<Placemark><name>" + name + "</name>" + extra + "<LineString><coordinates>" +
         coordinates + "</coordinates></LineString></Placemark>";
}

// A null end leaves its element out, which gives the half-open spans of the time cases.
std::string Span(const char* begin, const char* end) {
  std::string s = "<TimeSpan>";
  if (begin) s += std::string("<begin>") + begin + "</begin>";
  if (end) s += std::string("<end>") + end + "</end>";
  return s + "</TimeSpan>";
}

std::string Stamp(const char* when) {
  return std::string("<TimeStamp><when>") + when + "</when></TimeStamp>";
}

// The GPX lists and what the commands report to.
struct Session {
  // What earlier runs added stays here, so a second run in the same Session meets names that are
  // already taken. Context is built from the three members above it and has to stay declared after
  // them.
  TGpxLists Lists;
  RecordingMessages Messages;
  RecordingFeedback Feedback;
  TConvertContext Context{Lists, Messages, Feedback, {}};

  // Runs the command as the menu does on a selected node.
  TFinishedOn Run(TConvertCommand command, TKmlNodeRef node) {
    Context.Selected = node;
    return command(Context, node);
  }
  std::vector<std::string> WaypointNames() const {
    std::vector<std::string> out;
    for (const auto& w : Lists.Waypoints.Items()) out.push_back(w->Name);
    return out;
  }
  // The one message shown, with the form every conversion message has.
  std::string Notice() const {
    // The caller expects exactly one message. EXPECT does not stop a failing test, so the empty
    // case returns "" before the first element is read.
    EXPECT_EQ(Messages.All.size(), 1u);
    if (Messages.All.empty()) return "";
    const Shown& s = Messages.All[0];
    EXPECT_EQ(s.Caption, MessageCaption);
    EXPECT_EQ(s.Content, "");
    EXPECT_EQ(s.Icon, IconInformation);
    EXPECT_EQ(s.Buttons, ButtonOk);
    return s.Instruction;
  }
  // Looks at what the lists hold, so it tells something just in a Session where nothing was added
  // before.
  bool Unchanged() const { return Lists.NodeCount() == 0; }
};

// ---------------------------------------------------------------------------
// Item rules

TEST(ConvertItemRules, ItemTimeTakesWhenThenBeginThenEnd) {
  // The eight ways in which When, Begin and End can exist. When beats both ends of a span, and
  // Begin beats End: "BE" gives kB, and "E" alone gives kE.
  const struct {
    const char* given;  // which of When, Begin, End exist
    const char* expected;
  } cases[] = {
      {"", nullptr}, {"E", kE},  {"B", kB},  {"BE", kB},
      {"W", kW},     {"WE", kW}, {"WB", kW}, {"WBE", kW},
  };
  for (const auto& c : cases) {
    TKmlItem item;
    const std::string given = c.given;
    // Values that do not exist carry a date all the same: it must not leak.
    item.Time.TimeWhen = Time(kW);
    TDateTimeZ begin = Time(kB);
    TDateTimeZ end = Time(kE);
    item.Time.TimeWhen.Exists = given.find('W') != std::string::npos;
    begin.Exists = given.find('B') != std::string::npos;
    end.Exists = given.find('E') != std::string::npos;
    item.Time.SetSpan(begin, end);
    const TDateTimeZ t = ItemTime(item);
    if (c.expected) {
      EXPECT_TRUE(SameTime(t, Time(c.expected))) << c.given;
    } else {
      EXPECT_FALSE(t.Exists) << c.given;
    }
  }
}

TEST(ConvertItemRules, ItemTextJoinsSnippetAndConvertedDescription) {
  // The snippet goes in unchanged and the description after its conversion, with one blank between
  // them when neither is empty. A tag in the description vanishes without leaving a blank, so "a"
  // and "b" around a line break become "ab".
  const struct {
    const char* snippet;
    const char* description;
    const char* expected;
  } cases[] = {
      {"S", "D", "S D"},
      {"", "D", "D"},
      {"S", "", "S"},
      {"", "", ""},
      {"<i>S</i>", "a<br>b", "<i>S</i> ab"},  // the snippet is taken as it is
      {"S", "<p></p>", "S"},                  // converted to nothing: no blank
      {"S", "x &amp;lt;", "S x &lt;"},        // converted once more
      {"S", "&nbsp;", "S  "},                 // a blank is not nothing
  };
  for (const auto& c : cases) {
    TKmlItem item;
    item.Snippet = c.snippet;
    item.Description = c.description;
    EXPECT_EQ(ItemText(item), c.expected) << c.snippet << " / " << c.description;
  }
  TKmlItem bad;
  // A reference to character 0 cannot be converted; ItemText lets the exception out instead of
  // falling back to the snippet alone.
  bad.Snippet = "S";
  bad.Description = "ok &#0;";
  EXPECT_THROW(ItemText(bad), EConvertError);
  // Without a snippet, a description the conversion keeps is the text
  // itself, shared rather than copied.
  TKmlItem plain;
  plain.Description = "Hut & water, 8\u201318 h";
  EXPECT_TRUE(ItemText(plain).SharesWith(plain.Description));
  // Here the conversion changes the text, so the result needs storage of its own.
  plain.Description = "Hut &amp;lt; water";
  EXPECT_EQ(ItemText(plain), "Hut &lt; water");
  EXPECT_FALSE(ItemText(plain).SharesWith(plain.Description));
}

// ---------------------------------------------------------------------------
// Single points

TEST(ConvertCommands, WaypointFromAPointCopiesEveryField) {
  // Home's description is decoded three times: XML parsing turns "&amp;amp;lt;" into "&amp;lt;",
  // the reader's conversion makes "&lt;" of that, and the command's conversion ends at "<". Its
  // span has an end alone, so that end is its time. Walk has a full span, which must not reach the
  // waypoint made from its Point 2.
  Kml kml("<Document><name>Doc</name>" +
          Placemark(
              "Home", "-122.08, 37.42, 12.5e1",
              "<Snippet>S</Snippet><description>D &amp;amp;lt;</description>" + Span(nullptr, kE)) +
          Placemark("Bare", "1,2") + Path("Walk", "1,2,3 4,5,6", Span(kB, kE)) + "</Document>");
  Session s;
  const TKmlNodeRef home = kml({"Doc", "Home"});
  EXPECT_EQ(s.Run(AddWaypoint, home), TFinishedOn::Waypoints);
  EXPECT_EQ(s.Run(AddWaypoint, home), TFinishedOn::Waypoints);
  EXPECT_EQ(s.Run(AddWaypoint, kml({"Doc", "Bare"})), TFinishedOn::Waypoints);
  EXPECT_EQ(s.Run(AddWaypoint, kml({"Doc", "Walk", "Point 2"})), TFinishedOn::Waypoints);
  // A leaf line carries no item.
  EXPECT_EQ(s.Run(AddWaypoint, Child(home, 0)), TFinishedOn::Nothing);

  ASSERT_EQ(s.WaypointNames(), (std::vector<std::string>{"Home", "Home (1)", "Bare", "Point 2"}));
  const TWpt& w = s.Lists.Waypoints[0];
  // Latitude comes second in the text, and the blanks after the commas do not get into the values.
  EXPECT_EQ(w.Lat(), "37.42");
  EXPECT_EQ(w.Lon(), "-122.08");
  EXPECT_EQ(w.Ele(), "125");  // 12.5e1 in plain decimal form
  EXPECT_TRUE(SameTime(w.Time, Time(kE)));
  EXPECT_EQ(w.Cmt, "S D <");  // the reader made "D &lt;" of it, the command converts again
  EXPECT_EQ(w.Desc, w.Cmt);
  EXPECT_EQ(w.Sym, "Waypoint");

  const TWpt& bare = s.Lists.Waypoints[2];
  // Without a third coordinate the elevation is "0", not empty.
  EXPECT_EQ(bare.Ele(), "0");
  EXPECT_FALSE(bare.Time.Exists);
  EXPECT_EQ(bare.Cmt, "");
  EXPECT_EQ(bare.Sym, "Waypoint");

  // A point of a path has its position only: no time, no texts.
  const TWpt& p = s.Lists.Waypoints[3];
  EXPECT_EQ(p.Lat(), "5");
  EXPECT_EQ(p.Lon(), "4");
  EXPECT_EQ(p.Ele(), "6");
  EXPECT_FALSE(p.Time.Exists);
  EXPECT_EQ(p.Desc, "");
  EXPECT_EQ(p.Sym, "Waypoint");

  EXPECT_TRUE(s.Messages.All.empty());
  EXPECT_EQ(s.Feedback.WaitPanels, 0);
}

// ---------------------------------------------------------------------------
// Points of a folder, path or multi-geometry as waypoints

TEST(ConvertCommands, FolderWaypointsTakeTheFolderTimeWhenTheyHaveNone) {
  Kml kml("<Document><name>Doc</name>" + Path("Walk", "1,2,3 4,5,6 7,8,9 10,11,12", Span(kB, kE)) +
          Path("Stamped", "1,2 3,4 5,6", Stamp(kW) + Span(kB, kE)) +
          Path("Solo", "1,2", Span(nullptr, kE)) + Path("Late", "1,2 3,4", Span(nullptr, kE)) +
          "<Folder><name>Mixed</name>" + Span(kB, kE) + Placemark("P1", "1,1", Stamp(kX)) +
          Placemark("P2", "2,2") + Path("Way", "5,5 6,6") + Placemark("P3", "3,3") +
          "<Folder><name>Sub</name>" + Placemark("Q", "4,4") + "</Folder></Folder>" +
          "</Document>");
  const TDateTimeZ none;
  // A point keeps its own time if it has one. Otherwise the selected node's When goes to every
  // point; without a When, Begin goes to the first point, End to the last, and those in between
  // get none. In Mixed, P1 keeps kX, so kB goes to nobody, and P3 counts as the last point
  // although a subfolder follows it. Late has no Begin, so its first point stays without a time.
  const struct {
    const char* node;
    std::vector<TDateTimeZ> times;
  } cases[] = {
      {"Walk", {Time(kB), none, none, Time(kE)}},
      {"Stamped", {Time(kW), Time(kW), Time(kW)}},
      {"Solo", {Time(kE)}},  // the first point is also the last
      {"Late", {none, Time(kE)}},
      {"Mixed", {Time(kX), none, Time(kE)}},  // its own time first; paths and subfolders skipped
  };
  for (const auto& c : cases) {
    Session s;
    EXPECT_EQ(s.Run(AddFolderWaypoints, kml({"Doc", c.node})), TFinishedOn::Waypoints);
    ASSERT_EQ(s.Lists.Waypoints.size(), c.times.size()) << c.node;
    for (size_t i = 0; i < c.times.size(); ++i)
      EXPECT_TRUE(SameTime(s.Lists.Waypoints[i].Time, c.times[i])) << c.node << " " << i;
    EXPECT_TRUE(s.Messages.All.empty());
  }

  Session s;
  // In one Session the names are made unique over the whole waypoint list: the second walk gives
  // "Point 1 (1)" to "Point 4 (1)", while the points of Mixed bring new names and keep them.
  s.Run(AddFolderWaypoints, kml({"Doc", "Walk"}));
  s.Run(AddFolderWaypoints, kml({"Doc", "Walk"}));
  s.Run(AddFolderWaypoints, kml({"Doc", "Mixed"}));
  EXPECT_EQ(s.WaypointNames(), (std::vector<std::string>{
                                   "Point 1", "Point 2", "Point 3", "Point 4", "Point 1 (1)",
                                   "Point 2 (1)", "Point 3 (1)", "Point 4 (1)", "P1", "P2", "P3"}));
  const TWpt& w = s.Lists.Waypoints[3];
  EXPECT_EQ(w.Lat(), "11");
  EXPECT_EQ(w.Lon(), "10");
  EXPECT_EQ(w.Ele(), "12");
  EXPECT_EQ(w.Sym, "Waypoint");
  EXPECT_EQ(w.Cmt, "");
}

TEST(ConvertCommands, FolderWaypointsWithoutPointsSayWhere) {
  Kml kml("<Document><name>Doc</name><Folder><name>Outer</name><Folder><name>Inner</name>" +
          Placemark("Deep", "1,2") + "</Folder></Folder>" + Path("Nil", "") + "</Document>");
  // The message says folder whatever the node is, a path or even the line "Lat: 2" below a point.
  // Outer is refused although a point lies deeper, in Inner: the command looks at the points
  // directly below the node and not into subfolders.
  const struct {
    TKmlNodeRef node;
    const char* message;
  } cases[] = {
      {kml({"Doc", "Outer"}), "The folder \"Outer\" does not have waypoints, cannot continue."},
      {kml({"Doc", "Nil"}), "The folder \"Nil\" does not have waypoints, cannot continue."},
      {Child(kml({"Doc", "Outer", "Inner", "Deep"}), 0),
       "The folder \"Lat: 2\" does not have waypoints, cannot continue."},
  };
  for (const auto& c : cases) {
    Session s;
    EXPECT_EQ(s.Run(AddFolderWaypoints, c.node), TFinishedOn::Nothing);
    EXPECT_EQ(s.Notice(), c.message);
    EXPECT_TRUE(s.Unchanged());
  }
}

// ---------------------------------------------------------------------------
// Routes and tracks of a folder's points

TEST(ConvertCommands, FolderAsRouteIsNamedUniquelyAndNeedsTwoPoints) {
  Kml kml("<Document><name>Doc</name><Folder><name>Trip</name>" +
          Placemark("A", "1,2,3", Stamp(kW) + "<Snippet>s</Snippet>") + Placemark("a", "4,5") +
          "</Folder><Folder><name>Trip</name>" + Placemark("Only", "6,7") +
          "</Folder><Folder><name>Empty</name></Folder>" + Path("Short", "1,2") + "</Document>");
  // Two folders are called Trip and a lookup by caption would find the first one for both, so they
  // are taken by position.
  const TKmlNodeRef trip = Child(kml.Tree.TopLevelRef(0), 0);
  const TKmlNodeRef tripOne = Child(kml.Tree.TopLevelRef(0), 1);
  ASSERT_EQ(Caption(tripOne), "Trip");
  Session s;
  // The order of these runs shows in the messages. The unique name is made before the folder is
  // refused: with no route yet it reads "Trip", after the first route "Trip (1)". A refusal
  // reserves nothing, so the next route made takes "Trip (1)" itself.
  EXPECT_EQ(s.Run(AddFolderWaysAsRoute, tripOne), TFinishedOn::Nothing);
  EXPECT_EQ(s.Run(AddFolderWaysAsRoute, trip), TFinishedOn::Routes);
  EXPECT_EQ(s.Run(AddFolderWaysAsRoute, tripOne), TFinishedOn::Nothing);
  EXPECT_EQ(s.Run(AddFolderWaysAsRoute, trip), TFinishedOn::Routes);
  EXPECT_EQ(s.Run(AddFolderWaysAsRoute, kml({"Doc", "Empty"})), TFinishedOn::Nothing);
  EXPECT_EQ(s.Run(AddFolderWaysAsRoute, kml({"Doc", "Short"})), TFinishedOn::Nothing);
  EXPECT_EQ(s.Messages.Instructions(),
            (std::vector<std::string>{
                "The route \"Trip\" has only one waypoint, cannot continue.",
                "The route \"Trip (1)\" has only one waypoint, cannot continue.",
                "The route \"Empty\" does not have waypoints, cannot continue.",
                "The route \"Short\" has only one waypoint, cannot continue.",
            }));
  ASSERT_EQ(s.Lists.Routes.size(), 2u);
  EXPECT_EQ(s.Lists.Routes[0].Name, "Trip");
  EXPECT_EQ(s.Lists.Routes[1].Name, "Trip (1)");
  const TRte& r = s.Lists.Routes[1];
  ASSERT_EQ(r.Points.size(), 2u);
  EXPECT_EQ(r.Points[0]->Name, "A");
  // Point names are unique within their route and without regard to case: "a" follows "A" and
  // becomes "a (1)". The first route has an "A" as well, yet the one here keeps its plain name.
  EXPECT_EQ(r.Points[1]->Name, "a (1)");
  EXPECT_EQ(r.Points[0]->Lat(), "2");
  EXPECT_EQ(r.Points[0]->Lon(), "1");
  EXPECT_EQ(r.Points[0]->Ele(), "3");
  EXPECT_TRUE(SameTime(r.Points[0]->Time, Time(kW)));
  EXPECT_EQ(r.Points[0]->Cmt, "s");
  EXPECT_EQ(r.Points[0]->Desc, "s");
  EXPECT_EQ(r.Points[1]->Sym, "Waypoint");
  EXPECT_EQ(r.Points[1]->Ele(), "0");
  // Route points belong to their route and do not enter the waypoint list.
  EXPECT_EQ(s.Lists.Waypoints.size(), 0u);
}

// Point items without a name (not made by the reader, which names them) are
// numbered by their place among the points.
TEST(ConvertCommands, FolderAsRouteNumbersUnnamedPoints) {
  TKmlTree tree;
  TKmlItem* folder = tree.NewItem();
  folder->Kind = KndFolder;
  folder->Name = "F";
  TKmlNode* node = tree.AddNode(nullptr, folder, ImgFolder);
  TKmlItem* sub = tree.NewItem();
  sub->Kind = KndFolder;
  sub->Name = "Sub";
  // The subfolder takes the first place below the folder but is no point: the unnamed point after
  // it is still "Point 1", and the one after "Named" is "Point 3".
  tree.AddNode(node, sub, ImgFolder);
  for (const char* name : {"", "Named", ""}) {
    TKmlItem* pt = tree.NewItem();
    pt->Kind = KndPoint;
    pt->Name = name;
    pt->Point = {"1", "2", "3"};
    tree.AddNode(node, pt, ImgPoint);
  }
  Session s;
  EXPECT_EQ(s.Run(AddFolderWaysAsRoute, tree.TopLevelRef(0)), TFinishedOn::Routes);
  ASSERT_EQ(s.Lists.Routes.size(), 1u);
  const TRte& r = s.Lists.Routes[0];
  ASSERT_EQ(r.Points.size(), 3u);
  EXPECT_EQ(r.Points[0]->Name, "Point 1");
  EXPECT_EQ(r.Points[1]->Name, "Named");
  EXPECT_EQ(r.Points[2]->Name, "Point 3");
}

TEST(ConvertCommands, FolderAsTrackTakesALeadingPath) {
  Kml kml(
      "<Document><name>Doc</name>"
      "<Folder><name>Lead</name>" +
      Path("Way", "1,1,1 2,2,2 3,3,3") + Placemark("P", "9,9") +
      "</Folder>"
      "<Folder><name>PointFirst</name>" +
      Placemark("P", "9,8,7", Stamp(kW)) + Path("Way", "1,1 2,2 3,3") +
      "</Folder>"
      "<Folder><name>Gap</name><Folder><name>Sub</name>" +
      Placemark("Q", "1,1") + "</Folder>" + Path("Way", "1,1 2,2") +
      "</Folder>"
      "<Folder><name>Subs</name><Folder><name>Sub</name>" +
      Placemark("Q", "1,1") + "</Folder></Folder>" + Path("Walk", "4,5,6 7,8,9") + "</Document>");
  // The first child matters. In Lead it is a path, so the path's points make the segment and the
  // single point 9,9 is passed over; in PointFirst it is a point, so the folder's own point is
  // taken and the path is passed over. Walk is a path itself and gives its own points.
  const struct {
    const char* node;
    std::vector<std::string> lons;  // of the one segment's points
  } cases[] = {
      {"Lead", {"1", "2", "3"}},
      {"PointFirst", {"9"}},
      {"Gap", {}},  // the count found the path's points, the segment takes none
      {"Walk", {"4", "7"}},
  };
  for (const auto& c : cases) {
    Session s;
    EXPECT_EQ(s.Run(AddFolderWaysAsTrack, kml({"Doc", c.node})), TFinishedOn::Tracks) << c.node;
    ASSERT_EQ(s.Lists.Tracks.size(), 1u);
    const TTrk& t = s.Lists.Tracks[0];
    EXPECT_EQ(t.Name, c.node);
    ASSERT_EQ(t.Segments.size(), 1u);
    std::vector<std::string> lons;
    for (size_t i = 0; i < t.Segments[0]->size(); ++i)
      lons.push_back(std::string(t.Segments[0]->Lon(i)));
    EXPECT_EQ(lons, c.lons) << c.node;
    EXPECT_TRUE(s.Messages.All.empty());
  }

  // This Session collects PointFirst, then Walk, then PointFirst again as "PointFirst (1)". The
  // refusal of Subs in between, whose point lies one folder deeper, adds no track and leaves the
  // count at 2.
  Session s;
  s.Run(AddFolderWaysAsTrack, kml({"Doc", "PointFirst"}));
  const TTrkPt p = s.Lists.Tracks[0].Segments[0]->Point(0);
  EXPECT_EQ(p.Lat, "8");
  EXPECT_EQ(p.Ele, "7");
  EXPECT_TRUE(SameTime(p.Time, Time(kW)));
  s.Run(AddFolderWaysAsTrack, kml({"Doc", "Walk"}));
  EXPECT_EQ(s.Lists.Tracks[1].Segments[0]->Ele(1), "9");
  EXPECT_EQ(s.Run(AddFolderWaysAsTrack, kml({"Doc", "Subs"})), TFinishedOn::Nothing);
  EXPECT_EQ(
      s.Messages.Instructions(),
      (std::vector<std::string>{"The track \"Subs\" does not have waypoints, cannot continue."}));
  EXPECT_EQ(s.Lists.Tracks.size(), 2u);
  EXPECT_EQ(s.Run(AddFolderWaysAsTrack, kml({"Doc", "PointFirst"})), TFinishedOn::Tracks);
  EXPECT_EQ(s.Lists.Tracks[2].Name, "PointFirst (1)");
}

// ---------------------------------------------------------------------------
// Multi-geometry placemarks

const std::string kMulti =
    "<Document><name>Doc</name>"
    "<Placemark><name>Multi</name><MultiGeometry>"
    "<LineString><coordinates>1,1,1 2,2,2 3,3,3</coordinates></LineString>"
    "<LineString><coordinates>4,4,4 5,5,5 6,6,6</coordinates></LineString>"
    "</MultiGeometry></Placemark>"
    "<Placemark><name>Mixed</name><MultiGeometry>"
    "<Point><coordinates>9,9</coordinates></Point>"
    "<LineString><coordinates>1,1 2,2</coordinates></LineString>"
    "<Polygon><outerBoundaryIs><LinearRing><coordinates>7,7 8,8 7,7</coordinates></LinearRing>"
    "</outerBoundaryIs></Polygon>"
    "</MultiGeometry></Placemark>"
    "<Placemark><name>Pins</name><MultiGeometry>"
    "<Point><coordinates>1,2</coordinates></Point><Point><coordinates>3,4</coordinates></Point>"
    "</MultiGeometry></Placemark>"
    "<Placemark><name>Lone</name><MultiGeometry>"
    "<LineString><coordinates>1,2,3</coordinates></LineString>"
    "</MultiGeometry></Placemark>"
    "<Folder><name>F</name></Folder>"
    "</Document>";

TEST(ConvertCommands, MultiGeometryAsTrackRouteAndWaypoints) {
  Kml kml(kMulti);
  const TKmlNodeRef multi = kml({"Doc", "Multi"});
  Session s;
  // Tracks and routes are named apart: "Multi" serves a track and a route side by side, and just
  // the second track becomes "Multi (1)".
  EXPECT_EQ(s.Run(AddTrkSegWaysAsTrack, multi), TFinishedOn::Tracks);
  EXPECT_EQ(s.Run(AddTrkSegWaysAsRoute, multi), TFinishedOn::Routes);
  EXPECT_EQ(s.Run(AddTrkSegAllWays, multi), TFinishedOn::Waypoints);
  EXPECT_EQ(s.Run(AddTrkSegWaysAsTrack, multi), TFinishedOn::Tracks);
  EXPECT_TRUE(s.Messages.All.empty());

  ASSERT_EQ(s.Lists.Tracks.size(), 2u);
  EXPECT_EQ(s.Lists.Tracks[0].Name, "Multi");
  EXPECT_EQ(s.Lists.Tracks[1].Name, "Multi (1)");
  const TTrk& t = s.Lists.Tracks[0];
  // The track gets one segment for each path of the placemark, in their order. The points of a
  // plain path have no time to bring along.
  ASSERT_EQ(t.Segments.size(), 2u);
  ASSERT_EQ(t.Segments[0]->size(), 3u);
  ASSERT_EQ(t.Segments[1]->size(), 3u);
  EXPECT_EQ(t.Segments[1]->Lon(2), "6");
  EXPECT_EQ(t.Segments[1]->Ele(2), "6");
  EXPECT_FALSE(t.Segments[1]->Time(2).Exists);

  // Both paths number their points from 1, so when they are joined the second path's names get
  // "(1)". The route and the waypoint list do this separately and end at the same six names.
  const std::vector<std::string> six = {"Point 1",     "Point 2",     "Point 3",
                                        "Point 1 (1)", "Point 2 (1)", "Point 3 (1)"};
  ASSERT_EQ(s.Lists.Routes.size(), 1u);
  EXPECT_EQ(s.Lists.Routes[0].Name, "Multi");
  std::vector<std::string> names;
  for (const auto& p : s.Lists.Routes[0].Points) names.push_back(p->Name);
  EXPECT_EQ(names, six);
  EXPECT_EQ(s.Lists.Routes[0].Points[4]->Lat(), "5");
  EXPECT_EQ(s.Lists.Routes[0].Points[4]->Sym, "Waypoint");
  EXPECT_EQ(s.WaypointNames(), six);
  EXPECT_EQ(s.Lists.Waypoints[5].Ele(), "6");
  EXPECT_EQ(s.Lists.Waypoints[5].Sym, "Waypoint");

  // Single points of a multi-geometry give no segment and are not counted.
  Session m;
  const TKmlNodeRef mixed = kml({"Doc", "Mixed"});
  m.Run(AddTrkSegWaysAsTrack, mixed);
  m.Run(AddTrkSegWaysAsRoute, mixed);
  m.Run(AddTrkSegAllWays, mixed);
  ASSERT_EQ(m.Lists.Tracks.size(), 1u);
  // Mixed has a single point, a path of two points and a ring of three. The ring's closing point,
  // equal to its first, is kept, so the segments hold 2 and 3 points, and the route and the
  // waypoint list 2 + 3 = 5.
  ASSERT_EQ(m.Lists.Tracks[0].Segments.size(), 2u);
  EXPECT_EQ(m.Lists.Tracks[0].Segments[1]->size(), 3u);
  EXPECT_EQ(m.Lists.Routes[0].Points.size(), 5u);
  EXPECT_EQ(m.Lists.Waypoints.size(), 5u);

  // A route of a single point is made all the same.
  Session one;
  EXPECT_EQ(one.Run(AddTrkSegWaysAsRoute, kml({"Doc", "Lone"})), TFinishedOn::Routes);
  ASSERT_EQ(one.Lists.Routes.size(), 1u);
  // AddFolderWaysAsRoute, by contrast, refuses a route with one waypoint.
  EXPECT_EQ(one.Lists.Routes[0].Points.size(), 1u);
  EXPECT_TRUE(one.Messages.All.empty());
}

TEST(ConvertCommands, MultiGeometryWithoutPathsHasNoWaypoints) {
  // Pins has points but no path, and for these three commands that is a track without waypoints.
  // They say so and leave the lists alone.
  Kml kml(kMulti);
  const TKmlNodeRef pins = kml({"Doc", "Pins"});
  for (TConvertCommand command : std::initializer_list<TConvertCommand>{
           AddTrkSegWaysAsTrack, AddTrkSegWaysAsRoute, AddTrkSegAllWays}) {
    Session s;
    EXPECT_EQ(s.Run(command, pins), TFinishedOn::Nothing);
    EXPECT_EQ(s.Notice(), "The track \"Pins\" does not have waypoints, cannot continue.");
    EXPECT_TRUE(s.Unchanged());
  }
  // Without an item, or without a list, they do nothing and say nothing.
  const TKmlNodeRef leaf = Child(kml({"Doc", "Mixed", "Point"}), 0);
  for (TConvertCommand command : std::initializer_list<TConvertCommand>{
           AddTrkSegWaysAsTrack, AddTrkSegWaysAsRoute, AddTrkSegAllWays, AddFolderWaysAsRoute,
           AddFolderWaysAsTrack, AddWaypoint}) {
    Session s;
    EXPECT_EQ(s.Run(command, leaf), TFinishedOn::Nothing);
    // F has an item but no paths, and the multi-geometry commands pass over it in silence. The two
    // folder commands answer a folder without points with a message, which would break the check
    // for silence below, so they are not run on it.
    if (command != AddFolderWaysAsRoute && command != AddFolderWaysAsTrack &&
        command != AddWaypoint) {
      EXPECT_EQ(s.Run(command, kml({"Doc", "F"})), TFinishedOn::Nothing);
    }
    EXPECT_TRUE(s.Messages.All.empty());
    EXPECT_TRUE(s.Unchanged());
  }
}

// ---------------------------------------------------------------------------
// Recorded tracks

const std::string kTracks =
    "<Document><name>Doc</name>"
    "<Placemark><name>Ride</name>" +
    Span(kB, kE) + "<gx:Track xmlns:gx=\"http://www.google.com/kml/ext/2.2\"><when>" +
    std::string(kW) + "</when><when>bad</when><when>" + kX +
    "</when><gx:coord>1 2 3</gx:coord><gx:coord>4 5 6</gx:coord><gx:coord>7 8 9</gx:coord>"
    "</gx:Track></Placemark>"
    "<Placemark><name>Day</name><gx:MultiTrack xmlns:gx=\"http://www.google.com/kml/ext/2.2\">"
    "<gx:Track><when>" +
    kW + "</when><gx:coord>1 1 1</gx:coord></gx:Track><gx:Track><when>" + kX +
    "</when><gx:coord>2 2 2</gx:coord></gx:Track></gx:MultiTrack></Placemark>"
    "</Document>";

// A recorded track keeps its timing: track points, route points and
// waypoints take their points' times by the item-time rule (and waypoints
// without one the placemark's, as for any path).
TEST(ConvertCommands, RecordedTracksKeepTheirTimes) {
  // Ride's times and coordinates are paired by position: "bad" is no time, so the second point has
  // none while the third still gets kX. The placemark's span could serve the first and the last
  // waypoint, but both have a time of their own, and that goes first.
  Kml kml(kTracks);
  const TKmlNodeRef ride = kml({"Doc", "Ride"});
  Session s;
  EXPECT_EQ(s.Run(AddFolderWaysAsTrack, ride), TFinishedOn::Tracks);
  EXPECT_EQ(s.Run(AddFolderWaysAsRoute, ride), TFinishedOn::Routes);
  EXPECT_EQ(s.Run(AddFolderWaypoints, ride), TFinishedOn::Waypoints);
  EXPECT_TRUE(s.Messages.All.empty());
  const TTrkSeg& seg = *s.Lists.Tracks[0].Segments.at(0);
  ASSERT_EQ(seg.size(), 3u);
  EXPECT_TRUE(SameTime(seg.Time(0), Time(kW)));
  EXPECT_FALSE(seg.Time(1).Exists);
  EXPECT_TRUE(SameTime(seg.Time(2), Time(kX)));
  EXPECT_EQ(seg.Lat(2), "8");
  EXPECT_EQ(seg.Ele(2), "9");
  const auto& route = s.Lists.Routes[0].Points;
  ASSERT_EQ(route.size(), 3u);
  EXPECT_TRUE(SameTime(route[0]->Time, Time(kW)));
  EXPECT_FALSE(route[1]->Time.Exists);
  EXPECT_TRUE(SameTime(route[2]->Time, Time(kX)));
  ASSERT_EQ(s.Lists.Waypoints.size(), 3u);
  EXPECT_TRUE(SameTime(s.Lists.Waypoints[0].Time, Time(kW)));
  EXPECT_FALSE(s.Lists.Waypoints[1].Time.Exists);  // neither first nor last
  EXPECT_TRUE(SameTime(s.Lists.Waypoints[2].Time, Time(kX)));

  // Each gx:Track of the gx:MultiTrack counts as a path, here of one point, so the track gets two
  // segments and each keeps its own time.
  const TKmlNodeRef day = kml({"Doc", "Day"});
  Session m;
  EXPECT_EQ(m.Run(AddTrkSegWaysAsTrack, day), TFinishedOn::Tracks);
  EXPECT_EQ(m.Run(AddTrkSegAllWays, day), TFinishedOn::Waypoints);
  const TTrk& trk = m.Lists.Tracks[0];
  ASSERT_EQ(trk.Segments.size(), 2u);
  EXPECT_TRUE(SameTime(trk.Segments[0]->Time(0), Time(kW)));
  EXPECT_TRUE(SameTime(trk.Segments[1]->Time(0), Time(kX)));
  EXPECT_TRUE(SameTime(m.Lists.Waypoints[1].Time, Time(kX)));
}

// ---------------------------------------------------------------------------
// Points without coordinates GPX takes

const std::string kOdd =
    "<Document><name>Doc</name>"
    "<Folder><name>Places</name>" +
    Placemark("Empty", "") + Placemark("Words", "east,north") + Placemark("Good", "2.5,48.8,35") +
    Placemark("Far north", "2,100") + Placemark("Antimeridian", "180,10,1e3") +
    Placemark("Far east", "180.000001,10") + Placemark("West", "-180,-90") +
    "</Folder>"
    "<Folder><name>Bad</name>" +
    Placemark("Empty", "") + Placemark("Far", "1,91") +
    "</Folder>"
    "<Folder><name>Pair</name>" +
    Placemark("One", "1,2") + Placemark("Far", "200,2") + "</Folder>" +
    Path("Walk", "1,2 1,95 3,4 -181,0 5,6") +
    "<Placemark><name>Parts</name><MultiGeometry>"
    "<LineString><coordinates>1,2 1,-91</coordinates></LineString>"
    "<LineString><coordinates>3,4</coordinates></LineString>"
    "</MultiGeometry></Placemark>"
    "<Placemark><name>Lost</name><MultiGeometry>"
    "<LineString><coordinates>1,92</coordinates></LineString>"
    "</MultiGeometry></Placemark>"
    "</Document>";

// A point whose latitude or longitude is empty, not a decimal number or out
// of range becomes no waypoint, route point or track point: the command
// converts the others and then says how many it left out (when it left out
// every point, that is all it says). An elevation that
// is no decimal number is left out of the point.
TEST(ConvertCommands, PointsWithoutValidCoordinatesAreLeftOut) {
  Kml kml(kOdd);
  const std::string four = "4 points do not have valid coordinates, they were left out.";
  const std::string two = "2 points do not have valid coordinates, they were left out.";
  const std::string one = "1 point does not have valid coordinates, it was left out.";
  // Places has 7 points and loses 4: an empty text, words, latitude 100 and longitude 180.000001.
  // Walk loses 1,95 and -181,0 of its 5; Parts loses 1,-91 and keeps one point in each path. In
  // Pair one point is left, too few for a route, so the refusal comes first and the number left
  // out after it. Bad and Lost lose every point.
  struct Case {
    TConvertCommand Command;
    std::vector<std::string> Node;
    TFinishedOn Finished;
    size_t Points;  // made
    std::vector<std::string> Messages;
  } cases[] = {
      {AddFolderWaypoints, {"Doc", "Places"}, TFinishedOn::Waypoints, 3, {four}},
      {AddFolderWaysAsRoute, {"Doc", "Places"}, TFinishedOn::Routes, 3, {four}},
      {AddFolderWaysAsTrack, {"Doc", "Places"}, TFinishedOn::Tracks, 3, {four}},
      {AddFolderWaysAsTrack, {"Doc", "Walk"}, TFinishedOn::Tracks, 3, {two}},
      {AddFolderWaysAsRoute, {"Doc", "Walk"}, TFinishedOn::Routes, 3, {two}},
      {AddTrkSegWaysAsTrack, {"Doc", "Parts"}, TFinishedOn::Tracks, 2, {one}},
      {AddTrkSegWaysAsRoute, {"Doc", "Parts"}, TFinishedOn::Routes, 2, {one}},
      {AddTrkSegAllWays, {"Doc", "Parts"}, TFinishedOn::Waypoints, 2, {one}},
      {AddWaypoint, {"Doc", "Places", "Words"}, TFinishedOn::Nothing, 0, {one}},
      {AddWaypoint, {"Doc", "Walk", "Point 2"}, TFinishedOn::Nothing, 0, {one}},
      {AddWaypoint, {"Doc", "Places", "Good"}, TFinishedOn::Waypoints, 1, {}},
      {AddFolderWaypoints, {"Doc", "Bad"}, TFinishedOn::Nothing, 0, {two}},
      {AddFolderWaysAsRoute,
       {"Doc", "Pair"},
       TFinishedOn::Nothing,
       0,
       {"The route \"Pair\" has only one waypoint, cannot continue.", one}},
      {AddFolderWaysAsTrack, {"Doc", "Bad"}, TFinishedOn::Nothing, 0, {two}},
      {AddTrkSegWaysAsTrack, {"Doc", "Lost"}, TFinishedOn::Nothing, 0, {one}},
  };
  for (const Case& c : cases) {
    const std::string what = c.Node.back();
    Session s;
    const TKmlNodeRef node = kml(c.Node);
    EXPECT_EQ(s.Run(c.Command, node), c.Finished) << what;
    EXPECT_EQ(s.Messages.Instructions(), c.Messages) << what;
    for (const Shown& m : s.Messages.All) EXPECT_EQ(m.Icon, IconInformation) << what;
    // The points are summed over all three lists, so one that ended up in a list other than the
    // expected one is noticed too.
    size_t made = s.Lists.Waypoints.size();
    for (const auto& r : s.Lists.Routes.Items()) made += r->Points.size();
    for (const auto& t : s.Lists.Tracks.Items())
      for (const auto& seg : t->Segments) made += seg->size();
    EXPECT_EQ(made, c.Points) << what;
  }

  // What is kept: 180 is a longitude (the writer makes -180 of it); an
  // elevation with an exponent goes in plain decimal form.
  Session s;
  // The limits themselves are allowed: West lies on longitude -180 and latitude -90, and
  // Antimeridian on longitude 180, while 180.000001 is already out.
  s.Run(AddFolderWaypoints, kml({"Doc", "Places"}));
  EXPECT_EQ(s.WaypointNames(), (std::vector<std::string>{"Good", "Antimeridian", "West"}));
  EXPECT_EQ(s.Lists.Waypoints[0].Ele(), "35");
  EXPECT_EQ(s.Lists.Waypoints[1].Lon(), "180");
  EXPECT_EQ(s.Lists.Waypoints[1].Ele(), "1000");
  EXPECT_EQ(s.Lists.Waypoints[2].Lat(), "-90");
}

// ---------------------------------------------------------------------------
// Failures and feedback

TEST(ConvertCommands, ConversionErrorEndsTheCommand) {
  // The reader turns the description into "&amp;#0;"; the second conversion
  // meets "&#0;".
  Kml kml("<Document><name>Doc</name><Folder><name>Bad</name>" + Placemark("P1", "1,1") +
          Placemark("P2", "2,2", "<description>&amp;amp;amp;#0;</description>") +
          Placemark("P3", "3,3") + "</Folder></Document>");
  const TKmlNodeRef bad = kml({"Doc", "Bad"});
  // Makes sure that the reader let the text through and left a reference for the command to
  // stumble over; otherwise the throws below would prove nothing.
  ASSERT_EQ(Data(kml({"Doc", "Bad", "P2"}))->Description, "&amp;#0;");
  Session s;
  EXPECT_THROW(s.Run(AddFolderWaypoints, bad), EConvertError);
  // The waypoints go into the list one at a time: P1 was added before P2 failed and stays, and P3
  // is not reached.
  EXPECT_EQ(s.WaypointNames(), std::vector<std::string>{"P1"});
  EXPECT_THROW(s.Run(AddWaypoint, kml({"Doc", "Bad", "P2"})), EConvertError);
  EXPECT_THROW(s.Run(AddFolderWaysAsRoute, bad), EConvertError);
  // A route that fails halfway does not get into the list and does not use up its name either:
  // "Bad" is still free.
  EXPECT_EQ(s.Lists.Routes.size(), 0u);
  EXPECT_EQ(UniqueRouteName(s.Lists, "Bad"), "Bad");
  EXPECT_EQ(s.Lists.Waypoints.size(), 1u);
  // Track points carry no texts, so the track is made.
  EXPECT_EQ(s.Run(AddFolderWaysAsTrack, bad), TFinishedOn::Tracks);
  EXPECT_TRUE(s.Messages.All.empty());
  // The busy state ends with the command, whatever way it ends.
  EXPECT_FALSE(s.Feedback.Busy);
  EXPECT_TRUE(s.Feedback.ActionsEnabled);
}

std::string ManyPoints(const char* name, size_t n) {
  std::string body = std::string("<Folder><name>") + name + "</name>";
  // i % 180 keeps the longitudes from 0 to 179, inside the valid range, so that no point is left
  // out and the number asked for is the number converted.
  for (size_t i = 0; i < n; ++i) body += Placemark("P", std::to_string(i % 180) + ",1");
  return body + "</Folder>";
}

std::string Coordinates(size_t n) {
  std::string text;
  for (size_t i = 0; i < n; ++i) text += std::to_string(i % 180) + ",2 ";
  return text;
}

std::string MultiOf(const char* name, size_t first, size_t second) {
  return std::string("<Placemark><name>") + name +
         "</name><MultiGeometry><LineString><coordinates>" + Coordinates(first) +
         "</coordinates></LineString><LineString><coordinates>" + Coordinates(second) +
         "</coordinates></LineString></MultiGeometry></Placemark>";
}

// The wait panel is shown for more than 300 points, counted as each command
// counts them.
TEST(ConvertCommands, WaitPanelAboveThreeHundredPoints) {
  Kml kml("<Document><name>Doc</name>" + ManyPoints("F300", 300) + ManyPoints("F301", 301) +
          Path("L300", Coordinates(300)) + Path("L301", Coordinates(301)) +
          "<Folder><name>T301</name>" + Path("Lead", Coordinates(1)) +
          Path("Rest", Coordinates(300)) + "</Folder>" + MultiOf("M300", 150, 150) +
          MultiOf("M301", 150, 151) + "</Document>");
  // The cases sit on both sides of the limit: 300 points bring no panel, 301 bring one. T301 gets
  // there with two paths counted together, 1 + 300, and M301 with 150 + 151; counted path by path,
  // neither would pass 300.
  const struct {
    TConvertCommand command;
    const char* node;
    int panels;
  } cases[] = {
      {AddFolderWaypoints, "F300", 0},   {AddFolderWaypoints, "F301", 1},
      {AddFolderWaysAsRoute, "F300", 0}, {AddFolderWaysAsRoute, "F301", 1},
      {AddFolderWaysAsTrack, "F300", 0}, {AddFolderWaysAsTrack, "F301", 1},
      {AddFolderWaypoints, "L300", 0},   {AddFolderWaypoints, "L301", 1},
      {AddFolderWaysAsTrack, "L300", 0}, {AddFolderWaysAsTrack, "L301", 1},
      {AddFolderWaysAsTrack, "T301", 1}, {AddTrkSegWaysAsTrack, "M300", 0},
      {AddTrkSegWaysAsTrack, "M301", 1}, {AddTrkSegWaysAsRoute, "M300", 0},
      {AddTrkSegWaysAsRoute, "M301", 1}, {AddTrkSegAllWays, "M300", 0},
      {AddTrkSegAllWays, "M301", 1},
  };
  for (const auto& c : cases) {
    Session s;
    // Makes sure the points were converted: for a command that refused its node, a count of no
    // panels would say nothing.
    EXPECT_NE(s.Run(c.command, kml({"Doc", c.node})), TFinishedOn::Nothing) << c.node;
    EXPECT_EQ(s.Feedback.WaitPanels, c.panels) << c.node;
    EXPECT_FALSE(s.Feedback.Busy);
    EXPECT_TRUE(s.Feedback.ActionsEnabled);
  }
}

// ---------------------------------------------------------------------------
// Counting waypoints

TEST(ConvertCommands, CountWaypoints) {
  Kml kml("<Document><name>Doc</name><Folder><name>F</name>" + Placemark("A", "1,2") +
          Placemark("B", "1,2") + Placemark("C", "1,2") + "</Folder>" +
          Path("L", "1,1 2,2 3,3 4,4 5,5") + "</Document>");
  // A null node means the whole tree, F's 3 points and L's 5. A point counts itself, so selecting
  // one gives 1; the detail lines below it are no points and give 0. The number is put before a
  // fixed word, hence "1 waypoints".
  const struct {
    TKmlNodeRef node;
    const char* message;
  } cases[] = {
      {{}, "8 waypoints"},
      {kml({"Doc"}), "8 waypoints"},
      {kml({"Doc", "F"}), "3 waypoints"},
      {kml({"Doc", "F", "B"}), "1 waypoints"},
      {Child(kml({"Doc", "F", "B"}), 0), "0 waypoints"},
      {kml({"Doc", "L"}), "5 waypoints"},
      {kml({"Doc", "L", "Point 5"}), "1 waypoints"},
      {Child(kml({"Doc", "L", "Point 5"}), 2), "0 waypoints"},
  };
  for (const auto& c : cases) {
    RecordingMessages messages;
    RecordingFeedback feedback;
    CountWaypointsCommand(kml.Tree, c.node, messages, feedback);
    ASSERT_EQ(messages.All.size(), 1u);
    EXPECT_EQ(messages.All[0].Instruction, c.message);
    EXPECT_EQ(messages.All[0].Caption, MessageCaption);
    EXPECT_EQ(messages.All[0].Icon, IconInformation);
    EXPECT_EQ(messages.All[0].Buttons, ButtonOk);
    EXPECT_EQ(feedback.WaitPanels, 0);
  }

  RecordingMessages messages;
  RecordingFeedback feedback;
  // An empty tree gets a message of its own instead of "0 waypoints", though the counting function
  // answers 0 for it.
  TKmlTree empty;
  CountWaypointsCommand(empty, {}, messages, feedback);
  EXPECT_EQ(messages.Instructions(), std::vector<std::string>{"No items to count"});
  EXPECT_EQ(messages.All[0].Caption, MessageCaption);
  EXPECT_EQ(CountPointItems(empty, {}), 0u);
}

TEST(ConvertCommands, CountWaypointsShowsTheWaitPanelFrom301Nodes) {
  // This limit looks at the nodes of the tree, not at the points: 75 placemarks make 75 * 4 = 300
  // nodes, and the empty folder adds the one node that brings the panel without adding a point. So
  // both trees answer "75 waypoints".
  std::string points;
  for (int i = 0; i < 75; ++i) points += Placemark("P", "1,2");  // 4 nodes each
  Kml k300(points);
  Kml k301(points + "<Folder><name>E</name></Folder>");
  ASSERT_EQ(k300.Tree.NodeCount(), 300u);
  ASSERT_EQ(k301.Tree.NodeCount(), 301u);
  for (const Kml* k : {&k300, &k301}) {
    RecordingMessages messages;
    RecordingFeedback feedback;
    CountWaypointsCommand(k->Tree, {}, messages, feedback);
    EXPECT_EQ(messages.Instructions(), std::vector<std::string>{"75 waypoints"});
    EXPECT_EQ(feedback.WaitPanels, k == &k301 ? 1 : 0);
  }
}

// ---------------------------------------------------------------------------
// The menu and drag and drop

const std::string kKinds =
    "<Document><name>Doc</name>"
    "<Folder><name>F</name>"
    "<Placemark><name>P</name><Point><coordinates>1,2</coordinates></Point></Placemark>"
    "<Placemark><name>Q</name><Point><coordinates>3,4</coordinates></Point></Placemark>"
    "</Folder>"
    "<Folder><name>Empty</name></Folder>"
    "<Folder><name>Outer</name><Folder><name>Inner</name></Folder></Folder>"
    "<Placemark><name>M</name><MultiGeometry>"
    "<LineString><coordinates>1,2 3,4</coordinates></LineString>"
    "<LineString><coordinates>5,6 7,8</coordinates></LineString>"
    "</MultiGeometry></Placemark>"
    "<Placemark><name>Nest</name><MultiGeometry><MultiGeometry>"
    "<Point><coordinates>1,2</coordinates></Point></MultiGeometry></MultiGeometry></Placemark>"
    "<Placemark><name>L</name><LineString><coordinates>1,2 3,4 5,6</coordinates></LineString>"
    "</Placemark>"
    "<Placemark><name>Nil</name><LineString><coordinates></coordinates></LineString></Placemark>"
    "<Placemark><name>Tower</name><Model><Location><longitude>1</longitude></Location></Model>"
    "</Placemark>"
    "<GroundOverlay><name>G</name></GroundOverlay>"
    "<Placemark><name>Broken</name><Point></Point></Placemark>"
    "</Document>";

// The captions of the entries shown, in menu order, asked both ways: by the
// selected row of a tree and by the selected item.
std::string ShownEntries(const TKmlTree& tree, TKmlNodeRef selected) {
  std::string byRow, byItem;
  const TKmlItem* item = selected.IsNull() ? nullptr : Data(selected);
  for (const TTreeActionInfo& info : kTreeActions) {
    if (TreeActionVisible(info, tree, selected)) byRow += std::string(info.Caption) + "|";
    // Only the row tells a top-level folder from another one.
    if (info.Action == TTreeAction::AddEverything && item && item->Kind == KndFolder) continue;
    if (TreeActionVisible(info, !tree.Empty(), item)) byItem += std::string(info.Caption) + "|";
  }
  // byItem must be the beginning of byRow: the entry it may lack is "Add everything", passed over
  // above for folders, and this works because that entry comes last in the menu. Should byItem be
  // the longer one, substr returns all of byRow and the comparison fails.
  EXPECT_EQ(byRow.substr(0, byItem.size()), byItem);
  return byRow;
}

TEST(TreeActions, MenuEntriesByKindOfTheSelectedItem) {
  Kml kml(kKinds);
  // These three do not depend on the selected node and are shown even when nothing is selected. An
  // empty tree shows no entry at all, as checked further down.
  const std::string tree = "Expand items|Contract items|Count waypoints|";
  const std::string point =
      "Add this Waypoint|Add all Waypoints|Add all Waypoints as a Route|"
      "Add all Waypoints as a Track|";
  // The kind of the item decides. A point of a path offers the same entries as the point of a
  // placemark, while a model, an overlay, an unreadable geometry and a leaf line have nothing to
  // convert and keep just the tree entries.
  const struct {
    const char* what;
    TKmlNodeRef node;
    std::string shown;
  } cases[] = {
      {"document", kml({"Doc"}), tree + "Add everything|"},
      {"folder", kml({"Doc", "F"}),
       tree + "Add this Folder as a Route|Add this Folder as a Track|"
              "Add all Waypoints on this Folder|"},
      {"point", kml({"Doc", "F", "P"}), tree + point},
      {"path point", kml({"Doc", "L", "Point 2"}), tree + point},
      {"multi-geometry", kml({"Doc", "M"}),
       tree + "Add this Track|Add this Track as a Route|Add all Waypoints on this Track|"},
      {"path", kml({"Doc", "L"}),
       tree + "Add this Segment as a Route|Add this Segment as a Track|"
              "Add all Waypoints on this Segment|"},
      {"model", kml({"Doc", "Tower"}), tree},
      {"overlay", kml({"Doc", "G"}), tree},
      {"unreadable geometry", kml({"Doc", "Broken"}), tree},
      {"leaf line", Child(kml({"Doc", "F", "P"}), 0), tree},
      {"path point leaf line", Child(kml({"Doc", "L", "Point 2"}), 2), tree},
      {"nothing selected", {}, tree},
  };
  for (const auto& c : cases) EXPECT_EQ(ShownEntries(kml.Tree, c.node), c.shown) << c.what;
  EXPECT_EQ(ShownEntries(TKmlTree(), {}), "");
  // A folder at the top of the tree offers everything in it too.
  Kml top("<Folder><name>Top</name>" + Placemark("P", "1,2") + "</Folder>");
  EXPECT_EQ(ShownEntries(top.Tree, top({"Top"})),
            tree +
                "Add this Folder as a Route|Add this Folder as a Track|"
                "Add all Waypoints on this Folder|Add everything|");
  EXPECT_EQ(Data(kml({"Doc", "Broken"}))->Kind, KndNotsupported);
}

TEST(TreeActions, CommandLineNames) {
  for (const TTreeActionInfo& info : kTreeActions) {
    // Addresses are compared, so the lookup has to return the table's own entry and not a copy or
    // an equal one.
    EXPECT_EQ(&TreeActionInfo(info.Action), &info);
    if (info.CliName) {
      EXPECT_EQ(FindCliAction(info.CliName), &info) << info.CliName;
    }
  }
  ASSERT_NE(FindCliAction("add-this-segment-as-a-track"), nullptr);
  EXPECT_EQ(FindCliAction("add-this-segment-as-a-track")->Action, TTreeAction::AddSegAsTrk);
  EXPECT_EQ(FindCliAction("count-waypoints")->Action, TTreeAction::Count);
  EXPECT_EQ(FindCliAction("add-this-track")->Action, TTreeAction::AddTrk);
  // A name must match whole and exactly: a part of it, a blank at the end or another case finds
  // nothing.
  for (const char* unknown : {"", "add", "add-this-track ", "Add-This-Track", "expand-items"})
    EXPECT_EQ(FindCliAction(unknown), nullptr) << unknown;
}

TEST(TreeActions, EntriesRunTheirCommandOnTheRightNode) {
  Kml kml(kKinds);
  Kml loose(Placemark("Alone", "1,2"));  // a top-level point: it has no parent
  Session s;
  auto run = [&](TTreeAction action, TKmlNodeRef node) {
    return RunTreeAction(TreeActionInfo(action), s.Context, node);
  };
  // Expanding and counting add nothing to the lists, so they answer Nothing here and show no
  // message. The entries for all waypoints work on the parent of the selected point; Alone has
  // none, and they end in silence.
  EXPECT_EQ(run(TTreeAction::Expand, kml({"Doc", "F"})), TFinishedOn::Nothing);
  EXPECT_EQ(run(TTreeAction::Count, kml({"Doc", "F"})), TFinishedOn::Nothing);
  EXPECT_EQ(run(TTreeAction::AddAllWay, loose({"Alone"})), TFinishedOn::Nothing);
  EXPECT_EQ(run(TTreeAction::AddAllWayAsRte, loose({"Alone"})), TFinishedOn::Nothing);
  EXPECT_TRUE(s.Unchanged());
  EXPECT_TRUE(s.Messages.All.empty());

  // AddWay takes Q itself, AddAllWay its parent F with P and Q, so Q comes a second time as "Q
  // (1)".
  EXPECT_EQ(run(TTreeAction::AddWay, kml({"Doc", "F", "Q"})), TFinishedOn::Waypoints);
  EXPECT_EQ(run(TTreeAction::AddAllWay, kml({"Doc", "F", "Q"})), TFinishedOn::Waypoints);
  EXPECT_EQ(s.WaypointNames(), (std::vector<std::string>{"Q", "P", "Q (1)"}));
  // Point 3 leads to its parent L, so the route is named "L" and has L's three points. The later
  // AddSegAsRte on L itself makes the same route again, now "L (1)". In the same way P leads to F
  // for the track.
  EXPECT_EQ(run(TTreeAction::AddAllWayAsRte, kml({"Doc", "L", "Point 3"})), TFinishedOn::Routes);
  EXPECT_EQ(run(TTreeAction::AddAllWayAsTrk, kml({"Doc", "F", "P"})), TFinishedOn::Tracks);
  EXPECT_EQ(run(TTreeAction::AddFolAsRte, kml({"Doc", "F"})), TFinishedOn::Routes);
  EXPECT_EQ(run(TTreeAction::AddSegAsRte, kml({"Doc", "L"})), TFinishedOn::Routes);
  EXPECT_EQ(run(TTreeAction::AddTrk, kml({"Doc", "M"})), TFinishedOn::Tracks);
  EXPECT_EQ(run(TTreeAction::AddAllWayOnSeg, kml({"Doc", "L"})), TFinishedOn::Waypoints);
  ASSERT_EQ(s.Lists.Routes.size(), 3u);
  EXPECT_EQ(s.Lists.Routes[0].Name, "L");
  EXPECT_EQ(s.Lists.Routes[0].Points.size(), 3u);
  EXPECT_EQ(s.Lists.Routes[1].Name, "F");
  EXPECT_EQ(s.Lists.Routes[2].Name, "L (1)");
  ASSERT_EQ(s.Lists.Tracks.size(), 2u);
  EXPECT_EQ(s.Lists.Tracks[0].Name, "F");
  EXPECT_EQ(s.Lists.Tracks[1].Segments.size(), 2u);
  // 1 from AddWay, 2 from F and 3 from L.
  EXPECT_EQ(s.Lists.Waypoints.size(), 6u);
  EXPECT_TRUE(s.Messages.All.empty());
}

TEST(TreeActions, DropAcceptedForConvertibleKindsOnly) {
  Kml kml(kKinds);
  // The kind decides and not the content: Nil has no points and is accepted, and it is the drop
  // that will complain. A document is refused although it holds nodes that could be dropped one by
  // one.
  const struct {
    TKmlNodeRef node;
    bool accepted;
  } cases[] = {
      {kml({"Doc"}), false},
      {kml({"Doc", "F"}), true},
      {kml({"Doc", "F", "P"}), true},
      {kml({"Doc", "M"}), true},
      {kml({"Doc", "L"}), true},
      {kml({"Doc", "L", "Point 1"}), true},
      {kml({"Doc", "Nil"}), true},
      {kml({"Doc", "Tower"}), false},
      {kml({"Doc", "G"}), false},
      {kml({"Doc", "Broken"}), false},
      {Child(kml({"Doc", "F", "P"}), 1), false},
      {Child(kml({"Doc", "L", "Point 1"}), 0), false},
      {{}, false},
  };
  for (const auto& c : cases) {
    const std::string what = c.node.IsNull() ? "nothing" : Caption(c.node);
    EXPECT_EQ(DropAccepted(c.node), c.accepted) << what;
    // The answer for the item alone must agree with the answer for the node, null included.
    EXPECT_EQ(DropAccepted(c.node.IsNull() ? nullptr : Data(c.node)), c.accepted) << what;
  }
}

TEST(TreeActions, DropRunsTheCommandThatFitsTheNode) {
  Kml kml(kKinds);
  // A folder becomes a route, a point a waypoint, and a path or multi-geometry a track. Empty and
  // Nil hold nothing, and the drop says so itself. Nest and Outer do hold something, a nested
  // multi-geometry and a folder, so the command runs, finds no points at its own level and shows
  // its own message, which speaks of the track or route it was to make.
  const struct {
    TKmlNodeRef node;
    TFinishedOn finished;
    size_t w, r, t;          // items added
    const char* drop;        // the drop message, without caption, with content
    const char* conversion;  // or the command's own message
  } cases[] = {
      {kml({"Doc", "F"}), TFinishedOn::Routes, 0, 1, 0, nullptr, nullptr},
      {kml({"Doc", "F", "P"}), TFinishedOn::Waypoints, 1, 0, 0, nullptr, nullptr},
      {kml({"Doc", "L", "Point 2"}), TFinishedOn::Waypoints, 1, 0, 0, nullptr, nullptr},
      {kml({"Doc", "L"}), TFinishedOn::Tracks, 0, 0, 1, nullptr, nullptr},
      {kml({"Doc", "M"}), TFinishedOn::Tracks, 0, 0, 1, nullptr, nullptr},
      {kml({"Doc", "Empty"}), TFinishedOn::Nothing, 0, 0, 0,
       "Folder \"Empty\" does not have waypoints.", nullptr},
      {kml({"Doc", "Nil"}), TFinishedOn::Nothing, 0, 0, 0, "Track \"Nil\" does not have waypoints.",
       nullptr},
      {kml({"Doc", "Nest"}), TFinishedOn::Nothing, 0, 0, 0, nullptr,
       "The track \"Nest\" does not have waypoints, cannot continue."},
      {kml({"Doc", "Outer"}), TFinishedOn::Nothing, 0, 0, 0, nullptr,
       "The route \"Outer\" does not have waypoints, cannot continue."},
  };
  for (const auto& c : cases) {
    Session s;
    const std::string what = Caption(c.node);
    EXPECT_EQ(DropKmlNode(s.Context, c.node), c.finished) << what;
    EXPECT_EQ(s.Lists.Waypoints.size(), c.w) << what;
    EXPECT_EQ(s.Lists.Routes.size(), c.r) << what;
    EXPECT_EQ(s.Lists.Tracks.size(), c.t) << what;
    if (c.drop) {
      ASSERT_EQ(s.Messages.All.size(), 1u) << what;
      const Shown& m = s.Messages.All[0];
      // The drop's message differs in form from the ones Notice checks: it has no caption, and its
      // content asks the user to try again.
      EXPECT_EQ(m.Caption, "");
      EXPECT_EQ(m.Instruction, c.drop);
      EXPECT_EQ(m.Content, "Please verify and try it again...");
      EXPECT_EQ(m.Icon, IconInformation);
      EXPECT_EQ(m.Buttons, ButtonOk);
    } else if (c.conversion) {
      EXPECT_EQ(s.Notice(), c.conversion);
    } else {
      EXPECT_TRUE(s.Messages.All.empty()) << what;
    }
  }

  // Three drops into one Session go to three different lists, so the names stay plain. Point 2 of
  // L is "3,4", hence longitude 3.
  Session s;
  DropKmlNode(s.Context, kml({"Doc", "L", "Point 2"}));
  DropKmlNode(s.Context, kml({"Doc", "L"}));
  DropKmlNode(s.Context, kml({"Doc", "F"}));
  EXPECT_EQ(s.WaypointNames(), std::vector<std::string>{"Point 2"});
  EXPECT_EQ(s.Lists.Waypoints[0].Lon(), "3");
  ASSERT_EQ(s.Lists.Tracks[0].Segments.size(), 1u);
  EXPECT_EQ(s.Lists.Tracks[0].Name, "L");
  EXPECT_EQ(s.Lists.Tracks[0].Segments[0]->size(), 3u);
  EXPECT_EQ(s.Lists.Routes[0].Name, "F");
  EXPECT_EQ(s.Lists.Routes[0].Points.size(), 2u);
}

}  // namespace
}  // namespace marovel
