/*
 * Exercises writing GPX documents and saving them to disk. Small factories build waypoints, routes
 * and tracks, which the tests hand to WriteGpxDocument or WriteGpxFile; the result is compared as
 * text, checked against the schema, or parsed with libxml2 and read back node by node. Stream
 * tests swap in buffers that count or refuse bytes. Save tests look at the whole scratch folder as
 * well as the target, so leftovers count as failures. The umask, the file size limit and the
 * switch for unnamed files belong to the whole process, so guard objects set them and put them
 * back when a test leaves early.
 */
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "core/GpxSchema.h"
#include "core/RecordingFeedback.h"
#include "core/kml/ScratchDir.h"
#include "gpx/GpxWriter.h"
#include "gpx/SafeSave.h"

namespace marovel {
namespace {

using testing::ReadFile;
using testing::ScratchDir;

// ---------------------------------------------------------------------------
// Helpers.

// Checks the file against the GPX 1.1 schema.
::testing::AssertionResult SchemaValid(const std::string& file) {
  std::string output;
  // The validator's output becomes the assertion's message, so a failing EXPECT_TRUE shows what
  // the schema objected to.
  if (testing::GpxSchemaValid(file, output)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << output;
}

// The date and time are local to the zone, which is an offset in minutes: 10:20:30 with zone 60
// goes out as 10:20:30+01:00, without any shift.
TDateTimeZ At(int year, int month, int day, int hour, int minute, int second, int16_t zone) {
  return {EncodeDateTime({year, month, day, hour, minute, second, 0}), zone, true};
}

// Default write time of Document and of the file saves, so that both give the same metadata and
// can be compared byte for byte.
const TDateTimeZ kNow = At(2024, 1, 15, 10, 20, 30, 60);

// The fields of a waypoint in their order.
TWpt Wpt(std::string lat, std::string lon, std::string name, std::string ele = "",
         TDateTimeZ time = {}, std::string cmt = "", std::string desc = "", std::string sym = "") {
  TWpt w;
  w.SetLat(std::move(lat));
  w.SetLon(std::move(lon));
  w.Name = std::move(name);
  w.SetEle(std::move(ele));
  w.Time = time;
  w.Cmt = std::move(cmt);
  w.Desc = std::move(desc);
  w.Sym = std::move(sym);
  return w;
}

TTrkPt TrkPt(std::string lat, std::string lon, std::string ele = "", TDateTimeZ time = {}) {
  TTrkPt p;
  p.Lat = std::move(lat);
  p.Lon = std::move(lon);
  p.Ele = std::move(ele);
  p.Time = time;
  return p;
}

// Assigns through a TWpt reference, so T has to derive from TWpt. Just the TWpt part is filled;
// whatever T adds keeps its default. This lets Route make TRtePt objects from the same field lists
// as waypoints.
template <typename T = TWpt>
std::unique_ptr<T> Point(const TWpt& fields) {
  auto pt = std::make_unique<T>();
  static_cast<TWpt&>(*pt) = fields;
  return pt;
}

std::unique_ptr<TRte> Route(std::string name, const std::vector<TWpt>& points = {}) {
  auto rte = std::make_unique<TRte>();
  rte->Name = std::move(name);
  for (const TWpt& p : points) rte->Points.push_back(Point<TRtePt>(p));
  return rte;
}

// An empty inner vector gives a segment without points, and an empty outer one a track without
// segments; the writer's tests need both.
std::unique_ptr<TTrk> Track(std::string name, const std::vector<std::vector<TTrkPt>>& segments) {
  auto trk = std::make_unique<TTrk>();
  trk->Name = std::move(name);
  for (const auto& points : segments) {
    auto seg = std::make_unique<TTrkSeg>();
    for (const TTrkPt& p : points) seg->Append(p);
    trk->Segments.push_back(std::move(seg));
  }
  return trk;
}

std::string Document(const TGpxLists& lists, const TDateTimeZ& now = kNow) {
  std::ostringstream out;
  // A failed write is recorded but does not stop the test, so the text returned may be partial.
  EXPECT_TRUE(WriteGpxDocument(lists, now, out));
  return out.str();
}

// The document, checked against the schema.
std::string ValidDocument(const TGpxLists& lists) {
  const std::string text = Document(lists);
  // The schema check takes a file, so the text goes through a scratch file first.
  ScratchDir dir;
  EXPECT_TRUE(SchemaValid(dir.Write("doc.gpx", text)));
  return text;
}

// What follows the metadata, up to the end tag of gpx.
std::string Body(const std::string& document) {
  const std::string from = "  </metadata>\n", to = "</gpx>\n";
  const size_t begin = document.find(from);
  // The text returned for an unexpected frame cannot equal an expected body, so the caller's
  // comparison fails and prints the whole document.
  if (begin == std::string::npos || !document.ends_with(to)) return "(no body) " + document;
  // The count is what remains after the closing tag, the offset and the opening part are taken
  // off. With 500 characters and the 14-character end tag of metadata found at 400, the body
  // starts at 414 and has 500 - 7 - 400 - 14 = 79 characters.
  return document.substr(begin + from.size(), document.size() - to.size() - begin - from.size());
}

// The parsed document; null when it is not well-formed.
using TXmlDoc = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;
// The name "doc.gpx" is a label for the parser and opens no file. The options forbid network
// access and silence libxml2's own messages, so a malformed document shows up as a null pointer
// that callers must test.
TXmlDoc Parse(const std::string& text) {
  return TXmlDoc(xmlReadMemory(text.data(), static_cast<int>(text.size()), "doc.gpx", nullptr,
                               XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
                 &xmlFreeDoc);
}

// Direct children alone are looked at. The indentation between elements is parsed as text nodes,
// which the type check skips. Names are compared without their namespace.
std::vector<xmlNode*> Children(xmlNode* parent, const char* name) {
  std::vector<xmlNode*> nodes;
  for (xmlNode* n = parent->children; n != nullptr; n = n->next)
    if (n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, BAD_CAST name)) nodes.push_back(n);
  return nodes;
}

// Takes over a string that libxml2 allocated and frees it after copying. A null, which xmlGetProp
// returns for a missing attribute, becomes "(none)" and so stays distinct from an empty value.
std::string Owned(xmlChar* text) {
  std::string s = text ? reinterpret_cast<const char*>(text) : "(none)";
  xmlFree(text);
  return s;
}

std::string Content(xmlNode* node) {
  return Owned(xmlNodeGetContent(node));
}
std::string Property(xmlNode* node, const char* name) {
  return Owned(xmlGetProp(node, BAD_CAST name));
}

// ---------------------------------------------------------------------------
// The document.

TEST(GpxWriter, WritesTheDocumentByteForByte) {
  // The lists cover the optional children in several mixes, a route without points and a segment
  // without points. The three forms of offset also occur: 120 minutes give +02:00, -210 give
  // -03:30 and 0 gives Z.
  TGpxLists lists;
  AddWaypointNode(lists, Point(Wpt("48.8583", "2.2945", "Tower", "35", {}, "", "Top", "Flag")));
  AddWaypointNode(lists, Point(Wpt("-33.8568", "151.2153", "", "", At(2023, 6, 1, 14, 30, 0, 120),
                                   "", "", "Waypoint")));
  AddRouteNode(
      lists,
      Route("Walk", {Wpt("45.5", "-73.5", "Start", "12.5", {}, "", "", "Waypoint"),
                     Wpt("45.51", "-73.49", "End", "", At(2023, 6, 2, 8, 15, 30, -210), "Note")}));
  AddRouteNode(lists, Route("Empty route"));
  AddTrackNode(lists, Track("Run", {{TrkPt("47.1", "8.2", "410", At(2023, 6, 3, 6, 0, 0, 0)),
                                     TrkPt("47.2", "8.3", "", At(2023, 6, 3, 6, 0, 5, 0))},
                                    {}}));

  // The raw string starts directly behind its opening parenthesis because the XML declaration must
  // be the first thing in the document. The newline before the closing parenthesis is part of the
  // expected text too.
  const std::string expected =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="no"?>
<gpx xmlns="http://www.topografix.com/GPX/1/1" creator="Marovel 6.3" version="1.1" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xsi:schemaLocation="http://www.topografix.com/GPX/1/1 http://www.topografix.com/GPX/1/1/gpx.xsd">
  <metadata>
    <link href="https://www.brelmont.com/marovel/">
      <text>Brelmont technologies</text>
    </link>
    <time>2024-01-15T10:20:30+01:00</time>
  </metadata>
  <wpt lat="48.8583" lon="2.2945">
    <ele>35</ele>
    <name>Tower</name>
    <desc>Top</desc>
    <sym>Flag</sym>
  </wpt>
  <wpt lat="-33.8568" lon="151.2153">
    <time>2023-06-01T14:30:00+02:00</time>
    <name>No name</name>
    <sym>Waypoint</sym>
  </wpt>
  <rte>
    <name>Walk</name>
    <rtept lat="45.5" lon="-73.5">
      <ele>12.5</ele>
      <name>Start</name>
      <sym>Waypoint</sym>
    </rtept>
    <rtept lat="45.51" lon="-73.49">
      <time>2023-06-02T08:15:30-03:30</time>
      <name>End</name>
      <cmt>Note</cmt>
      <sym/>
    </rtept>
  </rte>
  <rte>
    <name>Empty route</name>
  </rte>
  <trk>
    <name>Run</name>
    <trkseg>
      <trkpt lat="47.1" lon="8.2">
        <ele>410</ele>
        <time>2023-06-03T06:00:00Z</time>
      </trkpt>
      <trkpt lat="47.2" lon="8.3">
        <time>2023-06-03T06:00:05Z</time>
      </trkpt>
    </trkseg>
    <trkseg/>
  </trk>
</gpx>
)";
  EXPECT_EQ(ValidDocument(lists), expected);

  // The file is the same document, byte for byte.
  ScratchDir dir;
  // The path is joined without a separator, so Folder() has to end in one.
  ASSERT_TRUE(WriteGpxFile(dir.Folder() + "out.gpx", lists, kNow));
  EXPECT_EQ(ReadFile(dir.Folder() + "out.gpx"), expected);
}

TEST(GpxWriter, ChildrenFollowTheirRules) {
  struct TCase {
    const char* What;
    std::function<void(TGpxLists&)> Fill;
    std::string Body;
  };
  // The rules pinned here: an empty name becomes "No name" in a waypoint or route point but an
  // empty element in a route or track, an empty sym is still written for a point, and other empty
  // fields are left out. A blank is not empty, so a name of one space is kept.
  const TCase cases[] = {
      {"blanks are text; an empty sym stays",
       [](TGpxLists& l) { AddWaypointNode(l, Point(Wpt("1", "2", " ", "", {}, " ", "\t"))); },
       "  <wpt lat=\"1\" lon=\"2\">\n    <name> </name>\n    <cmt> </cmt>\n    <desc>\t</desc>\n"
       "    <sym/>\n  </wpt>\n"},
      {"route point without name",
       [](TGpxLists& l) { AddRouteNode(l, Route("R", {Wpt("1", "2", "", "", {}, "", "", "S")})); },
       "  <rte>\n    <name>R</name>\n    <rtept lat=\"1\" lon=\"2\">\n      <name>No name</name>\n"
       "      <sym>S</sym>\n    </rtept>\n  </rte>\n"},
      {"route without name", [](TGpxLists& l) { AddRouteNode(l, Route("")); },
       "  <rte>\n    <name/>\n  </rte>\n"},
      {"track without name, segment and point without content",
       [](TGpxLists& l) {
         AddTrackNode(l, Track("", {{}, {TrkPt("1", "2")}}));
       },
       "  <trk>\n    <name/>\n    <trkseg/>\n    <trkseg>\n      <trkpt lat=\"1\" lon=\"2\"/>\n"
       "    </trkseg>\n  </trk>\n"},
      {"track without segments", [](TGpxLists& l) { AddTrackNode(l, Track("T", {})); },
       "  <trk>\n    <name>T</name>\n  </trk>\n"},
      {"waypoints, then routes, then tracks, whatever the order of adding",
       [](TGpxLists& l) {
         // Added in the reverse of the order expected, so the test fails if the document merely
         // follows the order of the calls.
         AddTrackNode(l, Track("T", {}));
         AddRouteNode(l, Route("R"));
         AddWaypointNode(l, Point(Wpt("1", "2", "W", "", {}, "", "", "S")));
       },
       "  <wpt lat=\"1\" lon=\"2\">\n    <name>W</name>\n    <sym>S</sym>\n  </wpt>\n"
       "  <rte>\n    <name>R</name>\n  </rte>\n  <trk>\n    <name>T</name>\n  </trk>\n"},
  };
  for (const TCase& c : cases) {
    TGpxLists lists;
    c.Fill(lists);
    EXPECT_EQ(Body(ValidDocument(lists)), c.Body) << c.What;
  }
}

TEST(GpxWriter, MetadataWithoutTimeWhenThereIsNone) {
  // A default TDateTimeZ does not exist, which has to drop the time element and leave the link as
  // the metadata's last child.
  const std::string text = Document(TGpxLists{}, TDateTimeZ{});
  EXPECT_NE(text.find("    </link>\n  </metadata>\n</gpx>\n"), std::string::npos) << text;
  ScratchDir dir;
  EXPECT_TRUE(SchemaValid(dir.Write("doc.gpx", text)));
}

// An offset beyond the schema's +-14:00 (a KML may hold +82:00) is written as
// the same instant at the nearest offset allowed, also across day 0 and
// before it; an instant that no such offset names in the years 1 to 9999 is
// not written, in a waypoint as in a track point.
TEST(GpxWriter, TimesWithOffsetsBeyondFourteenHoursGoOutAtTheNearestOffset) {
  // The instant is kept and the wall time moves. 14:02:09 on 28 May at +82:00 is 04:02:09 UTC on
  // 25 May, which at +14:00 reads 18:02:09 that day. The first null case, 20:00 on 31 December
  // 9999 at -23:59, is 19:59 UTC the next day and still 05:59 in year 10000 at -14:00, so no time
  // can be written.
  const struct {
    TDateTimeZ Time;
    const char* Written;  // null: no time
  } cases[] = {
      {At(2010, 5, 28, 14, 2, 9, 840), "2010-05-28T14:02:09+14:00"},
      {At(2010, 5, 28, 14, 2, 9, -840), "2010-05-28T14:02:09-14:00"},
      {At(2010, 5, 28, 14, 2, 9, 82 * 60), "2010-05-25T18:02:09+14:00"},
      {At(2010, 5, 28, 14, 2, 9, -841), "2010-05-28T14:03:09-14:00"},
      {At(1899, 12, 30, 1, 0, 0, 900), "1899-12-30T00:00:00+14:00"},
      {At(1899, 12, 29, 20, 0, 0, -900), "1899-12-29T21:00:00-14:00"},
      {At(1850, 1, 1, 0, 30, 0, -6039), "1850-01-04T15:09:00-14:00"},
      {At(9999, 12, 31, 20, 0, 0, -900), "9999-12-31T21:00:00-14:00"},
      {At(1, 1, 1, 2, 0, 0, 900), "0001-01-01T01:00:00+14:00"},
      {At(9999, 12, 31, 20, 0, 0, -(23 * 60 + 59)), nullptr},
      {At(1, 1, 1, 0, 30, 0, 6039), nullptr},
  };
  for (const auto& c : cases) {
    TGpxLists lists;
    AddWaypointNode(lists, Point(Wpt("1", "2", "W", "", c.Time)));
    AddTrackNode(lists, Track("T", {{TrkPt("1", "2", "", c.Time)}}));
    const std::string text = ValidDocument(lists);
    if (c.Written) {
      const std::string time = std::string("<time>") + c.Written + "</time>";
      // The time has to appear twice, once in the waypoint and once in the track point. Searching
      // again from first + 1 finds the second; kNow in the metadata equals none of the cases and
      // cannot be mistaken for one.
      const size_t first = text.find(time);
      EXPECT_NE(first, std::string::npos) << c.Written;
      EXPECT_NE(text.find(time, first + 1), std::string::npos) << c.Written;
    } else {
      // The metadata's time alone.
      const size_t first = text.find("<time>");
      EXPECT_EQ(text.find("<time>", first + 1), std::string::npos) << text;
    }
  }
}

TEST(GpxWriter, WriteTimeIsNowWithTheCurrentOffset) {
  // The time is a number of days, so .25 is 06:00, and the offset is in minutes. Neither is
  // adjusted by the other. 45123.25 is exact in binary, so comparing with EXPECT_EQ holds.
  const TDateTimeZ t = GpxWriteTime({45123.25, -300});
  EXPECT_EQ(t.DateTime, 45123.25);
  EXPECT_EQ(t.TimeZone, -300);
  EXPECT_TRUE(t.Exists);
}

// ---------------------------------------------------------------------------
// Escaping.

TEST(GpxWriter, TextsReadBackAsTheyWereOrWithReplacementCharacters) {
  // UTF-8 form of U+FFFD, the replacement character.
  const std::string kFffd = "\xEF\xBF\xBD";
  struct TCase {
    std::string Name, ReadBack;
  };
  // A sequence that starts well but is cut short gives one replacement: E2 82 becomes one. Bytes
  // that can never form a character give one each: in E0 80 AF the 80 may not follow E0, so there
  // are three. FFFE and FFFF are well-formed UTF-8 but not allowed in XML, hence one each.
  // Literals are split after \x01 because a hex escape would swallow the b and e of "bell", and
  // the NUL case passes its length because a plain C string would end there.
  const TCase cases[] = {
      {"A & B <C> D>", "A & B <C> D>"},
      {"quote \" and ' apostrophe", "quote \" and ' apostrophe"},
      {"tab\there, line\nbreak", "tab\there, line\nbreak"},
      {"carriage\rreturn, windows\r\nline", "carriage\rreturn, windows\r\nline"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \x7F",
       "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \x7F"},
      {"control\x01"
       "bell",
       "control" + kFffd + "bell"},
      {std::string("nul\0x", 5), "nul" + kFffd + "x"},
      {"stray\x80 byte\xFF", "stray" + kFffd + " byte" + kFffd},
      {"cut\xE2\x82", "cut" + kFffd},
      {"cut\xE2\x82"
       "x",
       "cut" + kFffd + "x"},
      {"cut\xF0\x9F\xC3\xA9", "cut" + kFffd + "\xC3\xA9"},
      {"overlong\xC0\xAF", "overlong" + kFffd + kFffd},
      {"overlong\xE0\x80\xAF", "overlong" + kFffd + kFffd + kFffd},
      {"surrogate\xED\xA0\x80", "surrogate" + kFffd + kFffd + kFffd},
      {"too high\xF4\x90\x80\x80", "too high" + kFffd + kFffd + kFffd + kFffd},
      {"highest\xF4\x8F\xBF\xBD", "highest\xF4\x8F\xBF\xBD"},
      {"non-characters\xEF\xBF\xBE\xEF\xBF\xBF", "non-characters" + kFffd + kFffd},
      {"replacement\xEF\xBF\xBD", "replacement" + kFffd},
  };
  TGpxLists lists;
  // The blanks around the coordinates test attributes: a parser turns a raw tab or line break in
  // an attribute into a space, so they survive reading only when written as character references.
  // The schema still accepts the values because it strips blanks around decimals.
  for (const TCase& c : cases) AddWaypointNode(lists, Point(Wpt("\t48.5\r\n", " 2.25\t", c.Name)));
  const std::string text = ValidDocument(lists);
  EXPECT_EQ(text.find('\r'), std::string::npos) << "a CR would become LF when read";

  const TXmlDoc doc = Parse(text);
  ASSERT_TRUE(doc) << text;
  const std::vector<xmlNode*> wpts = Children(xmlDocGetRootElement(doc.get()), "wpt");
  // Waypoints are matched to cases by position below, so a missing one would shift the rest; the
  // test stops here instead.
  ASSERT_EQ(wpts.size(), std::size(cases));
  for (size_t i = 0; i < wpts.size(); ++i) {
    const std::vector<xmlNode*> names = Children(wpts[i], "name");
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(Content(names[0]), cases[i].ReadBack) << i;
    EXPECT_EQ(Property(wpts[i], "lat"), "\t48.5\r\n") << i;
    EXPECT_EQ(Property(wpts[i], "lon"), " 2.25\t") << i;
  }
}

// The writer never writes what the schema refuses, whatever reaches it: a
// point whose latitude or longitude is not a coordinate GPX takes is left
// out, and so is an elevation that is not a decimal number; a longitude of
// 180 goes out as -180, the same meridian.
TEST(GpxWriter, NeverWritesCoordinatesTheSchemaRefuses) {
  TGpxLists lists;
  // W1 and W2 go because of their coordinates. W3 stays but loses its elevation, since an exponent
  // is not part of a decimal. W4 shows that a plus sign and a trailing point are accepted and kept
  // as typed.
  AddWaypointNode(lists, Point(Wpt("", "a&b<c>\"d\"", "W1")));
  AddWaypointNode(lists, Point(Wpt("91", "2", "W2")));
  AddWaypointNode(lists, Point(Wpt("48.5", "2", "W3", "1e3")));
  AddWaypointNode(lists, Point(Wpt("-90", "180", "W4", "+12.")));
  // P2 alone survives: " +180.0\t" loses its blanks and sign and becomes -180.0, keeping its
  // decimals. P1 is out of range, P3 has an exponent and P4 a blank inside the number.
  AddRouteNode(lists, Route("R", {Wpt("1", "-180.5", "P1"), Wpt("1", " +180.0\t", "P2"),
                                  Wpt("1.5e1", "2", "P3"), Wpt("1 2", "2", "P4")}));
  // Blanks before a number are valid and are written as they stand, so this latitude checks that a
  // very long value goes out whole.
  const std::string blanks(200'000, ' ');
  // Four of the eight points in the first segment remain. The two long latitudes mark the limit on
  // digits: 1 and 23 zeros, 24 digits, are written, while 25 digits lose the point. The second
  // segment's latitude is just over 90, so the segment loses its one point and still goes out as
  // an empty element.
  AddTrackNode(lists, Track("T", {{TrkPt("north", ""), TrkPt("1&2", "\"3\"", "<4>\r"),
                                   TrkPt(blanks + "1", "5", "caf\xC3\xA9"), TrkPt("6", "7", "\x01"),
                                   TrkPt("0.5", ".5", "-.5"), TrkPt("7", "181", "1"),
                                   TrkPt("1." + std::string(23, '0'), "-0", "1e2"),
                                   TrkPt("1." + std::string(24, '0'), "0")},
                                  {TrkPt("90.0000000001", "0")}}));
  const std::string body = Body(ValidDocument(lists));
  EXPECT_EQ(body,
            "  <wpt lat=\"48.5\" lon=\"2\">\n"
            "    <name>W3</name>\n"
            "    <sym/>\n"
            "  </wpt>\n"
            "  <wpt lat=\"-90\" lon=\"-180\">\n"
            "    <ele>+12.</ele>\n"
            "    <name>W4</name>\n"
            "    <sym/>\n"
            "  </wpt>\n"
            "  <rte>\n"
            "    <name>R</name>\n"
            "    <rtept lat=\"1\" lon=\"-180.0\">\n"
            "      <name>P2</name>\n"
            "      <sym/>\n"
            "    </rtept>\n"
            "  </rte>\n"
            "  <trk>\n"
            "    <name>T</name>\n"
            "    <trkseg>\n"
            "      <trkpt lat=\"" +
                blanks +
                "1\" lon=\"5\"/>\n"
                "      <trkpt lat=\"6\" lon=\"7\"/>\n"
                "      <trkpt lat=\"0.5\" lon=\".5\">\n"
                "        <ele>-.5</ele>\n"
                "      </trkpt>\n"
                "      <trkpt lat=\"1." +
                std::string(23, '0') +
                "\" lon=\"-0\"/>\n"
                "    </trkseg>\n"
                "    <trkseg/>\n"
                "  </trk>\n");
}

// Track points' times go out as every other time does (GpxTime), day
// after day, before day 0 and around the ends of the years the calendar
// writes, with offsets within +-14:00 and beyond.
TEST(GpxWriter, TrackTimesAreWrittenAsOtherTimes) {
  // The fractions lie close to a boundary: .999999999 is under 0.1 ms before the next whole day
  // and .4999999 under 10 ms before the half, so rounding to seconds has to carry. NaN is in the
  // list because it must come out the same by both ways.
  std::vector<TDateTimeZ> times = {
      At(2010, 5, 28, 14, 2, 9, 120),
      At(2010, 5, 28, 23, 59, 59, -210),
      At(2010, 5, 29, 0, 0, 0, 0),
      At(1899, 12, 29, 6, 0, 0, 60),
      At(1899, 12, 30, 0, 0, 1, -60),
      At(1, 1, 1, 0, 0, 0, 0),
      At(9999, 12, 31, 23, 59, 59, 840),
      At(2010, 5, 28, 14, 2, 9, 82 * 60),
      {45000.999999999, 0, true},
      {-45000.999999999, 0, true},
      {45000.4999999, -30, true},
      {-700000.25, 0, true},
      {3000000.75, 0, true},
      {std::nan(""), 0, true},
  };
  // The fixed seed repeats the same times on every run with a given standard library; the
  // distributions may give other values with another library.
  std::mt19937 random(14);
  std::uniform_real_distribution<double> day(-693593.0, 2958465.0);
  std::uniform_int_distribution<int> zone(-900, 900);
  // Zones up to 900 minutes take some of these times beyond 14 hours, where the offset has to be
  // replaced. The run after them starts at .99 of a day, 864 seconds before midnight, so its 1000
  // steps of one second cross into the next day.
  for (int i = 0; i < 3000; ++i)
    times.push_back({day(random), static_cast<int16_t>(zone(random)), true});
  // Runs of times a second apart, as tracks have them.
  for (int i = 0; i < 1000; ++i) times.push_back({40326.99 + i / 86400.0, 120, true});
  TGpxLists lists;
  std::vector<TTrkPt> points;
  for (const TDateTimeZ& t : times) points.push_back(TrkPt("1", "2", "", t));
  AddTrackNode(lists, Track("T", {points}));
  const TXmlDoc doc = Parse(Document(lists));
  ASSERT_TRUE(doc);
  xmlNode* seg = Children(Children(xmlDocGetRootElement(doc.get()), "trk").at(0), "trkseg").at(0);
  const std::vector<xmlNode*> trkpts = Children(seg, "trkpt");
  ASSERT_EQ(trkpts.size(), times.size());
  for (size_t i = 0; i < times.size(); ++i) {
    // The reference is the same time written alone in a waypoint, so this test shows that both
    // ways agree, not that the text is right; the offset test pins the text itself. Every entry
    // needs a time element, as at(0) throws on an empty list.
    TGpxLists one;
    AddWaypointNode(one, Point(Wpt("1", "2", "W", "", times[i])));
    const TXmlDoc wpt = Parse(Document(one));
    ASSERT_TRUE(wpt);
    const std::string expected =
        Content(Children(Children(xmlDocGetRootElement(wpt.get()), "wpt").at(0), "time").at(0));
    EXPECT_EQ(Content(Children(trkpts[i], "time").at(0)), expected) << i;
  }
}

// ---------------------------------------------------------------------------
// Streaming.

// Counts what arrives and how; keeps none of it.
class TCountingBuf : public std::streambuf {
 public:
  size_t Total = 0, Largest = 0, Calls = 0;

 protected:
  // Returning n reports the piece as fully accepted, so the stream stays good.
  std::streamsize xsputn(const char*, std::streamsize n) override {
    Total += static_cast<size_t>(n);
    Largest = std::max(Largest, static_cast<size_t>(n));
    ++Calls;
    return n;
  }
  // There is no put area, so single characters arrive here and are counted as pieces of one byte.
  // The null pointer is fine since xsputn does not read it. not_eof turns the result into a
  // success value even when c is eof.
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) xsputn(nullptr, 1);
    return traits_type::not_eof(c);
  }
};

// Accepts `left` bytes, then fails.
class TShortBuf : public std::streambuf {
 public:
  explicit TShortBuf(size_t left) : Left_(left) {}

 protected:
  // A count below n makes the stream set its bad bit, which is how the writer can learn of the
  // failure.
  std::streamsize xsputn(const char*, std::streamsize n) override {
    const size_t taken = std::min(Left_, static_cast<size_t>(n));
    Left_ -= taken;
    return static_cast<std::streamsize>(taken);
  }
  int_type overflow(int_type c) override {
    if (Left_ == 0) return traits_type::eof();
    --Left_;
    return traits_type::not_eof(c);
  }

 private:
  size_t Left_;
};

// All points are equal and take 132 bytes each in the document, which makes its size easy to work
// out: 100 points give about 13 KB, 200 about 26 KB.
std::unique_ptr<TTrk> LongTrack(int points) {
  std::vector<TTrkPt> pts(static_cast<size_t>(points),
                          TrkPt("47.123456", "8.123456", "410.5", At(2023, 6, 3, 6, 0, 0, 120)));
  return Track("Long", {pts});
}

TEST(GpxWriter, LongTracksGoOutInBoundedPieces) {
  TGpxLists lists;
  AddTrackNode(lists, LongTrack(20000));
  TCountingBuf buf;
  std::ostream out(&buf);
  ASSERT_TRUE(WriteGpxDocument(lists, kNow, out));
  // 20000 points of 132 bytes are 2,640,000 bytes. The largest piece may be 262,144, about a tenth
  // of that, so a writer that built the whole document before sending it would fail.
  EXPECT_GT(buf.Total, 2'000'000u);
  EXPECT_LE(buf.Largest, 256u * 1024);
}

TEST(GpxWriter, AFailingStreamIsReported) {
  TGpxLists lists;
  AddTrackNode(lists, LongTrack(100));
  // The failure falls at the first byte, in the opening of the document, and among the track
  // points, as the document has over 13,000 bytes.
  for (size_t accepted : {size_t{0}, size_t{100}, size_t{5000}}) {
    TShortBuf buf(accepted);
    std::ostream out(&buf);
    EXPECT_FALSE(WriteGpxDocument(lists, kNow, out)) << accepted;
  }
  // A stream without a buffer is bad from the start, so the writer has to report failure although
  // nothing was refused.
  std::ostream none(nullptr);
  EXPECT_FALSE(WriteGpxDocument(lists, kNow, none));
}

// ---------------------------------------------------------------------------
// Safe save.

TGpxLists& OneWaypoint(TGpxLists& lists, const std::string& name) {
  // Returns the list it was given, so that a test can fill it inside the call that saves it and
  // still compare with it afterwards.
  AddWaypointNode(lists, Point(Wpt("1", "2", name, "", {}, "", "", "S")));
  return lists;
}

#ifndef _WIN32
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  // Keeps the permission, set-id and sticky bits and drops the file type, which st_mode also
  // holds.
  return st.st_mode & 07777;
}

// The process's umask for the scope's life.
class TUmask {
 public:
  // umask sets the new mask and returns the old one in a single call, so the old value is at hand
  // for the destructor.
  explicit TUmask(mode_t mask) : Old_(::umask(mask)) {}
  ~TUmask() { ::umask(Old_); }

 private:
  mode_t Old_;
};

#endif

TEST(GpxWriter, SavesANewFileAndReplacesAnExistingOne) {
  ScratchDir dir;
  const std::string file = dir.Folder() + "out.gpx";
#ifndef _WIN32
  TUmask mask(027);
#endif

  TGpxLists first;
  ASSERT_TRUE(WriteGpxFile(file, OneWaypoint(first, "First"), kNow));
  EXPECT_EQ(ReadFile(file), Document(first));
  EXPECT_TRUE(SchemaValid(file));
#ifndef _WIN32
  EXPECT_EQ(ModeOf(file), 0640u) << "0666 less the umask";
#endif
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"out.gpx"}) << "no temporary file left";

#ifndef _WIN32
  // With the umask of 027 a new file would get 0640, so finding 0604 after the save shows that the
  // mode was taken from the file replaced.
  ASSERT_EQ(::chmod(file.c_str(), 0604), 0);
#endif
  TGpxLists second;
  ASSERT_TRUE(WriteGpxFile(file, OneWaypoint(second, "Second"), kNow));
  EXPECT_EQ(ReadFile(file), Document(second));
  EXPECT_TRUE(SchemaValid(file));
#ifndef _WIN32
  EXPECT_EQ(ModeOf(file), 0604u) << "the replaced file's permissions";
#endif
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"out.gpx"});
}

#ifdef _WIN32
TEST(GpxWriter, SavingThroughALinkReplacesTheFileItLeadsTo) {
  GTEST_SKIP() << "Linux only: links to files need a privilege on Windows, and a save replaces "
                  "the link there";
}
#else

TEST(GpxWriter, SavingThroughALinkReplacesTheFileItLeadsTo) {
  ScratchDir dir;
  dir.Write("real.gpx", "old");
  // The link holds a relative name, which is resolved from the link's own folder.
  std::filesystem::create_symlink("real.gpx", dir.Folder() + "link.gpx");
  TGpxLists lists;
  ASSERT_TRUE(WriteGpxFile(dir.Folder() + "link.gpx", OneWaypoint(lists, "W"), kNow));
  // A rename onto the link's own path would put a plain file in its place and leave real.gpx with
  // the old text.
  EXPECT_TRUE(std::filesystem::is_symlink(dir.Folder() + "link.gpx"));
  EXPECT_EQ(ReadFile(dir.Folder() + "real.gpx"), Document(lists));
  EXPECT_TRUE(SchemaValid(dir.Folder() + "real.gpx"));
  std::vector<std::string> names = dir.Names();
  // Sorted so that the comparison does not depend on the order in which the folder is listed.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"link.gpx", "real.gpx"}));
}

#endif

#ifndef _WIN32
// Lets files of this process grow to `bytes` only; writing past it fails
// (EFBIG) instead of raising SIGXFSZ.
class TFileSizeLimit {
 public:
  explicit TFileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &Old_);
    // The signal is ignored before the limit is lowered, because SIGXFSZ ends the process by
    // default.
    OldHandler_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = Old_;
    // Only the soft limit is lowered; the hard one stays, so the destructor can raise it again
    // without privileges.
    limit.rlim_cur = bytes;
    Active_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  // The limit goes back before the handler, so no write can meet the low limit with the signal
  // active again. Until then it holds for every file the process writes, a redirected test log
  // included, so objects of this class should live briefly.
  ~TFileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &Old_);
    ::signal(SIGXFSZ, OldHandler_);
  }
  bool Active() const { return Active_; }

 private:
  rlimit Old_{};
  sighandler_t OldHandler_ = SIG_DFL;
  bool Active_ = false;
};
#endif

TEST(GpxWriter, AFailedSaveLeavesEverythingAsItWas) {
  TGpxLists lists;
  AddTrackNode(lists, LongTrack(200));  // about 25 KB

  struct TCase {
    const char* What;
    std::string Name;  // in the scratch folder
    std::function<void(ScratchDir&)> Prepare;
  };
  const TCase cases[] = {
      {"folder missing", "missing/out.gpx", [](ScratchDir&) {}},
      {"target is a folder", "out.gpx",
       [](ScratchDir& d) {
         // The folder must exist before a file can be written into it. That file shows afterwards
         // that a failed save did not empty or replace the folder.
         std::filesystem::create_directory(d.Folder() + "out.gpx");
         d.Write("out.gpx/inside", "kept");
       }},
      {"name of a folder", "out.gpx/",
       [](ScratchDir& d) { std::filesystem::create_directory(d.Folder() + "out.gpx"); }},
  };
  for (const TCase& c : cases) {
    ScratchDir dir;
    // A bystander that no save here names; it has to survive each failed one.
    dir.Write("other.gpx", "other");
    c.Prepare(dir);
    std::vector<std::string> before = dir.Names();
    std::sort(before.begin(), before.end());
    EXPECT_FALSE(WriteGpxFile(dir.Folder() + c.Name, lists, kNow)) << c.What;
    std::vector<std::string> after = dir.Names();
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before) << c.What;
    EXPECT_EQ(ReadFile(dir.Folder() + "other.gpx"), "other") << c.What;
    if (std::filesystem::exists(dir.Folder() + "out.gpx/inside")) {
      EXPECT_EQ(ReadFile(dir.Folder() + "out.gpx/inside"), "kept") << c.What;
    }
  }

#ifdef _WIN32
  // Another program holds the old file open without sharing it.
  ScratchDir dir;
  const std::string file = dir.Write("out.gpx", "old contents");
  // Share mode 0 denies every other open of the file while the handle lives, so the save cannot
  // replace it.
  const HANDLE other = ::CreateFileW(testing::PathOf(file).wstring().c_str(), GENERIC_READ, 0,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(WriteGpxFile(file, lists, kNow));
  ::CloseHandle(other);
  // Read after the handle is closed, because the exclusive open would refuse this read too.
  EXPECT_EQ(ReadFile(file), "old contents");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"out.gpx"});
#else
  // The disk refuses the document half-way: the old file stays.
  ScratchDir dir;
  const std::string file = dir.Write("out.gpx", "old contents");
  {
    // 4096 bytes are far less than the document's 26 KB, so the save starts well and fails on the
    // way. The block ends the limit before the folder is checked.
    TFileSizeLimit limit(4096);
    if (!limit.Active()) GTEST_SKIP() << "cannot limit the file size";
    EXPECT_FALSE(WriteGpxFile(file, lists, kNow));
  }
  EXPECT_EQ(ReadFile(file), "old contents");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"out.gpx"});
#endif
}

#ifdef _WIN32
TEST(GpxWriter, WithoutUnnamedFilesTheSaveTakesANamedOne) {
  GTEST_SKIP() << "Linux only: unnamed files (O_TMPFILE) and the road without them";
}
TEST(GpxWriter, ASaveKilledAtAnyMomentLeavesTheOldFileAndNothingElse) {
  GTEST_SKIP() << "Linux only: the saving child is forked and killed with SIGKILL";
}
#else
// Saves through the road of file systems that refuse unnamed files, for the
// life of the object.
class TNamedSaveFiles {
 public:
  TNamedSaveFiles() { AllowUnnamedSaveFiles(false); }
  // Sets the switch to true whatever it was before, so these objects must not be nested.
  ~TNamedSaveFiles() { AllowUnnamedSaveFiles(true); }
};

// Whether the folder's file system takes unnamed files (O_TMPFILE).
bool TakesUnnamedFiles(const std::string& folder) {
  // O_TMPFILE creates a file without a name in the folder; closing it discards it, so the probe
  // leaves no trace that a later listing would show. The flag has to go with a mode that allows
  // writing.
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// The road of file systems without unnamed files: a hidden file beside the
// target, renamed over it, and nothing else left in the folder.
TEST(GpxWriter, WithoutUnnamedFilesTheSaveTakesANamedOne) {
  TNamedSaveFiles named;
  ScratchDir dir;
  const std::string file = dir.Folder() + "out.gpx";
  TUmask mask(027);
  TGpxLists first;
  ASSERT_TRUE(WriteGpxFile(file, OneWaypoint(first, "First"), kNow));
  EXPECT_EQ(ReadFile(file), Document(first));
  EXPECT_EQ(ModeOf(file), 0640u);
  ASSERT_EQ(::chmod(file.c_str(), 0604), 0);
  TGpxLists second;
  ASSERT_TRUE(WriteGpxFile(file, OneWaypoint(second, "Second"), kNow));
  EXPECT_EQ(ReadFile(file), Document(second));
  EXPECT_EQ(ModeOf(file), 0604u);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"out.gpx"});

  TGpxLists big;
  AddTrackNode(big, LongTrack(200));
  // Stays in force to the end of the test. The save below therefore fails after its hidden file
  // was created, and has to remove that file itself.
  TFileSizeLimit limit(4096);
  if (!limit.Active()) GTEST_SKIP() << "cannot limit the file size";
  EXPECT_FALSE(WriteGpxFile(file, big, kNow));
  EXPECT_EQ(ReadFile(file), Document(second));
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"out.gpx"});
}

// A save killed with SIGKILL at any moment leaves the old file as it was (or,
// killed after the rename, the new one whole) and, where the file system takes
// unnamed files, nothing else in the folder. Without them a hidden file named
// after the target may stay: that road is the old one.
TEST(GpxWriter, ASaveKilledAtAnyMomentLeavesTheOldFileAndNothingElse) {
  TGpxLists lists;
  // Large enough that writing takes a while, which gives the kills below a chance to land during
  // the save.
  AddTrackNode(lists, LongTrack(150000));  // about 15 MB
  const std::string document = Document(lists);
  for (const bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed file" : "named file");
    ScratchDir dir;
    if (unnamed && !TakesUnnamedFiles(dir.Folder())) {
      // Counts as a failure but goes on, so the pass with the named file is still run.
      ADD_FAILURE() << "the scratch folder's file system refuses unnamed files";
      continue;
    }
    const std::string file = dir.Write("out.gpx", "old contents");
    int killedHalfWay = 0;
    for (const int delayMs : {0, 1, 3, 10, 20, 40, 80, 160}) {
      // The child sends one byte just before it saves and the parent waits for it, so the delays
      // count from the start of the save and not from the fork.
      int started[2];
      ASSERT_EQ(::pipe(started), 0);
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        // The switch changes in the child's copy of the process alone, so the parent has nothing
        // to restore.
        AllowUnnamedSaveFiles(unnamed);
        ::close(started[0]);
        // The child leaves through _exit on every path, so it runs no destructors or exit handlers
        // on state it shares with the parent, such as the scratch folder.
        if (::write(started[1], "s", 1) != 1) ::_exit(3);
        ::_exit(WriteGpxFile(file, lists, kNow) ? 0 : 1);
      }
      ::close(started[1]);
      // The parent has closed its own writing end by now. If the child dies without sending, the
      // read then returns 0 and the check fails; with that end still open it would wait for ever.
      char byte = 0;
      ASSERT_EQ(::read(started[0], &byte, 1), 1);
      ::close(started[0]);
      ::usleep(static_cast<useconds_t>(delayMs) * 1000);
      ::kill(child, SIGKILL);
      // SIGKILL cannot be caught, so the child gets no chance to clean up. Waiting for it ensures
      // that it has stopped before the folder is examined. A child that finished earlier keeps its
      // process id until this wait, so the kill cannot hit another process.
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);

      const std::string now = ReadFile(file);
      const bool old = now == "old contents";
      EXPECT_TRUE(old || now == document) << delayMs << " ms: " << now.size() << " bytes";
      // Counts only children that the signal ended with the old file in place. A save that failed
      // by itself also leaves the old file but exits normally, and a kill after the rename shows
      // the new one.
      if (old && WIFSIGNALED(status)) ++killedHalfWay;
      std::vector<std::string> others;
      for (const std::string& name : dir.Names())
        if (name != "out.gpx") others.push_back(name);
      if (unnamed) {
        EXPECT_EQ(others, std::vector<std::string>{}) << delayMs << " ms";
      } else {
        for (const std::string& name : others) {
          // Searching backwards from position 0 can match at the start alone, so this tests for
          // the prefix.
          EXPECT_EQ(name.rfind(".out.gpx.", 0), 0u) << name;
          // Removed so that the next delay starts with a clean folder and its leftovers are its
          // own.
          std::filesystem::remove(dir.Folder() + name);
        }
      }
      // Restored only after a save that went through, since the next round needs the old text to
      // tell the two states apart.
      if (!old) dir.Write("out.gpx", "old contents");
    }
    // Without this, a run in which every save ended before its kill would pass and prove nothing.
    // Three of the eight delays have to hit.
    EXPECT_GE(killedHalfWay, 3) << "too few kills landed during the save";
  }
}
#endif

// ---------------------------------------------------------------------------
// Busy feedback.

TEST(GpxWriter, SavingIsBusyWithTheWaitPanelAbove300Nodes) {
  // A waypoint is 7 nodes; a track 1 plus 1 per segment.
  auto lists = [](int waypoints, int segments) {
    auto l = std::make_unique<TGpxLists>();
    for (int i = 0; i < waypoints; ++i) OneWaypoint(*l, "W" + std::to_string(i));
    // Makes that many empty segments, so the track adds 1 + segments nodes and no points.
    if (segments > 0) AddTrackNode(*l, Track("T", std::vector<std::vector<TTrkPt>>(segments)));
    return l;
  };
  struct TCase {
    std::unique_ptr<TGpxLists> Lists;
    size_t Nodes;
    const char* Folder;
    bool Saved;
    const char* Log;
  };
  // The limit is tested from both sides: 42 waypoints and a track of 5 segments are 42 * 7 + 6 =
  // 300 nodes and show no wait panel, 43 waypoints are 301 and do. The last case fails to save and
  // must log the same sequence, so the busy state ends and the actions come back after an error
  // too.
  TCase cases[] = {
      {lists(42, 5), 300, "", true, "busy actions- events actions+ normal "},
      {lists(43, 0), 301, "", true, "busy actions- wait events actions+ normal "},
      {lists(43, 0), 301, "missing/", false, "busy actions- wait events actions+ normal "},
  };
  for (const TCase& c : cases) {
    // Stops if the node count is off, since the case would then no longer sit at the limit it is
    // meant for.
    ASSERT_EQ(c.Lists->NodeCount(), c.Nodes);
    ScratchDir dir;
    testing::TRecordingFeedback feedback;
    EXPECT_EQ(WriteGpxFile(dir.Folder() + c.Folder + "out.gpx", *c.Lists, kNow, feedback), c.Saved);
    EXPECT_EQ(feedback.Log, c.Log) << c.Nodes << " " << c.Folder;
    if (c.Saved) {
      EXPECT_TRUE(SchemaValid(dir.Folder() + "out.gpx"));
    }
  }
}

}  // namespace
}  // namespace marovel
