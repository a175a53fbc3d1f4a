/*
 * Feeds KML texts, nearly all of them built in memory, to ReadKmlDocument and checks the result
 * code, the printed tree and the fields of the items behind it. Small wrappers turn a fragment
 * into a whole document, and others flatten what was read into strings, so a table row needs just
 * a text and its expected outcome. The coordinate and time scanners are also called directly and
 * compared, on random texts from fixed seeds, with slower counterparts: a plain model written here
 * and the general ISO 8601 parser. Track documents are read twice, with and without the quick path
 * for tracks, and both readings must agree. Trees are local to a test or a loop step, so no test
 * depends on another having run.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "convert/TextNumbers.h"
#include "core/RecordingFeedback.h"
#include "core/kml/CoordinateScans.h"
#include "kml/KmlReader.h"
#include "kml/KmlTreePrint.h"

namespace marovel {
namespace {

// The default namespace that Kml and Gx put on the root. Several rows below spell the same URI out
// for a prefix of their own and expect it to count as the same namespace, so changing this value
// alone would break them.
const char* const kKmlNs = "http://www.opengis.net/kml/2.2";

// The line breaks around body end up inside the root element. Kml with an empty body is therefore
// a root holding blanks only, which reads as NoContent, not as a root without children.
std::string Kml(const std::string& body) {
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"") + kKmlNs +
         "\">\n" + body + "\n</kml>\n";
}

// Reads text into a fresh tree and gives the result code and the printed tree.
struct TRead {
  TKmlReadResult Result;
  // Empty for a refused document, but also for a readable one that has nothing to show, so tests
  // look at Result as well.
  std::string Tree;
};

// Prints the tree whatever the result was. A read that fails halfway therefore shows the nodes it
// had already made, which FailuresDuringTheWalkKeepTheNodesBefore relies on.
TRead Read(const std::string& text) {
  TKmlTree tree;
  TKmlReadResult result = ReadKmlDocument(text, tree);
  return {result, KmlTreeText(tree)};
}

// The placemark has no name, so the node takes its default caption with the point count. The extra
// text goes inside the LineString in front of its coordinates, which is where an altitudeMode
// applies to the path.
std::string Path(const std::string& coordinates, const std::string& extra = "") {
  return Kml("<Placemark><LineString>" + extra + "<coordinates>" + coordinates +
             "</coordinates></LineString></Placemark>");
}

// The points of the first path in the document as (lon, lat, alt) texts.
std::vector<std::vector<std::string>> PathPoints(const std::string& text) {
  TKmlTree tree;
  // An ASSERT macro returns from the function without a value, so it cannot be used in a function
  // that returns one. The check is an EXPECT, and the guard below handles a tree that came out
  // unusable.
  EXPECT_EQ(ReadKmlDocument(text, tree), TKmlReadResult::Ok);
  std::vector<std::vector<std::string>> points;
  // The order matters: TopLevel(0) needs a node, and PathPoints is reached through the item. Any
  // gap gives an empty list, so the caller's comparison fails instead of the test crashing.
  if (tree.Empty() || !tree.TopLevel(0)->Data() || !tree.TopLevel(0)->Data()->PathPoints)
    return points;
  const TPathPoints& list = *tree.TopLevel(0)->Data()->PathPoints;
  // Each text is copied into a string of its own, because the tree is local and gone once the
  // function returns.
  for (size_t i = 0; i < list.size(); ++i)
    points.push_back(
        {std::string(list.Lon(i)), std::string(list.Lat(i)), std::string(list.Alt(i))});
  return points;
}

using Points = std::vector<std::vector<std::string>>;

// ---------------------------------------------------------------------------

TEST(KmlReader, ResultCodes) {
  struct Case {
    const char* Name;
    std::string Text;
    TKmlReadResult Result;
  };
  // The truncated row keeps 60 characters: 39 for the XML declaration with its line break, 12 up
  // to the opening quote of xmlns, and 9 of the namespace URI. The cut lies inside the root's
  // start tag, so no element is complete.
  const Case cases[] = {
      {"empty text", "", TKmlReadResult::NotReadable},
      {"not XML", "just some words", TKmlReadResult::NotReadable},
      {"not well-formed", "<kml><Document></Folder></kml>", TKmlReadResult::NotReadable},
      {"truncated", Kml("<Document><name>D</name>").substr(0, 60), TKmlReadResult::NotReadable},
      {"undefined entity", Kml("<Document><name>&nope;</name></Document>"),
       TKmlReadResult::NotReadable},
      {"empty root", "<kml/>", TKmlReadResult::NoContent},
      {"root with blanks only", "<kml>\n  \t </kml>", TKmlReadResult::NoContent},
      {"root with an empty Document", Kml("<Document/>"), TKmlReadResult::Ok},
      {"root with a comment only", "<kml><!-- c --></kml>", TKmlReadResult::Ok},
      {"nothing recognisable", Kml("<Style><LineStyle><width>2</width></LineStyle></Style>"),
       TKmlReadResult::Ok},
  };
  for (const Case& c : cases) {
    TRead r = Read(c.Text);
    EXPECT_EQ(r.Result, c.Result) << c.Name;
    // This holds for the Ok rows too: an empty Document makes no node, and neither does a Style.
    EXPECT_EQ(r.Tree, "") << c.Name;
  }
}

// What the four texts have in common is a document type declaration. The last one declares no
// entity and names no outside resource, and it is still refused, so the declaration alone is
// enough.
TEST(KmlReader, HostileDocumentsAreRefusedBeforeAnythingIsRead) {
  // Each entity from b to g refers sixteen times to the one before it, six levels in all.
  // Expanding g would give 16 to the power of 6, or 16777216, copies of a, from a text of a few
  // hundred bytes.
  const std::string laughs =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE kml [\n"
      " <!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">\n"
      " <!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n"
      " <!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">\n"
      " <!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">\n"
      " <!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">\n"
      " <!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">\n"
      " <!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\">\n"
      "]>\n<kml><Document><name>&g;</name></Document></kml>";
  // If this entity were resolved, the content of a local file would become the name of the
  // Document and so show up in the tree.
  const std::string external =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE kml [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\n"
      "<kml><Document><name>&x;</name></Document></kml>";
  const std::string externalSubset =
      "<!DOCTYPE kml SYSTEM \"http://example.invalid/kml.dtd\">\n"
      "<kml><Document><name>D</name></Document></kml>";
  const std::string plain = "<!DOCTYPE kml>\n<kml><Document><name>D</name></Document></kml>";
  for (const std::string* text : {&laughs, &external, &externalSubset, &plain}) {
    auto start = std::chrono::steady_clock::now();
    TRead r = Read(*text);
    EXPECT_EQ(r.Result, TKmlReadResult::NotReadable) << *text;
    EXPECT_EQ(r.Tree, "") << *text;
    // The result code alone would not tell an early refusal from an expansion that runs for a long
    // time and then fails. The clock starts anew for each text, so every one of them has its own
    // two seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  }
}

// n attributes: name0="0" name1="1" ...
std::string Attributes(int n, const std::string& name) {
  std::string text;
  // Numbering keeps the names distinct, as a name repeated within one tag is an error in XML. Each
  // attribute starts with a blank, so the text can follow a tag name directly: Attributes(2, "a")
  // gives a0="0" a1="1" with a blank before each. With the name "xmlns:p" the same loop makes
  // namespace declarations instead.
  for (int i = 0; i < n; ++i)
    text += " " + name + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
  return text;
}

// depth folders, each with attributes, nested around inner.
std::string Nested(int depth, const std::string& attributes, const std::string& inner) {
  std::string text;
  // The attributes are repeated on every level, so 30 levels with ten declarations each put 300
  // declarations between the outside and inner.
  for (int i = 0; i < depth; ++i) text += "<Folder" + attributes + "><name>F</name>";
  text += inner;
  for (int i = 0; i < depth; ++i) text += "</Folder>";
  return text;
}

// Start tags with a few hundred attributes, or names whose namespace lies
// hundreds of declarations away, are refused before parsing; what real files
// hold reads, and markup inside comments, CDATA, processing instructions and
// attribute values is not taken for tags.
TEST(KmlReader, AttributeAndNamespaceBounds) {
  auto placemark = [](const std::string& attributes) {
    return "<Placemark" + attributes +
           "><name>Spring</name><Point><coordinates>1,2</coordinates></Point></Placemark>";
  };
  const std::string spring = placemark("");
  const std::string kmlNs = std::string(" xmlns=\"") + kKmlNs + "\"";
  // The default namespace and the gx prefix, declared together on one element. Repeated on 400
  // folders this gives 800 declarations, yet the nearest binding is never far away.
  const std::string every = kmlNs + " xmlns:gx=\"http://www.google.com/kml/ext/2.2\"";
  const std::string tens = Attributes(10, "xmlns:p");
  // A start tag well over the attribute limit. The rows below put it where it is only text, so a
  // scan that mistook it for a tag would refuse a document that has to read.
  const std::string fake = "<Document" + Attributes(300, "a") + ">";
  const std::string tooMany = "<Document" + Attributes(257, "a") + ">" + spring + "</Document>";
  struct Row {
    const char* Label;
    std::string Text;
    TKmlReadResult Result;
  };
  // The limit on one tag lies between 256 and 257 and counts declarations like other attributes.
  // The second limit is the distance to the declaration a name needs. With ten declarations on
  // each of 30 folders, an unprefixed Placemark has to look past 300 of them to the root and is
  // refused. When each folder also declares the default again, the search ends at the innermost
  // folder and the document reads. The xml prefix is bound by the namespace standard itself, so it
  // has nothing to search for.
  const Row rows[] = {
      {"256 attributes", Kml("<Document" + Attributes(256, "a") + ">" + spring + "</Document>"),
       TKmlReadResult::Ok},
      {"257 attributes", Kml(tooMany), TKmlReadResult::NotReadable},
      {"257 declarations",
       Kml("<Document" + Attributes(257, "xmlns:p") + ">" + spring + "</Document>"),
       TKmlReadResult::NotReadable},
      {"xmlns on every element, 400 deep", Kml(Nested(400, every, spring)), TKmlReadResult::Ok},
      {"300 declarations above the default", Kml(Nested(30, tens, spring)),
       TKmlReadResult::NotReadable},
      {"default declared again innermost", Kml(Nested(30, tens + kmlNs, spring)),
       TKmlReadResult::Ok},
      {"xml: prefix", Kml(Nested(30, tens + kmlNs, placemark(" xml:lang=\"en\""))),
       TKmlReadResult::Ok},
      {"prefix bound 300 declarations out",
       Kml("<Document xmlns:gx=\"g\">" + Nested(30, tens + kmlNs, "<Placemark gx:id=\"1\"/>") +
           spring + "</Document>"),
       TKmlReadResult::NotReadable},
      {"tag in a comment", Kml("<!-- " + fake + " -->" + spring), TKmlReadResult::Ok},
      {"tag in CDATA",
       Kml("<Document><description><![CDATA[" + fake + "]]></description>" + spring +
           "</Document>"),
       TKmlReadResult::Ok},
      {"tag in a processing instruction", Kml("<?note " + fake + " ?>" + spring),
       TKmlReadResult::Ok},
      {"tag in an attribute value",
       Kml("<Document title='a > b" + Attributes(300, "a") + "'>" + spring + "</Document>"),
       TKmlReadResult::Ok},
      {"comment holding > before a hostile tag", Kml("<!-- a -> b > c -->" + tooMany),
       TKmlReadResult::NotReadable},
      {"< inside an attribute value", Kml("<Document title=\"a < b\">" + spring + "</Document>"),
       TKmlReadResult::NotReadable},
  };
  for (const Row& r : rows) {
    const TRead read = Read(r.Text);
    EXPECT_EQ(read.Result, r.Result) << r.Label;
    // The placemark stands behind or inside the tricky markup in each row. Seeing its name exactly
    // when the read is Ok shows that the reader went on correctly after a fake tag, and that a
    // refused document leaves nothing of it in the tree.
    EXPECT_EQ(read.Tree.find("Spring") != std::string::npos, r.Result == TKmlReadResult::Ok)
        << r.Label;
  }

  // Opened as binary so that the reader gets the bytes of the file without any translation of line
  // ends.
  std::ifstream in(std::string(MAROVEL_TEST_DATA) + "/trip.kml", std::ios::binary);
  const std::string trip{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // A file that could not be opened gives an empty text, so this stops the test there. It also
  // makes sure that the sample still declares the gx prefix, without which the next check would
  // say little about real tracks.
  ASSERT_NE(trip.find("xmlns:gx"), std::string::npos);
  EXPECT_EQ(Read(trip).Result, TKmlReadResult::Ok);
}

TEST(KmlReader, DeepNestingIsNotReadableAndQuick) {
  // Far more levels than the reader accepts. The document is well formed, so nothing but its depth
  // can be the reason for the refusal, and the time limit below keeps that refusal from being
  // slow.
  const int depth = 100000;
  std::string text = "<kml>";
  for (int i = 0; i < depth; ++i) text += "<Folder>";
  text += "<name>x</name>";
  for (int i = 0; i < depth; ++i) text += "</Folder>";
  text += "</kml>";
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Read(text).Result, TKmlReadResult::NotReadable);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));

  // The limit itself: as deep as allowed reads, one more level does not.
  TKmlReadOptions options;
  // Elements are counted from the root: kml is 1, the two folders are 2 and 3, and name is 4,
  // which is just allowed. The text inside name does not count as a level.
  options.MaxDepth = 4;
  TKmlTree tree;
  EXPECT_EQ(
      ReadKmlDocument("<kml><Folder><Folder><name>f</name></Folder></Folder></kml>", tree, options),
      TKmlReadResult::Ok);
  // Only the two folders make nodes; the root and the name element do not.
  EXPECT_EQ(tree.NodeCount(), 2u);
  TKmlTree deeper;
  // The added level is an element that makes no node of its own, and it still moves name down to
  // level 5. The limit therefore applies to the nesting of the XML, not to the depth of the
  // resulting tree.
  EXPECT_EQ(ReadKmlDocument("<kml><a><Folder><Folder><name>f</name></Folder></Folder></a></kml>",
                            deeper, options),
            TKmlReadResult::NotReadable);
}

TEST(KmlReader, BigTextNodesAndBlankDotCoordinatesAreQuick) {
  // Over libxml2's default 10 MB limit for one text node.
  std::string big = "1,2,3" + std::string(11 << 20, ' ') + "4,5,6";
  // One clock covers both documents of this test, so the 20 seconds at the end are for the two
  // reads together.
  auto start = std::chrono::steady_clock::now();
  // The two tuples are separated by 11 << 20, that is 11534336, blanks in a single text node. The
  // run has to count as one separator, with no point lost and none added.
  EXPECT_EQ(PathPoints(Path(big)), (Points{{"1", "2", "3"}, {"4", "5", "6"}}));

  // A dot can be part of a number, but the clean-up drops it when it follows a blank. The whole
  // run thus shrinks to nearly nothing, and a scan that started afresh at each dot would need
  // quadratic time for it.
  std::string dots;
  dots.reserve(10 << 20);
  while (dots.size() < (10u << 20)) dots += " . ..  .\t.\n";
  TRead r = Read(Path("1,2,3" + dots + "7,8,9" + dots));
  EXPECT_EQ(r.Result, TKmlReadResult::Ok);
  // The points are 1,2,3 and 7,8,9. Neither the run of dots between them nor the one at the end of
  // the text adds another.
  EXPECT_NE(r.Tree.find("[6] Path (2 points)"), std::string::npos);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

// ---------------------------------------------------------------------------

TEST(KmlReader, PrintedTrees) {
  struct Case {
    const char* Name;
    std::string Text;
    std::string Tree;
  };
  const std::string point = "<Point><coordinates>-122.08,37.42,0</coordinates></Point>";
  // The file gives the longitude first, while the tree shows the latitude first.
  const std::string leaves = "[8] Lat: 37.42\n[8] Lon: -122.08\n[9] Alt: 0\n";
  // Puts two blanks per level in front of each line, so "a" and "b" on two lines with one level
  // become "  a" and "  b". The last line has to end in a newline as well, because the next start
  // is worked out from the newline that was found.
  auto indent = [](std::string lines, int levels) {
    std::string pad(2 * levels, ' '), out;
    size_t start = 0;
    while (start < lines.size()) {
      size_t end = lines.find('\n', start);
      out += pad + lines.substr(start, end + 1 - start);
      start = end + 1;
    }
    return out;
  };
  // The root element makes no node even when it is itself a Document. Element names are not all
  // matched alike: PLACEMARK is taken as a placemark, but Name is not taken as name, so the
  // caption falls back to Point. A placemark with several geometries gives nodes side by side,
  // while a MultiGeometry gives one node with its geometries under it. Models are the exception
  // and are placed after that node, not under it.
  const Case cases[] = {
      {"document, placemark, point",
       Kml("<Document><name>D</name><Placemark><name>P</name>" + point + "</Placemark></Document>"),
       "[0] D\n  [2] P\n" + indent(leaves, 2)},
      {"default captions",
       Kml("<Document><open>1</open><Placemark>" + point + "</Placemark></Document>"),
       "[0] noname\n  [2] Point\n" + indent(leaves, 2)},
      {"root is a Document",
       "<Document><name>D</name><Placemark><name>P</name>" + point + "</Placemark></Document>",
       "[2] P\n" + indent(leaves, 1)},
      {"upper-case PLACEMARK and Name", Kml("<PLACEMARK><Name>N</Name>" + point + "</PLACEMARK>"),
       "[2] Point\n" + indent(leaves, 1)},
      {"prefixed placemark yields nothing",
       Kml("<k:Placemark xmlns:k=\"http://www.opengis.net/kml/2.2\"><k:name>N</k:name>" + point +
           "</k:Placemark>"),
       ""},
      {"placemark in a wrapper goes under the folder",
       Kml("<Folder><name>F</name><ExtendedData><Update><Placemark><name>P</name>" + point +
           "</Placemark></Update></ExtendedData></Folder>"),
       "[1] F\n  [2] P\n" + indent(leaves, 2)},
      {"empty Document makes no node", Kml("<Document></Document><Folder/>"), ""},
      {"path of three points", Path("1,2,3 4,5,6 7,8,9"),
       "[6] Path (3 points)\n  [5] Point 1\n    [8] Lat: 2\n    [8] Lon: 1\n    [9] Alt: 3\n"
       "  [5] Point 2\n    [8] Lat: 5\n    [8] Lon: 4\n    [9] Alt: 6\n"
       "  [5] Point 3\n    [8] Lat: 8\n    [8] Lon: 7\n    [9] Alt: 9\n"},
      {"path of one point", Path("1,2"),
       "[6] Path (1 points)\n  [5] Point 1\n    [8] Lat: 2\n    [8] Lon: 1\n    [9] Alt: 0\n"},
      {"empty coordinates", Path(""), "[6] Path (0 points)\n"},
      {"named path",
       Kml("<Placemark><name>Trail</name><LineString><coordinates>1,2</coordinates></LineString>"
           "</Placemark>"),
       "[6] Trail\n  [5] Point 1\n    [8] Lat: 2\n    [8] Lon: 1\n    [9] Alt: 0\n"},
      {"polygon: outer ring only",
       Kml("<Placemark><Polygon><outerBoundaryIs><LinearRing><coordinates>1,2,3 4,5,6"
           "</coordinates></LinearRing></outerBoundaryIs><innerBoundaryIs><LinearRing>"
           "<coordinates>7,8,9</coordinates></LinearRing></innerBoundaryIs></Polygon></Placemark>"),
       "[10] Polygon (2 points)\n  [5] Point 1\n    [8] Lat: 2\n    [8] Lon: 1\n    [9] Alt: 3\n"
       "  [5] Point 2\n    [8] Lat: 5\n    [8] Lon: 4\n    [9] Alt: 6\n"},
      {"polygon without outer ring",
       Kml("<Placemark><name>Lake</name><Polygon><innerBoundaryIs><LinearRing><coordinates>1,2"
           "</coordinates></LinearRing></innerBoundaryIs></Polygon></Placemark>"
           "<Placemark><Polygon><innerBoundaryIs/></Polygon></Placemark>"),
       "[7] Lake\n[7] noname\n"},
      {"empty point is not supported", Kml("<Placemark><Point/></Placemark>"), "[7] noname\n"},
      {"point with a single number",
       Kml("<Placemark><Point><coordinates>5</coordinates></Point></Placemark>"),
       "[2] Point\n  [8] Lat: \n  [8] Lon: \n  [9] Alt: \n"},
      {"point keeps its e",
       Kml("<Placemark><Point><coordinates>1.5e-05 , 2</coordinates></Point></Placemark>"),
       "[2] Point\n  [8] Lat: 2\n  [8] Lon: 1.5e-05\n  [9] Alt: 0\n"},
      {"multi-geometry with a model",
       Kml("<Placemark><name>Trip</name><MultiGeometry><Model><Link/></Model>"
           "<LineString><coordinates>1,2</coordinates></LineString>"
           "<LineString><coordinates>3,4 5,6</coordinates></LineString>"
           "</MultiGeometry></Placemark>"),
       "[4] Trip\n"
       "  [6] Path (1 points)\n    [5] Point 1\n      [8] Lat: 2\n      [8] Lon: 1\n"
       "      [9] Alt: 0\n"
       "  [6] Path (2 points)\n    [5] Point 1\n      [8] Lat: 4\n      [8] Lon: 3\n"
       "      [9] Alt: 0\n    [5] Point 2\n      [8] Lat: 6\n      [8] Lon: 5\n"
       "      [9] Alt: 0\n"
       "[12] Trip\n"},
      {"models and overlays",
       Kml("<Placemark><name>Trip</name><MultiGeometry><Point/></MultiGeometry><Model><x/></Model>"
           "</Placemark><Placemark><Model><x/></Model></Placemark>"
           "<GroundOverlay><Icon/></GroundOverlay><ScreenOverlay><name>S</name></ScreenOverlay>"
           "<GroundOverlay/>"),
       "[4] Trip\n  [7] noname\n[12] noname (3D model)\n[11] noname (GroundOverlay)\n"
       "[11] S\n"},
      {"point and line string in one placemark",
       Kml("<Placemark><name>Both</name><Point><coordinates>1,2,3</coordinates></Point>"
           "<LineString><coordinates></coordinates></LineString></Placemark>"),
       "[2] Both\n  [8] Lat: 2\n  [8] Lon: 1\n  [9] Alt: 3\n[6] Both\n"},
      {"a bare LinearRing is passed over",
       Kml("<Placemark><LinearRing><coordinates>1,2</coordinates></LinearRing></Placemark>"), ""},
      {"placemarks do not nest",
       Kml("<Placemark><name>A</name><Folder><Placemark><Point><coordinates>1,2</coordinates>"
           "</Point></Placemark></Folder></Placemark>"),
       ""},
      {"entities and CDATA in names",
       Kml("<Folder><name> &lt;A&amp;B&gt; &#233;&#x41; </name><Folder><name><![CDATA[ <x> ]]>"
           "</name></Folder></Folder>"),
       "[1] <A&B> \xC3\xA9"
       "A\n  [1] <x>\n"},
      {"declared encoding is ignored",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><kml><Folder><name>\xC3\xA9t\xC3\xA9</name>"
       "</Folder></kml>",
       "[1] \xC3\xA9t\xC3\xA9\n"},
  };
  for (const Case& c : cases) {
    TRead r = Read(c.Text);
    EXPECT_EQ(r.Result, TKmlReadResult::Ok) << c.Name;
    // Comparing the whole text also catches nodes that should not be there, such as the inner ring
    // of a polygon or a second placemark inside the first.
    EXPECT_EQ(r.Tree, c.Tree) << c.Name;
  }
}

// The owner of a geometry is its direct parent. The placemark's fields go to the item of the
// MultiGeometry node, while the point and the path take theirs from the MultiGeometry element.
// That element has only a name, so their description and style stay empty although the placemark
// has both.
TEST(KmlReader, GeometryItemsTakeTheirOwnersFields) {
  TKmlTree tree;
  ASSERT_EQ(ReadKmlDocument(Kml("<Placemark><name>Trip</name><description>d</description>"
                                "<styleUrl> #s </styleUrl><Snippet>S</Snippet><visibility>0"
                                "</visibility><open>1</open><MultiGeometry><name>Parts</name>"
                                "<Point><coordinates>1,2</coordinates></Point><LineString>"
                                "<coordinates>3,4</coordinates></LineString></MultiGeometry>"
                                "</Placemark>"),
                            tree),
            TKmlReadResult::Ok);
  const TKmlItem* multi = tree.TopLevel(0)->Data();
  ASSERT_EQ(multi->Kind, KndRouteSegments);
  EXPECT_EQ(multi->Name, "Trip");
  EXPECT_EQ(multi->Description, "d");
  EXPECT_EQ(multi->Snippet, "S");
  // The file has blanks around the reference, and they are trimmed off.
  EXPECT_EQ(multi->StyleUrl, "#s");
  EXPECT_EQ(multi->Open, "1");
  EXPECT_EQ(multi->Visibility, "0");
  // DataSet lists the items of the geometries under the node. The checks that follow compare
  // pointers, not contents, because list and child nodes must share the same items and not hold
  // copies.
  ASSERT_EQ(multi->DataSet->size(), 2u);
  const TKmlItem* point = (*multi->DataSet)[0];
  const TKmlItem* path = (*multi->DataSet)[1];
  EXPECT_EQ(point, tree.TopLevel(0)->RealChild(0)->Data());
  EXPECT_EQ(path, tree.TopLevel(0)->RealChild(1)->Data());
  EXPECT_EQ(point->Kind, KndPoint);
  EXPECT_EQ(point->Name, "Parts");
  EXPECT_EQ(point->Description, "");
  EXPECT_EQ(point->StyleUrl, "");
  // Only the item of a multi-geometry has a DataSet; a single geometry leaves it unset.
  EXPECT_FALSE(point->DataSet);
  EXPECT_EQ(path->Kind, KndRoutePoints);
  EXPECT_FALSE(path->DataSet);
  ASSERT_EQ(path->PathPoints->size(), 1u);
  // The point's item is made when asked for, once.
  const TKmlNodeRef pointRow = Child({tree.TopLevel(0)->RealChild(1)}, 0);
  const TKmlItem* rtePoint = Data(pointRow);
  ASSERT_NE(rtePoint, nullptr);
  // The second request has to return the same object as the first, so a pointer obtained earlier
  // stays usable while others ask for the row again.
  EXPECT_EQ(rtePoint, Data(pointRow));
  // The item is kept with the path's points, which ties it to the path and not to the row
  // reference used to ask for it.
  EXPECT_EQ(rtePoint, &path->PathPoints->KeptItem(0));
  EXPECT_EQ(rtePoint->Kind, KndRtePoint);
  // Captions count from 1 while the rows are indexed from 0.
  EXPECT_EQ(rtePoint->Name, "Point 1");
  EXPECT_EQ(rtePoint->Point.Lon(), "3");
  EXPECT_EQ(rtePoint->Point.Lat(), "4");
  // The tuple 3,4 has no third number, and a missing altitude reads as 0.
  EXPECT_EQ(rtePoint->Point.Alt(), "0");
  EXPECT_FALSE(rtePoint->DataSet);
  EXPECT_FALSE(rtePoint->PathPoints);
  EXPECT_FALSE(rtePoint->Time.TimeWhen.Exists);
}

// All geometries of one owner carry the same fields, whatever their number
// and order; a geometry's own default name stays its own.
TEST(KmlReader, EveryGeometryOfAnOwnerTakesTheSameFields) {
  // The fields that are compared for each geometry. HasTime only asks whether a time was found,
  // not which one.
  struct Expected {
    const char* Name;
    const char* Description;
    const char* StyleUrl;
    bool HasTime;
  };
  struct Case {
    const char* Label;
    std::string Text;
    std::vector<Expected> Items;  // the nodes under the placemark's node, or the top level
  };
  // The description is HTML in a CDATA section and is expected back as the plain text Day one.
  const std::string fields =
      "<name>Trip</name><description><![CDATA[<p>Day <b>one</b></p>]]></description>"
      "<styleUrl>#s</styleUrl><TimeStamp><when>2010-05-28T14:02:09Z</when></TimeStamp>";
  // A point, a model, a path of two points, an empty Point that cannot be shown, and a polygon
  // whose ring has three points. Each has a different default caption, which shows that defaults
  // are not handed from one geometry to the next.
  const std::string geometries =
      "<Point><coordinates>1,2</coordinates></Point><Model><Link/></Model>"
      "<LineString><coordinates>3,4 5,6</coordinates></LineString><Point/>"
      "<Polygon><outerBoundaryIs><LinearRing><coordinates>1,1 2,2 1,1</coordinates>"
      "</LinearRing></outerBoundaryIs></Polygon>";
  // The first two cases expect four items from five geometries, because the model is not placed
  // under the multi-geometry's node. In the third case the geometries stand directly in the
  // placemark, so the model keeps its place in document order and is the second of five.
  const Case cases[] = {
      {"fields on the MultiGeometry",
       Kml("<Placemark><name>P</name><MultiGeometry>" + fields + geometries +
           "</MultiGeometry></Placemark>"),
       {{"Trip", "Day one", "#s", true},
        {"Trip", "Day one", "#s", true},
        {"Trip", "Day one", "#s", true},
        {"Trip", "Day one", "#s", true}}},
      {"MultiGeometry without fields",
       Kml("<Placemark>" + fields + "<MultiGeometry>" + geometries +
           "</MultiGeometry></Placemark>"),
       {{"Point", "", "", false},
        {"Path (2 points)", "", "", false},
        {"noname", "", "", false},
        {"Polygon (3 points)", "", "", false}}},
      {"geometries straight in the placemark",
       Kml("<Placemark><description>d &amp; e</description>" + geometries + "</Placemark>"),
       {{"Point", "d & e", "", false},
        {"noname (3D model)", "d & e", "", false},
        {"Path (2 points)", "d & e", "", false},
        {"noname", "d & e", "", false},
        {"Polygon (3 points)", "d & e", "", false}}},
  };
  for (const Case& c : cases) {
    TKmlTree tree;
    ASSERT_EQ(ReadKmlDocument(c.Text, tree), TKmlReadResult::Ok) << c.Label;
    std::vector<const TKmlItem*> items;
    const TKmlNode* top = tree.TopLevel(0);
    // With a multi-geometry the geometries are the children of the first top-level node, and the
    // model's node next to it is left out of the comparison. Without one, the top-level nodes are
    // the geometries themselves.
    if (top->Data()->Kind == KndRouteSegments) {
      for (size_t i = 0; i < top->RealChildCount(); ++i) items.push_back(top->RealChild(i)->Data());
      const std::vector<TKmlItem*>& dataSet = *top->Data()->DataSet;
      // DataSet holds pointers to non-const items, and vectors of different element types cannot
      // be compared, so a vector of const pointers is built from it first. Its order has to be
      // that of the child nodes.
      EXPECT_EQ(std::vector<const TKmlItem*>(dataSet.begin(), dataSet.end()), items) << c.Label;
    } else {
      for (size_t i = 0; i < tree.TopLevelCount(); ++i) items.push_back(tree.TopLevel(i)->Data());
    }
    // Stops the test on a different count, since the loop below uses the same index for both
    // lists.
    ASSERT_EQ(items.size(), c.Items.size()) << c.Label;
    for (size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(items[i]->Name, c.Items[i].Name) << c.Label << " " << i;
      EXPECT_EQ(items[i]->Description, c.Items[i].Description) << c.Label << " " << i;
      EXPECT_EQ(items[i]->StyleUrl, c.Items[i].StyleUrl) << c.Label << " " << i;
      EXPECT_EQ(items[i]->Time.TimeWhen.Exists, c.Items[i].HasTime) << c.Label << " " << i;
    }
  }
}

TEST(KmlReader, ChildLookupsFollowNameAndNamespace) {
  struct Case {
    const char* Name;
    std::string Text;
    std::string Caption;
  };
  const char* gx = " xmlns:gx=\"http://www.google.com/kml/ext/2.2\"";
  // A child is found by its exact name and by the namespace of its parent, whichever prefix either
  // of them uses. URIs are compared without regard to letter case, and the first match wins. A
  // parent without a namespace accepts a child from any namespace, which is why the same gx:name
  // is passed over in the KML folder but taken in the last row.
  const Case cases[] = {
      {"exact name", Kml("<Folder><name>N</name></Folder>"), "N"},
      {"Name is not name", Kml("<Folder><Name>N</Name></Folder>"), "noname"},
      {"first of two", Kml("<Folder><name>A</name><name>B</name></Folder>"), "A"},
      {"prefixed child of the same namespace",
       Kml("<Folder xmlns:k=\"http://www.opengis.net/kml/2.2\"><k:name>K</k:name></Folder>"), "K"},
      {"namespace URI letter case does not matter",
       Kml("<Folder><name xmlns=\"HTTP://WWW.OPENGIS.NET/KML/2.2\">U</name></Folder>"), "U"},
      {"other namespace is not taken",
       Kml(std::string("<Folder") + gx + "><gx:name>G</gx:name></Folder>"), "noname"},
      {"no namespace on the child is not taken", Kml("<Folder><name xmlns=\"\">E</name></Folder>"),
       "noname"},
      {"parent without namespace takes any",
       std::string("<kml><Folder") + gx + "><gx:name>G</gx:name></Folder></kml>", "G"},
  };
  for (const Case& c : cases) {
    TKmlTree tree;
    ASSERT_EQ(ReadKmlDocument(c.Text, tree), TKmlReadResult::Ok) << c.Name;
    ASSERT_EQ(tree.TopLevelCount(), 1u) << c.Name;
    EXPECT_EQ(tree.TopLevel(0)->Caption(), c.Caption) << c.Name;
  }
}

TEST(KmlReader, AltitudeRule) {
  struct Case {
    std::string Mode;  // the altitudeMode element, or nothing
    bool NoNamespace;
    std::string Alt;
  };
  const std::string gxMode =
      "<gx:altitudeMode xmlns:gx=\"http://www.google.com/kml/ext/2.2\">relativeToSeaFloor"
      "</gx:altitudeMode>";
  // An altitude is kept when the mode is absolute, empty or not given, and becomes 0 for any other
  // value; the letter case counts, but blanks around the word do not. The gx mode shows the
  // namespace rule at work: under a geometry in KML's namespace it is not found, so the 7 stays.
  // In a document without a namespace it is found, and as it is not absolute the altitude becomes
  // 0.
  const Case cases[] = {
      {"", false, "7"},
      {"<altitudeMode>absolute</altitudeMode>", false, "7"},
      {"<altitudeMode> absolute </altitudeMode>", false, "7"},
      {"<altitudeMode></altitudeMode>", false, "7"},
      {"<altitudeMode>Absolute</altitudeMode>", false, "0"},
      {"<altitudeMode>clampToGround</altitudeMode>", false, "0"},
      {"<altitudeMode>relativeToGround</altitudeMode>", false, "0"},
      {"<altitudeMode>clampToSeaFloor</altitudeMode>", false, "0"},
      {gxMode, false, "7"},
      {gxMode, true, "0"},
  };
  for (const Case& c : cases) {
    for (const char* geometry : {"Point", "LineString", "Polygon"}) {
      std::string coords = "<coordinates>5,6,7</coordinates>";
      // A polygon has its mode on the Polygon element, while the coordinates lie two elements
      // deeper in the ring. The mode has to reach them from there.
      std::string inner =
          std::string(geometry) == "Polygon"
              ? "<outerBoundaryIs><LinearRing>" + coords + "</LinearRing></outerBoundaryIs>"
              : coords;
      std::string body = std::string("<Placemark><") + geometry + ">" + c.Mode + inner + "</" +
                         geometry + "></Placemark>";
      std::string text = c.NoNamespace ? "<kml>" + body + "</kml>" : Kml(body);
      TKmlTree tree;
      ASSERT_EQ(ReadKmlDocument(text, tree), TKmlReadResult::Ok) << c.Mode;
      const TKmlItem* item = tree.TopLevel(0)->Data();
      // The item of a point holds its one coordinate itself, and the items of paths and polygons
      // hold a list, of which the first entry is enough here.
      const TCoord point =
          item->Kind == KndPoint ? item->Point.Coord() : item->PathPoints->Coord(0);
      EXPECT_EQ(point.Alt, c.Alt) << geometry << " " << c.Mode;
      // The altitude rule must leave the other numbers of the tuple alone.
      EXPECT_EQ(point.Lon, "5");
    }
  }
}

// Coordinate texts of a path and the points they give, (lon, lat, alt).
TEST(KmlReader, PathCoordinateScans) {
  struct Case {
    std::string Text;
    Points Expected;
  };
  // In a path a number with an e in it reads as 0, so 1.5e-05 becomes longitude 0. A capital E is
  // no part of a number and merely separates: 1E5,2,3 is read as 1, 5 and 2, and the 3 left over
  // is dropped as a lone last number. In 1,2;3,4 the semicolon ends the first tuple without a
  // comma or a blank, which leaves its altitude empty, whereas the second tuple ends with the text
  // and gets 0.
  const Case cases[] = {
      {"-122.08,37.42 -122.09,37.43", {{"-122.08", "37.42", "0"}, {"-122.09", "37.43", "0"}}},
      {"\n\t\t-122.08,37.42\r\n\t\t-122.09,37.43\n\t",
       {{"-122.08", "37.42", "0"}, {"-122.09", "37.43", "0"}}},
      {"-122.08 , 37.42 , 0   -122.09,37.43,10",
       {{"-122.08", "37.42", "0"}, {"-122.09", "37.43", "10"}}},
      {"1.5e-05,2,3 4,5,6", {{"0", "2", "3"}, {"4", "5", "6"}}},
      {"1,2,3e2", {{"1", "2", "0"}}},
      {"1,2,3 +4,5,6", {{"1", "2", "3"}, {"4", "5", "6"}}},
      {"1,2,3 .5,6,7", {{"1", "2", "3"}, {"5", "6", "7"}}},
      {"1,2,3;4,5,6", {{"1", "2", "3"}, {"4", "5", "6"}}},
      {"1,2;3,4", {{"1", "2", ""}, {"3", "4", "0"}}},
      // The tail cases: a lone last number is dropped, a trailing comma after
      // the second number leaves the altitude empty.
      {"1E5,2,3", {{"1", "5", "2"}}},
      {"1,2,3,4", {{"1", "2", "3"}}},
      {"1,2,3 4", {{"1", "2", "3"}}},
      {"1,2,", {{"1", "2", ""}}},
      {"5", {}},
      {"1,2,3 .", {{"1", "2", "3"}}},
      {"1,2,3   ", {{"1", "2", "3"}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PathPoints(Path(c.Text)), c.Expected) << c.Text;
    // Passing true sets every altitude to 0, even one that the text leaves empty, but has no
    // influence on how many points there are. The path above was read with the altitudes as they
    // stand in the text.
    std::vector<TCoord> direct = SplitCoordinateList(c.Text, true);
    ASSERT_EQ(direct.size(), c.Expected.size()) << c.Text;
    for (size_t i = 0; i < direct.size(); ++i) {
      EXPECT_EQ(direct[i].Lon, c.Expected[i][0]) << c.Text;
      EXPECT_EQ(direct[i].Alt, "0") << c.Text;
    }
  }
}

TEST(KmlReader, CoordinateCleanUp) {
  // Blanks next to a comma vanish, and after a blank that stays everything up to the next digit or
  // minus is dropped. So 1 +2 .3 -4 loses the plus and the dot but keeps the minus. In 1 ,.5 the
  // blank goes away with the comma, no blank is left in front of the dot, and the dot survives.
  const std::pair<std::string, std::string> cases[] = {
      {"1,2\r\n\t3,4", "1,2 3,4"}, {"1  ,  2   3", "1,2 3"},
      {"1 , , 2", "1,,2"},         {"1 +2 .3 -4", "1 2 3 -4"},
      {"1 . . 2", "1 2"},          {"1 ...", "1 "},
      {"1 ,.5", "1,.5"},           {"a b", "a "},
  };
  for (const auto& [text, expected] : cases) {
    // The clean-up changes the string it is given, so it works on a copy and the original remains
    // for the failure message.
    std::string t = text;
    CleanCoordinateText(t);
    EXPECT_EQ(t, expected) << text;
  }
}

// Handles the text of a single point, which is not cleaned first and follows rules that differ
// from those of a path.
TEST(KmlReader, SplitCoordinate) {
  struct Case {
    const char* Text;
    const char *Lon, *Lat, *Alt;
  };
  // The text is split at its first two commas, and any comma after those is simply removed, so the
  // altitude of 1,2,3,4 is 34. Only blanks are taken out, which is why the line break after the 2
  // stays in the latitude. Without a second comma the altitude is 0; with one and nothing behind
  // it, the altitude is empty. A text without any comma gives three empty fields.
  const Case cases[] = {
      {"-122.08, 37.42, 100", "-122.08", "37.42", "100"},
      {"1,2", "1", "2", "0"},
      {"1,2,3,4", "1", "2", "34"},
      {"5", "", "", ""},
      {"", "", "", ""},
      {"1,2,", "1", "2", ""},
      {" 1 , 2\n, 3", "1", "2\n", "3"},
  };
  for (const Case& c : cases) {
    TCoord p = SplitCoordinate(c.Text);
    EXPECT_EQ(p.Lon, c.Lon) << c.Text;
    EXPECT_EQ(p.Lat, c.Lat) << c.Text;
    EXPECT_EQ(p.Alt, c.Alt) << c.Text;
  }
}

TEST(KmlReader, TakeCoordinateTupleAdvancesTheText) {
  std::string_view rest = "1,2,3 4,5";
  bool complete = false;
  TCoord p = TakeCoordinateTuple(rest, complete);
  EXPECT_TRUE(complete);
  EXPECT_EQ(p.Alt, "3");
  // The blank after the third number is used up together with the tuple, so the rest starts
  // directly at the next one.
  EXPECT_EQ(rest, "4,5");
  p = TakeCoordinateTuple(rest, complete);
  EXPECT_TRUE(complete);
  EXPECT_EQ(p.Lat, "5");
  EXPECT_EQ(rest, "");
  rest = "7";
  TakeCoordinateTuple(rest, complete);
  // A lone number is reported as incomplete but is still taken off the text. A loop that runs
  // until the text is empty therefore comes to an end.
  EXPECT_FALSE(complete);
  EXPECT_EQ(rest, "");
}

// A plain model of the coordinate scans, one rule at a time and without the
// shortcuts of the reader: the clean-up in two passes, and every tuple built
// as "first, second, third" and split again at its commas.
namespace model {

// The first pass evens out blanks and commas, and the second drops what may not follow a blank.
// The second depends on the first, because it expects a blank to be single and never to stand in
// front of a comma.
std::string Clean(std::string text) {
  std::string a;
  for (char c : text) {
    // Line breaks and tabs become blanks before anything is tested, so the rules below need to
    // know only one kind of blank.
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
    if (c == ' ') {
      if (!a.empty() && (a.back() == ' ' || a.back() == ',')) continue;
      a += ' ';
    } else if (c == ',' && !a.empty() && a.back() == ' ') {
      // The text built so far never ends in more than one blank, so replacing that one removes all
      // the blanks before the comma.
      a.back() = ',';
    } else {
      a += c;
    }
  }
  std::string b;
  bool skipping = false;
  for (char c : a) {
    // Skipping starts at a blank and ends at a digit or a minus. A plus, a dot or a letter
    // directly after a blank is lost, while the same character within a number or after a comma
    // stays.
    if (skipping && c != '-' && (c < '0' || c > '9')) continue;
    skipping = false;
    b += c;
    if (c == ' ') skipping = true;
  }
  return b;
}

// The small e belongs to a number and the capital E does not, so 1e5 is one number and 1E5 is two.
bool IsNumberChar(char c) {
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e';
}

// One tuple off the front of rest; false for a lone last number.
bool Take(std::string& rest, std::vector<std::string>& out) {
  size_t i = 0;
  // Takes the longest run of number characters, which need not form a valid number. Anything with
  // an e in it is replaced by 0, while an empty run stays empty and tells the caller that there
  // was no number here.
  auto number = [&] {
    size_t start = i;
    while (i < rest.size() && IsNumberChar(rest[i])) ++i;
    std::string n = rest.substr(start, i - start);
    return n.find('e') == std::string::npos ? n : std::string(n.empty() ? "" : "0");
  };
  // Returns the characters it passed over, as the choice of altitude depends on whether a comma or
  // a blank was among them.
  auto others = [&] {
    std::string skipped;
    while (i < rest.size() && !IsNumberChar(rest[i])) skipped += rest[i++];
    return skipped;
  };
  while (i < rest.size() && static_cast<unsigned char>(rest[i]) <= ' ') ++i;
  std::string u;
  std::string first = number();
  if (!first.empty()) u += first + ", ";
  others();
  // If the text starts with a separator, first is empty and the number behind the separator
  // arrives here. For ;1,2 the second is 1 and the third is 2, so the tuple is built as "1, 2" and
  // later gives longitude 1, latitude 2 and altitude 0.
  std::string second = number();
  bool complete = !second.empty();
  if (complete) u += second + ", ";
  // The end of the text counts as a blank, so 1,2 at the very end gets altitude 0, just like 1,2
  // in front of another tuple.
  std::string between = i < rest.size() ? others() : " ";
  // A comma goes before a blank: as soon as one is found, what follows is the altitude. If no
  // number follows it, as in 1,2, the altitude stays empty. Separators with neither a comma nor a
  // blank, such as a semicolon, also leave it empty.
  if (between.find(',') != std::string::npos) {
    std::string third = number();
    if (!third.empty()) {
      u += third;
      // Just one character after the third number is used up, whatever it is. For 1,2,3,4 that is
      // the comma, and the 4 is left as a lone number for the next call.
      if (i < rest.size()) ++i;
    }
  } else if (between.find(' ') != std::string::npos) {
    u += '0';
  }
  // Any first character is a blank or control character, a number character or something else, and
  // each of the three is passed over above. A non-empty text therefore gets shorter with each
  // call, which the loops of the test need in order to end.
  rest.erase(0, i);
  std::string t;
  for (char c : u)
    if (c != ' ') t += c;
  // A lone 5 was built as "5, " and has one comma here, so it gives longitude 5, an empty latitude
  // and altitude 0, and the function returns false. Two full numbers leave two commas, and what
  // stands behind the second one is the altitude.
  size_t c1 = t.find(',');
  if (c1 == std::string::npos) {
    out = {"", "", ""};
  } else if (size_t c2 = t.find(',', c1 + 1); c2 == std::string::npos) {
    out = {t.substr(0, c1), t.substr(c1 + 1), "0"};
  } else {
    std::string alt;
    for (char c : t.substr(c2 + 1))
      if (c != ',') alt += c;
    out = {t.substr(0, c1), t.substr(c1 + 1, c2 - c1 - 1), alt};
  }
  return complete;
}

}  // namespace model

// Random coordinate texts, plain tuples and their near misses among them,
// give what the model gives: the clean-up, each tuple taken off the front of
// a text as it is, and the points of a whole path.
TEST(KmlReader, CoordinateScansAgreeWithAPlainModel) {
  const std::string pieces[] = {"1",  "-2.5", "+3", ".4", "10.25", "7e", "e", "E", ",",
                                ",,", " ",    "  ", "\n", "\t",    "\r", ";", "x", ", "};
  // The seed is fixed and the numbers are reduced with a plain remainder, not with a library
  // distribution. The standard fixes the generator's sequence, so a failing text comes back on the
  // next run and on other platforms too.
  std::mt19937 random(20240601);
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    const int count = static_cast<int>(random() % 14);
    for (int k = 0; k < count; ++k) text += pieces[random() % std::size(pieces)];
    if (round % 3 == 0) text = "1.5,-2.25,30 4,5 6,7,8" + text;  // mostly plain tuples

    // The clean-up is compared first and on its own, so that a fault in it is not reported as a
    // fault in the splitting of tuples.
    std::string cleaned = text;
    CleanCoordinateText(cleaned);
    ASSERT_EQ(cleaned, model::Clean(text)) << "[" << text << "]";

    // The reader's rest is a view into text, which must stay unchanged during the loop. The model
    // erases what it has read, so it works on a copy of its own. Both start from the text before
    // any clean-up, so tabs, line breaks and stray separators reach the tuple scan as well.
    std::string_view rest = text;
    std::string modelRest = text;
    while (!rest.empty()) {
      bool complete = false;
      TCoord p = TakeCoordinateTuple(rest, complete);
      std::vector<std::string> expected;
      bool expectedComplete = model::Take(modelRest, expected);
      ASSERT_EQ(complete, expectedComplete) << "[" << text << "]";
      ASSERT_EQ((std::vector<std::string>{p.Lon, p.Lat, p.Alt}), expected) << "[" << text << "]";
      // Comparing what is left after each step pins a disagreement to the tuple where it arises.
      // Otherwise it would surface somewhere later in the text.
      ASSERT_EQ(rest, modelRest) << "[" << text << "]";
    }

    // Reads the whole list with its altitudes kept. The model needs the clean-up and the tuple
    // scan one after the other for the same points.
    std::vector<TCoord> points = SplitCoordinateList(text, false);
    std::string modelText = model::Clean(text);
    std::vector<std::string> expected;
    size_t n = 0;
    while (!modelText.empty()) {
      // An incomplete tuple makes no point. Take has already shortened the text, so the loop still
      // moves on.
      if (!model::Take(modelText, expected)) continue;
      // Checked before the access below, because the reader may have returned fewer points than
      // the model.
      ASSERT_LT(n, points.size()) << "[" << text << "]";
      ASSERT_EQ((std::vector<std::string>{points[n].Lon, points[n].Lat, points[n].Alt}), expected)
          << "[" << text << "]";
      ++n;
    }
    // The loop only finds points that are missing or different; this finds extra ones.
    ASSERT_EQ(n, points.size()) << "[" << text << "]";
  }
}

// A text given away gives the same result and tree as one that is lent, and
// is empty afterwards, whatever the result.
TEST(KmlReader, GivenAwayTextIsReadTheSameAndReleased) {
  // A path that is most of the document may take over the given-away text's
  // memory; plain tuples are then read in place and the others appended.
  std::string longPath;
  // Of the 300 tuples 43 are 1e5,2, those at multiples of 7. Their longitude has to become 0, so
  // they cannot be taken from the text as they stand, and they are mixed in among plain ones that
  // can.
  for (int i = 0; i < 300; ++i) longPath += i % 7 == 0 ? "1e5,2 " : "-3.25,40.5,655.5 ";
  // Besides long and short paths, the texts cover a clamped path whose altitudes all become 0, a
  // path that is a small part of its document, a root without content, and two texts that cannot
  // be read.
  const std::string texts[] = {
      Path("1,2,3 4,5,6"),
      Path(longPath),
      Path(longPath, "<altitudeMode>clampToGround</altitudeMode>"),
      Kml("<Placemark><description>" + std::string(4000, 'x') +
          "</description><LineString><coordinates>1,2</coordinates></LineString></Placemark>"),
      Kml("<Folder><name>F</name><Placemark><Point><coordinates>7,8</coordinates></Point>"
          "</Placemark></Folder>"),
      Kml(""),
      "<kml><Folder>",
      "",
  };
  for (const std::string& text : texts) {
    TRead lent = Read(text);
    // The text is given away as a copy, since the original is still needed for the failure
    // messages.
    std::string given = text;
    TKmlTree tree;
    EXPECT_EQ(ReadKmlDocument(std::move(given), tree), lent.Result) << text;
    EXPECT_EQ(KmlTreeText(tree), lent.Tree) << text;
    // The standard does not say what a moved-from string contains, so empty is a promise of the
    // reader. It has to keep it on failure as well.
    EXPECT_TRUE(given.empty()) << text;
  }
}

TEST(KmlReader, Times) {
  TKmlTree tree;
  ASSERT_EQ(ReadKmlDocument(Kml("<Folder><name>F</name><TimeStamp><when>2010-05-28T14:02:09+02:00"
                                "</when></TimeStamp><TimeSpan><begin>2010-05-28T10:00:00Z</begin>"
                                "</TimeSpan></Folder><Folder><TimeStamp/><name>G</name></Folder>"),
                            tree),
            TKmlReadResult::Ok);
  // The folder has both a TimeStamp and a TimeSpan, and both are kept side by side in the one Time
  // of its item.
  const TKmlDateTime& t = tree.TopLevel(0)->Data()->Time;
  EXPECT_TRUE(t.TimeWhen.Exists);
  // Zones are held in minutes, so +02:00 is 120 and Z is 0.
  EXPECT_EQ(t.TimeWhen.TimeZone, 120);
  EXPECT_TRUE(t.TimeBegin().Exists);
  EXPECT_EQ(t.TimeBegin().TimeZone, 0);
  EXPECT_FALSE(t.TimeEnd().Exists);
  // An empty TimeStamp is not an error. The folder is read as usual and just has no time.
  EXPECT_FALSE(tree.TopLevel(1)->Data()->Time.TimeWhen.Exists);
}

TEST(KmlReader, FailuresDuringTheWalkKeepTheNodesBefore) {
  struct Case {
    const char* Name;
    std::string Bad;
  };
  // All of these are well-formed XML, so the parser accepts them and the failure comes later, when
  // a value is converted. The escaped ampersand is what makes that possible: after parsing, the
  // text holds a reference with no valid digits, which then fails when the description is turned
  // into plain text.
  const Case cases[] = {
      {"malformed zone",
       "<Folder><TimeStamp><when>2010-05-28T14:02:09+0a:00</when></TimeStamp>"
       "</Folder>"},
      {"malformed character reference", "<Folder><description>&amp;#xZZ;</description></Folder>"},
      {"malformed reference in an element of a description",
       "<Folder><description>a <b>&amp;#xZZ;</b></description></Folder>"},
  };
  for (const Case& c : cases) {
    TRead r = Read(Kml("<Folder><name>Before</name></Folder>" + c.Bad +
                       "<Folder><name>After</name></Folder>"));
    EXPECT_EQ(r.Result, TKmlReadResult::NotReadable) << c.Name;
    // The 11 characters are the whole first line: four for the number and its blank, six for
    // Before and one for the line break. Only this line is compared, so the test leaves open
    // whether the failing folder itself shows up.
    EXPECT_EQ(r.Tree.substr(0, 11), "[1] Before\n") << c.Name;
    EXPECT_EQ(r.Tree.find("After"), std::string::npos) << c.Name;
  }
}

TEST(KmlReader, DescriptionsGoThroughHtmlToText) {
  TKmlTree tree;
  ASSERT_EQ(ReadKmlDocument(Kml("<Folder><description><![CDATA[<p>Hello <b>there</b></p>]]>"
                                "</description><name>F</name></Folder>"),
                            tree),
            TKmlReadResult::Ok);
  // Only the missing markup and the two words are checked, not the exact blanks and line breaks of
  // the conversion.
  const std::string& d = tree.TopLevel(0)->Data()->Description;
  EXPECT_EQ(d.find('<'), std::string::npos) << d;
  EXPECT_NE(d.find("Hello"), std::string::npos) << d;
  EXPECT_NE(d.find("there"), std::string::npos) << d;
}

// ---------------------------------------------------------------------------
// Elements of several nodes

// The text of a looked-up child that holds several nodes is that of its text
// and CDATA nodes, of the elements in it too, without comments and
// processing instructions.
TEST(KmlReader, ElementsOfSeveralNodesGiveTheirText) {
  TKmlTree tree;
  // The pieces are joined with nothing between them, so X and Y around a comment give XY. The
  // comment in the coordinates contains a number, which would spoil the points if comments were
  // read as text. In the time the comment stands right in front of the zone, and the zone must
  // still be found.
  ASSERT_EQ(ReadKmlDocument(
                Kml("<Folder><name>X<!-- c -->Y<?pi z?></name></Folder>"
                    "<Folder><name>X<![CDATA[ & y]]></name><Snippet>a<i>b</i>c</Snippet>"
                    "<TimeStamp><when>2010-05-28T14:02:09<!-- local -->+02:00</when></TimeStamp>"
                    "</Folder>"
                    "<Folder><name>A <b>bold</b> end</name></Folder>"
                    "<Placemark><LineString><coordinates>1,2,3 <!-- max 45 km/h --> 4,5,6"
                    "<![CDATA[ 7,8,9]]></coordinates></LineString></Placemark>"),
                tree),
            TKmlReadResult::Ok);
  ASSERT_EQ(tree.TopLevelCount(), 4u);
  EXPECT_EQ(tree.TopLevel(0)->Caption(), "XY");
  EXPECT_EQ(tree.TopLevel(1)->Caption(), "X & y");
  EXPECT_EQ(tree.TopLevel(1)->Data()->Snippet, "abc");
  EXPECT_EQ(tree.TopLevel(1)->Data()->Time.TimeWhen.TimeZone, 120);
  EXPECT_EQ(tree.TopLevel(2)->Caption(), "A bold end");
  EXPECT_EQ(tree.TopLevel(3)->Caption(), "Path (3 points)");
}

// Elements in a description are the HTML they are: the description reads as
// if its markup had been escaped. HTML that is not well-formed XML leaves
// the document unreadable.
TEST(KmlReader, ElementsInADescriptionAreItsHtml) {
  struct Case {
    std::string Inline;   // the description's content in the file
    std::string Escaped;  // the same as one CDATA section
  };
  // Escaped is what Inline says once one level of XML escaping is undone in its text: a doubly
  // escaped ampersand there keeps one escape. Inside an attribute value the escape stays, since it
  // is part of the HTML. The last row mixes a CDATA section, an element and a comment, of which
  // only the comment is dropped.
  const Case cases[] = {
      {"Line one<br/>Line &amp; two", "Line one<br/>Line & two"},
      {"<p>Hello <b>there</b></p>", "<p>Hello <b>there</b></p>"},
      {"<a href=\"http://x/?a=1&amp;b=2\">link</a> &amp;amp; more <i/>",
       "<a href=\"http://x/?a=1&amp;b=2\">link</a> &amp; more <i/>"},
      {"<table><tr><td>Speed</td><td>12&#160;km/h</td></tr></table>",
       "<table><tr><td>Speed</td><td>12\xC2\xA0km/h</td></tr></table>"},
      {"<![CDATA[<b>A</b>]]><br/>B <!-- note -->C", "<b>A</b><br/>B C"},
  };
  auto description = [](const std::string& content) {
    TKmlTree tree;
    EXPECT_EQ(
        ReadKmlDocument(Kml("<Folder><description>" + content + "</description></Folder>"), tree),
        TKmlReadResult::Ok)
        << content;
    // An empty tree gives a marker text instead of an access to a node that does not exist. The
    // read itself was checked above with an EXPECT, as the lambda returns a value.
    return tree.Empty() ? std::string("(none)") : tree.TopLevel(0)->Data()->Description.str();
  };
  for (const Case& c : cases) {
    const std::string d = description(c.Inline);
    // Both forms go through the reader, so the test demands that they agree and does not fix the
    // plain text that comes out.
    EXPECT_EQ(d, description("<![CDATA[" + c.Escaped + "]]>")) << c.Inline;
    EXPECT_EQ(d.find('<'), std::string::npos) << d;
  }
  EXPECT_EQ(Read(Kml("<Folder><description>a <br> b</description></Folder>")).Result,
            TKmlReadResult::NotReadable);
}

// ---------------------------------------------------------------------------
// Recorded tracks

const char* const kGx = "http://www.google.com/kml/ext/2.2";

// Like Kml, but with the gx prefix declared on the root, so that bodies can use gx elements
// without declaring it themselves.
std::string Gx(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"" + std::string(kKmlNs) +
         "\" xmlns:gx=\"" + kGx + "\">\n" + body + "\n</kml>\n";
}

// The points of every path in the tree, in tree order, as "lon,lat,alt time"
// with "-" for no time, one path a line.
std::string TrackPoints(const std::string& text, const TKmlReadOptions& options = {}) {
  TKmlTree tree;
  const TKmlReadResult result = ReadKmlDocument(text, tree, options);
  // A failed read adds a line with the numeric result and then still lists the paths that were
  // made before the failure. Comparing two readings by this text thus covers both.
  std::string out = result == TKmlReadResult::Ok
                        ? ""
                        : "result " + std::to_string(static_cast<int>(result)) + "\n";
  std::vector<const TKmlNode*> stack;
  // Pushed from last to first, so that nodes come off the stack in document order; the children
  // below are pushed in the same way.
  for (size_t i = tree.TopLevelCount(); i > 0; --i) stack.push_back(tree.TopLevel(i - 1));
  while (!stack.empty()) {
    const TKmlNode* node = stack.back();
    stack.pop_back();
    for (size_t i = node->RealChildCount(); i > 0; --i) stack.push_back(node->RealChild(i - 1));
    // Nodes that are not paths have no points and are passed over, but only after their children
    // have been put on the stack.
    const TPathPoints* points = node->PathPoints();
    if (!points) continue;
    out += node->Caption() + ":";
    for (size_t i = 0; i < points->size(); ++i) {
      const TDateTimeZ t = points->Time(i);
      out += " " + std::string(points->Lon(i)) + "," + std::string(points->Lat(i)) + "," +
             std::string(points->Alt(i)) + " " + (t.Exists ? FormatIso8601(t) : "-");
    }
    out += "\n";
  }
  return out;
}

// Three times with different zones, written the way FormatIso8601 writes them. The same constants
// can therefore stand both in a document and in the expected output.
const char* const kT1 = "2010-05-28T02:02:09Z";
const char* const kT2 = "2010-05-28T02:02:35+02:00";
const char* const kT3 = "2010-05-28T02:02:44-03:30";

std::string Whens(std::initializer_list<std::string> whens) {
  std::string text;
  for (const std::string& w : whens) text += "<when>" + w + "</when>";
  return text;
}

// The prefix includes its colon and goes into both the start and the end tag.
std::string Coords(std::initializer_list<std::string> coords, const char* prefix = "gx:") {
  std::string text;
  for (const std::string& c : coords)
    text += "<" + std::string(prefix) + "coord>" + c + "</" + prefix + "coord>";
  return text;
}

// A gx:Track (Google Earth's layout: every when, then every coord) or a
// KML 2.3 Track reads as a path whose points carry the times of their whens.
TEST(KmlReader, RecordedTracksArePathsWithTimes) {
  const std::string three = Coords(
      {"-122.207881 37.371915 156.0", "-122.205712 37.373288 152", "-122.204678 37.373939 147.0"});
  const std::string two = Coords({"1 2 3", "4 5 6"});
  struct Case {
    const char* Name;
    std::string Text;
    std::string Points;
  };
  // Times and coordinates are paired by position, whether they come in two blocks or alternate. A
  // coord without a when has no time, and a surplus when is ignored. A when that cannot be read
  // still uses up its place, so the times after it do not slip forward. The same goes for coords:
  // one with a single number or none becomes a point with empty fields, whereas a path drops it.
  // The half second in the first row is not printed, so that time appears as kT3.
  const Case cases[] = {
      {"Google Earth",
       Gx("<Placemark><name>Ride</name><gx:Track><altitudeMode>absolute</altitudeMode>" +
          Whens({kT1, kT2, "2010-05-28T02:02:44.5-03:30"}) + three +
          "<gx:angles>45.5 0 0</gx:angles><Model><Link/></Model><ExtendedData><SchemaData>"
          "<gx:SimpleArrayData name=\"hr\"><gx:value>90</gx:value></gx:SimpleArrayData>"
          "</SchemaData></ExtendedData></gx:Track></Placemark>"),
       std::string("Ride: -122.207881,37.371915,156.0 ") + kT1 + " -122.205712,37.373288,152 " +
           kT2 + " -122.204678,37.373939,147.0 " + kT3 + "\n"},
      {"KML 2.3 Track, interleaved",
       Kml("<Placemark><Track><when>" + std::string(kT1) + "</when><coord>1 2 3</coord><when>" +
           kT2 + "</when><coord>4 5 6</coord></Track></Placemark>"),
       std::string("Path (2 points): 1,2,3 ") + kT1 + " 4,5,6 " + kT2 + "\n"},
      {"unprefixed in Google's namespace",
       Kml("<Placemark><Track xmlns=\"" + std::string(kGx) + "\">" + Whens({kT1}) +
           "<coord>1 2 3</coord></Track></Placemark>"),
       std::string("Path (1 points): 1,2,3 ") + kT1 + "\n"},
      {"prefix of KML's namespace",
       Kml("<Placemark><k:Track xmlns:k=\"" + std::string(kKmlNs) + "\"><k:coord>1 2 3</k:coord>" +
           "</k:Track></Placemark>"),
       "Path (1 points): 1,2,3 -\n"},
      {"prefix of another namespace",
       Kml("<Placemark><x:Track xmlns:x=\"urn:x\"><x:coord>1 2 3</x:coord></x:Track></Placemark>"),
       ""},
      {"fewer whens than coords",
       Gx("<Placemark><gx:Track>" + Whens({kT1}) + two + "</gx:Track></Placemark>"),
       std::string("Path (2 points): 1,2,3 ") + kT1 + " 4,5,6 -\n"},
      {"more whens than coords",
       Gx("<Placemark><gx:Track>" + Whens({kT1, kT2, kT3}) + two + "</gx:Track></Placemark>"),
       std::string("Path (2 points): 1,2,3 ") + kT1 + " 4,5,6 " + kT2 + "\n"},
      {"whens the time reader refuses",
       Gx("<Placemark><gx:Track>" + Whens({"yesterday", kT2, "2010-05-28T14:02:09+0a:00", ""}) +
          Coords({"1 2 3", "4 5 6", "7 8 9", "1 1 1"}) + "</gx:Track></Placemark>"),
       std::string("Path (4 points): 1,2,3 - 4,5,6 ") + kT2 + " 7,8,9 - 1,1,1 -\n"},
      {"coord forms",
       Gx("<Placemark><gx:Track>" +
          Coords({"1 2", "1,2,3", "", "abc 2 3", " 1.5e-05\t2\n3 ", "1 2 3 4", "7"}) +
          "</gx:Track></Placemark>"),
       "Path (7 points): 1,2,0 - 1,2,3 - ,, - ,2,3 - 1.5e-05,2,3 - 1,2,3 - ,, -\n"},
      {"on the ground",
       Gx("<Placemark><gx:Track><altitudeMode>clampToGround</altitudeMode>" + two +
          "</gx:Track></Placemark>"),
       "Path (2 points): 1,2,0 - 4,5,0 -\n"},
      {"Google's altitude mode is not one",
       Gx("<Placemark><gx:Track><gx:altitudeMode>clampToSeaFloor</gx:altitudeMode>" + two +
          "</gx:Track></Placemark>"),
       "Path (2 points): 1,2,3 - 4,5,6 -\n"},
      {"no coord",
       Gx("<Placemark><gx:Track><altitudeMode>absolute</altitudeMode></gx:Track>"
          "</Placemark>"),
       "Path (0 points):\n"},
      {"multi-track",
       Gx("<Placemark><name>Day</name><gx:MultiTrack><gx:interpolate>1</gx:interpolate>"
          "<gx:Track>" +
          Whens({kT1, kT2}) + two + "</gx:Track><gx:Track>" + Whens({kT3}) + Coords({"7 8 9"}) +
          "</gx:Track></gx:MultiTrack></Placemark>"),
       std::string("Path (2 points): 1,2,3 ") + kT1 + " 4,5,6 " + kT2 +
           "\nPath (1 points): 7,8,9 " + kT3 + "\n"},
      {"outside a placemark", Gx("<Folder><gx:Track>" + two + "</gx:Track></Folder>"), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TrackPoints(c.Text), c.Points) << c.Name;

  // What the tree shows of them.
  const std::string shown = "[4] Day\n  [6] Path (2 points)\n    [5] Point 1\n      [8] Lat: 2\n";
  // Index 12 is the multi-track row, so a row added before it means changing this number. Only the
  // beginning is compared, enough to show the two tracks' parent, the first path and its first
  // point.
  EXPECT_EQ(Read(cases[12].Text).Tree.substr(0, shown.size()), shown);
  // A track without any child is treated like an empty Point and cannot be shown, while the row
  // with only an altitudeMode in it gives a path of 0 points.
  EXPECT_EQ(Read(Gx("<Placemark><name>T</name><gx:Track/></Placemark>")).Tree, "[7] T\n");
}

// The tracks' points lifted out of the text before parsing read as they do
// from the parser's tree, whatever the shape of the track; tracks that the
// lifting leaves whole are read from the tree.
TEST(KmlReader, TrackPointsReadTheSameLiftedOrFromTheTree) {
  const std::string two = Coords({"1 2 3", "4 5 6"});
  // The texts mix tracks whose points can be lifted with ones that hold references, CDATA,
  // attributes, nested tracks or broken tags. The expected values are not written down, because
  // the reading from the parser's tree serves as the reference for the quick one.
  std::vector<std::string> texts = {
      Gx("<Placemark><gx:Track>" + Whens({kT1, kT2}) + two + "</gx:Track></Placemark>"),
      Gx("<Placemark><gx:Track>\n  " + Whens({kT1}) + "\n  <when>" + kT2 + "</when >\n  " + two +
         "\n</gx:Track></Placemark>"),
      // Children the lifting does not take: the track is read whole.
      Gx("<Placemark><gx:Track><when>&#50;010-05-28T02:02:09Z</when>" + two +
         "</gx:Track></Placemark>"),
      Gx("<Placemark><gx:Track>" + Whens({kT1}) + "<gx:coord>1 <!-- x -->2 3</gx:coord>" +
         "<gx:coord><![CDATA[4 5 6]]></gx:coord></gx:Track></Placemark>"),
      Gx("<Placemark><gx:Track><gx:coord id=\"a\">1 2 3</gx:coord>" + two +
         "</gx:Track></Placemark>"),
      Gx("<Placemark><gx:Track><when>2010-05-28T02:02:09Z \xC3\xA9</when>" + two +
         "</gx:Track></Placemark>"),
      Gx("<Placemark><gx:Track><gx:coord>1 2 3]</gx:coord></gx:Track></Placemark>"),
      Gx("<Placemark><gx:Track><when/><when> </when>" + two + "</gx:Track></Placemark>"),
      Gx("<Placemark><gx:Track>" + two + "<ExtendedData><Track><coord>7 8 9</coord></Track>" +
         "</ExtendedData></gx:Track></Placemark>"),
      Gx("<Placemark><gx:Track>" + two + "<!--marovel-lifted-track 0--></gx:Track></Placemark>"),
      Gx("<Placemark><TRACK><coord>1 2 3</coord></TRACK><gx:track>" + two +
         "</gx:track></Placemark>"),
      Gx("<Placemark><gx:Track><gx:coord\n>1 2 3</gx:coord\t></gx:Track></Placemark>"),
      Gx("<Placemark><gx:Track xmlns:gx=\"http://www.google.com/kml/ext/2.&#50;\">" + two +
         "</gx:Track></Placemark>"),
      // Tracks inside elements whose text is read: their texts are part of it.
      Gx("<Placemark><name>N <gx:Track>" + Whens({kT1}) + Coords({"1 2 3"}) +
         "</gx:Track></name><Point><coordinates>1,2</coordinates></Point></Placemark>"),
      Gx("<Placemark><LineString><coordinates>1,2 <gx:Track>" + Coords({"3,4"}) +
         "</gx:Track></coordinates></LineString></Placemark>"),
      Gx("<Folder><TimeStamp><when>2010-05-28<gx:Track><when>T02:02:09Z</when></gx:Track>"
         "</when></TimeStamp><description><p><gx:Track>" +
         Whens({kT1}) + "</gx:Track></p></description></Folder>"),
      // Not readable either way.
      Gx("<Placemark><gx:Track><y:coord>1 2 3</y:coord></gx:Track></Placemark>"),
      Gx("<Placemark><gx:Track><gx:coord>1 2 3</gx:Track></gx:coord></Placemark>"),
      Gx("<Placemark><gx:Track><gx:coord>1 2 3</gx:coord>"),
      Gx("<Placemark><gx:Track><when>" + std::string(kT1) + "</when><gx:coord>1 2 3</gx:coord>" +
         "</gx:Track></Placemark><!DOCTYPE x>"),
  };
  // Random tracks of children and near misses, two of them in a document.
  const std::string pieces[] = {
      "<when>" + std::string(kT1) + "</when>",
      "<when>2011-02-03T04:05:06.789+05:30</when>",
      "<when>bad</when>",
      "<when/>",
      "<gx:coord>-3.7 40.4 655.5</gx:coord>",
      "<gx:coord>1,2</gx:coord>",
      "<coord>5 6 7</coord>",
      "<gx:coord></gx:coord>",
      "<gx:coord>1&#32;2 3</gx:coord>",
      "<gx:angles>1 2 3</gx:angles>",
      "<altitudeMode>relativeToGround</altitudeMode>",
      "<!-- c -->",
      "\n\t ",
      // Comments inside the texts, which the lifting passes over or not.
      "<when>2010-05-28T02:02:09<!-- local -->Z</when>",
      "<gx:coord>1 2<!----> 3<!-- c --></gx:coord>",
      "<gx:coord><!-- a--b -->1 2 3</gx:coord>",
      "<when>2010-05-28T02:02:09Z<!-- \x01 --></when>",
      "<gx:coord>1 2 3<!-- ] --></gx:coord>",
      // References, which the lifting reads or not.
      "<when>2010-05-28T02:02:09&#90;</when>",
      "<gx:coord>1&#x20;2&#9;3&#13;</gx:coord>",
      "<gx:coord>1&amp;2 3</gx:coord>",
      "<gx:coord>1&#233;2 3</gx:coord>",
      "<gx:coord>1&#0;2 3</gx:coord>",
      "<gx:coord>1&nbsp;2 3</gx:coord>",
      "<gx:coord>1&#x110000;2 3</gx:coord>",
  };
  std::mt19937 random(16);
  for (int i = 0; i < 300; ++i) {
    std::string body;
    for (int track = 0; track < 2; ++track) {
      // Now and then inside an element whose text is read.
      static const char* const kAround[][2] = {
          {"", ""},
          {"", ""},
          {"", ""},
          {"<name>N ", "</name>"},
          {"<description>", "</description>"},
          {"<Point><coordinates>1,2 ", "</coordinates></Point>"},
          {"<TimeStamp><when>", "</when></TimeStamp>"}};
      // Three of the seven surroundings are empty, so a good part of the tracks stand directly in
      // their placemark. In the others the text of the track becomes part of a name, a
      // description, a coordinate list or a time.
      const auto& around = kAround[random() % std::size(kAround)];
      body += std::string("<Placemark>") + around[0] + "<gx:Track>";
      const int n = static_cast<int>(random() % 12);
      // Some pieces, such as a reference to character 0 or to an unknown entity, make the whole
      // document unreadable. Both readings then have to refuse it.
      for (int k = 0; k < n; ++k) body += pieces[random() % std::size(pieces)];
      body += std::string("</gx:Track>") + around[1] + "</Placemark>";
    }
    texts.push_back(Gx(body));
  }
  TKmlReadOptions tree;
  // Turns the lifting off, so every point is read from the parser's tree.
  tree.QuickTracks = false;
  for (const std::string& text : texts) {
    TKmlTree quick, slow;
    const TKmlReadResult result = ReadKmlDocument(text, quick);
    EXPECT_EQ(ReadKmlDocument(text, slow, tree), result) << text;
    // The JSON covers the whole tree and not just its paths, so a lifted track that disturbed a
    // neighbouring name or description would show up here.
    EXPECT_EQ(KmlTreeJson(quick, result), KmlTreeJson(slow, result)) << text;
    EXPECT_EQ(TrackPoints(text), TrackPoints(text, tree)) << text;
  }
  // Within the depth limit, and one level deeper.
  TKmlReadOptions shallow;
  // In the first text below kml, Placemark, Track and coord are exactly four levels. The Document
  // of the second pushes coord to level 5. Points that are lifted out before parsing have to count
  // towards the depth all the same.
  shallow.MaxDepth = 4;
  TKmlReadOptions shallowTree = shallow;
  shallowTree.QuickTracks = false;
  for (const std::string& text :
       {Gx("<Placemark><gx:Track>" + two + "</gx:Track></Placemark>"),
        Gx("<Document><Placemark><gx:Track>" + two + "</gx:Track></Placemark></Document>")}) {
    EXPECT_EQ(TrackPoints(text, shallow), TrackPoints(text, shallowTree)) << text;
  }
  // Two readings that both failed would satisfy the comparison above, so this makes sure that the
  // text of four levels really reads.
  EXPECT_EQ(TrackPoints(texts[0], shallow),
            "Path (2 points): 1,2,3 " + std::string(kT1) + " 4,5,6 " + kT2 + "\n");
}

TEST(KmlReader, TrackTimesReadAsParseIso8601ReadsThem) {
  // Both readers get the same context with a fixed date and offset, so texts without a zone do not
  // depend on the clock or the zone of the machine.
  const TTimeContext context{EncodeDateTime({2020, 6, 1, 12, 0, 0, 0}), 120};
  std::vector<std::string> texts = {kT1,
                                    kT2,
                                    kT3,
                                    "2010-05-28t02:02:09z",
                                    "2010-05-28T02:02:09.5Z",
                                    "2010-05-28T02:02:09.05Z",
                                    "2010-05-28T02:02:09.123+14:00",
                                    "2010-05-28T02:02:09.1234Z",
                                    "2010-05-28T02:02:09.0001Z",
                                    "2010-05-28T02:02:09",
                                    "2010-05-28T02:02:09+0200",
                                    "2010-05-28T02:02:09+02",
                                    "2010-05-28",
                                    "2010-02-30T02:02:09Z",
                                    "0000-01-01T00:00:00Z",
                                    "0001-01-01T00:00:00Z",
                                    "9999-12-31T23:59:59.999-14:00",
                                    "2010-05-28T24:00:00Z",
                                    "2010-05-28T23:60:00Z",
                                    "2010-05-28T02:02:09+02x30",
                                    "2010-05-28T02:02:09+0a:00",
                                    "2010-05-28T02:02:09+99:99",
                                    " 2010-05-28T02:02:09Z\n",
                                    "2010-5-28T02:02:09Z",
                                    "10-05-28T02:02:09Z",
                                    "",
                                    "T",
                                    "x",
                                    "2010-05-28T02:02:09-00:00",
                                    "1899-12-29T23:59:59Z"};
  std::mt19937 random(8);
  const char alphabet[] = "0123456789-:T.Z+ ";
  for (int i = 0; i < 2000; ++i) {
    // Only the first ten texts are varied. They are all full date-times, so none is empty and the
    // remainder by the size below is valid. The limit also keeps the texts added by this loop from
    // being changed a second time.
    std::string t = texts[random() % 10];
    for (int k = static_cast<int>(random() % 3); k > 0; --k)
      t[random() % t.size()] = alphabet[random() % (sizeof alphabet - 1)];
    // From none to two characters have been replaced by now, which gives many texts that are
    // almost right. The minus 1 in the line above leaves out the alphabet's closing zero byte.
    texts.push_back(t);
  }
  for (const std::string& text : texts) {
    TDateTimeZ expected;
    try {
      // The general parser is given the text with its ends trimmed, whereas ReadTrackWhen gets it
      // raw and has to deal with the blanks and line ends itself.
      expected = ParseIso8601(std::string(TrimControl(text)), context);
    } catch (const EConvertError&) {
      // The general parser throws on malformed text, but for a track the same text simply means no
      // time. The exception is turned into that before the two are compared.
      expected = {};
    }
    const TDateTimeZ t = ReadTrackWhen(text, context);
    EXPECT_EQ(t.Exists, expected.Exists) << text;
    // Date and zone mean something only if both found a time; a difference in that has already
    // been reported by the line above.
    if (t.Exists && expected.Exists) {
      EXPECT_EQ(t.DateTime, expected.DateTime) << text;
      EXPECT_EQ(t.TimeZone, expected.TimeZone) << text;
    }
  }
}

// ---------------------------------------------------------------------------
// Nested multi-geometries

// Their geometries (and the tracks of a multi-track) are read as if they
// stood in the outer one, in document order, at any depth.
TEST(KmlReader, NestedMultiGeometriesGiveTheirGeometries) {
  // The geometries lie at different depths: one point at the first level, a path at the second and
  // another point at the third, next to an empty MultiGeometry that adds nothing. The track sits
  // in a multi-track of its own.
  const std::string text =
      Gx("<Placemark><name>States</name><MultiGeometry><Point><coordinates>1,1</coordinates>"
         "</Point><MultiGeometry><LineString><coordinates>1,2 3,4</coordinates></LineString>"
         "<GeometryCollection><Point><coordinates>5,5</coordinates></Point>"
         "<MultiGeometry/></GeometryCollection></MultiGeometry><gx:MultiTrack><gx:Track>"
         "<gx:coord>6 6 6</gx:coord></gx:Track></gx:MultiTrack><Polygon><outerBoundaryIs>"
         "<LinearRing><coordinates>0,0 0,1 1,1 0,0</coordinates></LinearRing></outerBoundaryIs>"
         "</Polygon><Model><Link/></Model></MultiGeometry></Placemark>");
  TKmlTree tree;
  ASSERT_EQ(ReadKmlDocument(text, tree), TKmlReadResult::Ok);
  std::string captions;
  const TKmlNode* states = tree.TopLevel(0);
  ASSERT_EQ(states->Data()->Kind, KndRouteSegments);
  ASSERT_EQ(states->Data()->DataSet->size(), states->RealChildCount());
  for (size_t i = 0; i < states->RealChildCount(); ++i) {
    const TKmlNode* child = states->RealChild(i);
    // The list of items and the child nodes must agree entry by entry, also for geometries that
    // came from a nested collection.
    EXPECT_EQ(child->Data(), (*states->Data()->DataSet)[i]);
    captions += "[" + std::to_string(child->ImageIndex()) + "] " + child->Caption() + "\n";
  }
  EXPECT_EQ(captions,
            "[2] Point\n[6] Path (2 points)\n[2] Point\n[6] Path (1 points)\n"
            "[10] Polygon (4 points)\n");
  // The second top-level node is the model, which stands beside the multi-geometry's node here
  // too.
  EXPECT_EQ(tree.TopLevelCount(), 2u);
  EXPECT_EQ(tree.TopLevel(1)->ImageIndex(), ImgModel);
}

TEST(KmlReader, SplitTrackCoordinate) {
  struct Case {
    const char* Text;
    TCoord Expected;  // lat, lon, alt
  };
  // Blanks, tabs, line breaks and commas all separate, and a fourth number is ignored. Unlike in a
  // path, a number with an exponent is kept, and its capital E becomes small. A word leaves only
  // its own field empty, so in north 2 up the latitude is still read, but a lone number leaves all
  // three fields empty.
  const Case cases[] = {
      {"-122.2 37.3 156.0", {"37.3", "-122.2", "156.0"}},
      {"  -122.2\t37.3\n156.0 ", {"37.3", "-122.2", "156.0"}},
      {"1,2,3", {"2", "1", "3"}},
      {"1 2", {"2", "1", "0"}},
      {"1 2 3 4", {"2", "1", "3"}},
      {"1", {"", "", ""}},
      {"", {"", "", ""}},
      {"1.5e-05 2 3", {"2", "1.5e-05", "3"}},
      {"1E5 2 3", {"2", "1e5", "3"}},
      {"north 2 up", {"2", "", ""}},
  };
  for (const Case& c : cases) {
    const TCoord p = SplitTrackCoordinate(c.Text);
    EXPECT_EQ(p.Lat, c.Expected.Lat) << c.Text;
    EXPECT_EQ(p.Lon, c.Expected.Lon) << c.Text;
    EXPECT_EQ(p.Alt, c.Expected.Alt) << c.Text;
  }
}

TEST(KmlReader, FeedbackIsRestoredWhateverTheResult) {
  for (const std::string& text : {Kml("<Folder><name>F</name></Folder>"), std::string("<x"),
                                  Kml("<Folder><name>a<b/></name></Folder>")}) {
    TKmlTree tree;
    testing::TRecordingFeedback feedback;
    ReadKmlDocument(text, tree, {}, feedback);
    // Each step taken at the start has its counterpart at the end: busy is followed by normal, and
    // the actions switched off are switched on again. The second text breaks off inside a tag, so
    // the log must be the same when the read fails early.
    EXPECT_EQ(feedback.Log, "busy actions- wait events actions+ normal ") << text;
  }
}

TEST(KmlReader, ReleaseShowsTheWaitPanelAbove300Nodes) {
  // A path of n points is 4n + 1 nodes; folders add one each.
  auto document = [](int folders) {
    std::string coords;
    // 74 points make 4 * 74 + 1 = 297 nodes, since each point counts with its latitude, longitude
    // and altitude. Three folders bring the tree to 300 and four to 301, one on each side of the
    // limit.
    for (int i = 0; i < 74; ++i) coords += "1,2 ";
    std::string body =
        "<Placemark><LineString><coordinates>" + coords + "</coordinates></LineString></Placemark>";
    for (int i = 0; i < folders; ++i) body += "<Folder><name>f</name></Folder>";
    return Kml(body);
  };
  for (auto [folders, count, log] :
       {std::tuple{3, 300u, ""}, std::tuple{4, 301u, "wait events "}}) {
    TKmlTree tree;
    ASSERT_EQ(ReadKmlDocument(document(folders), tree), TKmlReadResult::Ok);
    EXPECT_EQ(tree.NodeCount(), count);
    testing::TRecordingFeedback feedback;
    ReleaseKmlTree(tree, feedback);
    // Exactly 300 nodes are released without any sign to the user; the panel comes with the first
    // node above that.
    EXPECT_EQ(feedback.Log, log);
    EXPECT_TRUE(tree.Empty());
    // The count has to return to zero along with the nodes, or a tree that is filled again would
    // start from a wrong number.
    EXPECT_EQ(tree.NodeCount(), 0u);
  }
}

}  // namespace
}  // namespace marovel
