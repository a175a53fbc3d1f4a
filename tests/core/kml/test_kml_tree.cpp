/*
 * Checks the KML tree as a tree view and the two printers see it. One small document is read into
 * a tree, then walked by row references and printed as JSON. A row reference can stand for more
 * than a stored node: path points and the Lat, Lon and Alt lines are rows too, so row counts
 * exceed the count of real children. The escaping tests call the string helpers directly, and the
 * depth test builds its trees by hand, without the reader.
 */
#include <gtest/gtest.h>

#include <string>

#include "kml/KmlReader.h"
#include "kml/KmlTreePrint.h"

namespace marovel {
namespace {

// The tests below depend on this text to the digit: row counts, ids and the JSON prefix change
// with it. The quotes in the first name exercise JSON escaping, the second placemark has no name
// so its path gets a made-up caption, and "2,2e1" has a latitude in exponent form and no altitude.
const char* const kDoc =
    "<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document><name>D</name>"
    "<Placemark><name>P \"q\"</name><Snippet>s</Snippet><TimeStamp><when>2010-05-28T14:02:09+02:00"
    "</when></TimeStamp><Point><coordinates>-122.08,37.42,0</coordinates></Point></Placemark>"
    "<Placemark><LineString><coordinates>1,2 3,4</coordinates></LineString></Placemark>"
    "<Placemark><name>M</name><MultiGeometry><LineString><coordinates>5,6 7,8 9,10</coordinates>"
    "</LineString><Polygon><outerBoundaryIs><LinearRing><coordinates>1,1 2,2e1</coordinates>"
    "</LinearRing></outerBoundaryIs></Polygon></MultiGeometry></Placemark>"
    "</Document></kml>";

// Every row reached from the top through Child() leads back through Parent()
// and Row(), and survives the round trip through an integer id.
void CheckNavigation(const TKmlTree& tree, TKmlNodeRef parent, size_t& rows) {
  // A null parent stands for the level above the top rows, which is also what Parent() must return
  // for a top row. The recursion ends at rows without children, such as the Lat line; it goes as
  // deep as the tree, here five levels, so it does not suit the 200,000-level chain below.
  size_t count = parent.IsNull() ? tree.TopLevelCount() : ChildCount(parent);
  for (size_t row = 0; row < count; ++row) {
    TKmlNodeRef child = parent.IsNull() ? tree.TopLevelRef(row) : Child(parent, row);
    ++rows;
    // A fatal assertion leaves only this call, not the callers, so the walk of the other branches
    // goes on after a failure.
    ASSERT_FALSE(child.IsNull());
    EXPECT_EQ(Parent(child), parent);
    EXPECT_EQ(Row(child), row);
    EXPECT_EQ(tree.FromId(tree.ToId(child)), child);
    CheckNavigation(tree, child, rows);
  }
}

TEST(KmlTree, NavigationForATreeView) {
  TKmlTree tree;
  ASSERT_EQ(ReadKmlDocument(kDoc, tree), TKmlReadResult::Ok);
  size_t rows = 0;
  CheckNavigation(tree, {}, rows);
  EXPECT_EQ(rows, tree.NodeCount());
  EXPECT_EQ(rows, 1u + 4u + 9u + 1u + 13u + 9u);

  TKmlNodeRef point = Child(tree.TopLevelRef(0), 0);
  EXPECT_EQ(ChildCount(point), 3u);
  // The three lines under a point are rows without nodes of their own, so code that walks real
  // children does not meet them.
  EXPECT_EQ(point.Node->RealChildCount(), 0u);
  TKmlNodeRef alt = Child(point, 2);
  EXPECT_TRUE(alt.IsLeaf());
  EXPECT_EQ(Caption(alt), "Alt: 0");
  EXPECT_EQ(ImageIndex(alt), ImgAlt);
  EXPECT_EQ(Data(alt), nullptr);
  EXPECT_EQ(ChildCount(alt), 0u);
  // A row past the end, or any row under a leaf, gives a null reference.
  EXPECT_TRUE(Child(alt, 0).IsNull());
  EXPECT_TRUE(Child(point, 3).IsNull());
  EXPECT_EQ(Data(point), point.Node->Data());
  EXPECT_EQ(Data(point)->Kind, KndPoint);
  // Id 0 is kept for the null reference, in both directions.
  EXPECT_EQ(tree.FromId(0), TKmlNodeRef{});
  EXPECT_EQ(tree.ToId({}), 0u);

  // A path point: its leaf lines come after its (no) real children, and the
  // path node's children are the points only.
  TKmlNodeRef path = Child(tree.TopLevelRef(0), 1);
  EXPECT_EQ(Caption(path), "Path (2 points)");
  EXPECT_EQ(ChildCount(path), 2u);
  EXPECT_EQ(Caption(Child(Child(path, 1), 1)), "Lon: 3");

  // Point rows of later paths: captions, pictures and items come from the
  // path's points; ids name rows across all paths, and an id past the last
  // point names nothing.
  TKmlNodeRef ring = Child(Child(tree.TopLevelRef(0), 2), 1);
  EXPECT_EQ(Caption(ring), "Polygon (2 points)");
  TKmlNodeRef last = Child(ring, 1);
  EXPECT_TRUE(last.IsPathPoint());
  EXPECT_EQ(Caption(last), "Point 2");
  EXPECT_EQ(ImageIndex(last), ImgPathPoint);
  // The point was written "2,2e1": the latitude in exponent form reads as 0, not 20, and the
  // absent altitude reads as 0 too.
  EXPECT_EQ(Caption(Child(last, 0)), "Lat: 0");
  EXPECT_EQ(Caption(Child(last, 2)), "Alt: 0");
  ASSERT_NE(Data(last), nullptr);
  EXPECT_EQ(Data(last)->Kind, KndRtePoint);
  EXPECT_EQ(Data(last)->Point.Lon(), "2");
  EXPECT_EQ(Data(Child(last, 0)), nullptr);
  // This is the seventh and last path point of the document (2 + 3 + 2), so the id 8 higher lies
  // past the end.
  EXPECT_EQ(tree.FromId(tree.ToId(last) + 8), TKmlNodeRef{});
  EXPECT_EQ(tree.FromId(4), Child(path, 0));
}

TEST(KmlTree, KindNames) {
  // The table is in the order of the enumeration, since each kind's number is checked against its
  // index; a kind inserted in the middle fails here.
  const std::pair<TKind, const char*> cases[] = {
      {KndDocument, "KndDocument"},
      {KndFolder, "KndFolder"},
      {KndPoint, "KndPoint"},
      {KndRouteSegments, "KndRouteSegments"},
      {KndRoutePoints, "KndRoutePoints"},
      {KndRtePoint, "KndRtePoint"},
      {KndNotsupported, "KndNotsupported"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(static_cast<size_t>(cases[i].first), i);
    EXPECT_STREQ(KindName(cases[i].first), cases[i].second);
  }
  static_assert(sizeof(TKind) == 1);
}

TEST(KmlTree, JsonForm) {
  TKmlTree tree;
  ASSERT_EQ(ReadKmlDocument(kDoc, tree), TKmlReadResult::Ok);
  // Every Lat, Lon or Alt line ends like this: it has no item and no children.
  const std::string leaf = "\"item\": null, \"children\": []}";
  // Only the start of the output is spelled out, up to the children of the first path. "dataset"
  // is null for the document and the point, and the number of points for a path.
  const std::string expected =
      "{\"result\": 0,\n \"nodes\": ["
      "{\"caption\": \"D\", \"image\": 0, \"item\": {\"kind\": \"KndDocument\", \"name\": \"D\", "
      "\"description\": \"\", \"snippet\": \"\", \"open\": \"\", \"visibility\": \"\", "
      "\"styleUrl\": \"\", \"point\": {\"lat\": \"\", \"lon\": \"\", \"alt\": \"\"}, "
      "\"when\": null, \"begin\": null, \"end\": null, \"dataset\": null}, \"children\": ["
      "{\"caption\": \"P \\\"q\\\"\", \"image\": 2, \"item\": {\"kind\": \"KndPoint\", "
      "\"name\": \"P \\\"q\\\"\", \"description\": \"\", \"snippet\": \"s\", \"open\": \"\", "
      "\"visibility\": \"\", \"styleUrl\": \"\", \"point\": {\"lat\": \"37.42\", "
      "\"lon\": \"-122.08\", \"alt\": \"0\"}, \"when\": \"2010-05-28T14:02:09+02:00\", "
      "\"begin\": null, \"end\": null, \"dataset\": null}, \"children\": ["
      "{\"caption\": \"Lat: 37.42\", \"image\": 8, " +
      leaf + ", {\"caption\": \"Lon: -122.08\", \"image\": 8, " + leaf +
      ", {\"caption\": \"Alt: 0\", \"image\": 9, " + leaf +
      "]}, "
      "{\"caption\": \"Path (2 points)\", \"image\": 6, \"item\": {\"kind\": \"KndRoutePoints\", "
      "\"name\": \"Path (2 points)\", \"description\": \"\", \"snippet\": \"\", \"open\": \"\", "
      "\"visibility\": \"\", \"styleUrl\": \"\", \"point\": {\"lat\": \"\", \"lon\": \"\", "
      "\"alt\": \"\"}, \"when\": null, \"begin\": null, \"end\": null, \"dataset\": 2}, "
      "\"children\": [";
  std::string json = KmlTreeJson(tree, TKmlReadResult::Ok);
  ASSERT_GE(json.size(), expected.size());
  EXPECT_EQ(json.substr(0, expected.size()), expected);
  // The closing brackets are those of the nested children lists, ending with the node list and the
  // whole object.
  EXPECT_EQ(json.substr(json.size() - 9), "]}]}]}]}\n");

  // Without a result the field is null, which keeps "not given" apart from Ok, printed as 0.
  EXPECT_EQ(KmlTreeJson(TKmlTree(), std::nullopt), "{\"result\": null,\n \"nodes\": []}\n");
  EXPECT_EQ(KmlTreeJson(TKmlTree(), TKmlReadResult::NoContent),
            "{\"result\": 3,\n \"nodes\": []}\n");
}

TEST(KmlTree, JsonStringEscaping) {
  // Strings with an embedded NUL need an explicit length, or they would end at it. DEL (7F) passes
  // unescaped here, unlike in the text form. Malformed input becomes U+FFFD: one for a cut
  // sequence, but one for each byte of an overlong form or a surrogate, so ED A0 80 gives three.
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "\"plain\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"\n\r\t\b\f", "\"\\n\\r\\t\\b\\f\""},
      {std::string("\x01\x1f\x7f", 3), "\"\\u0001\\u001f\x7f\""},
      {std::string("nul\0x", 5), "\"nul\\u0000x\""},
      {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\""},
      {"\xFF", "\"\xEF\xBF\xBD\""},                                  // not a UTF-8 byte
      {"\xC3", "\"\xEF\xBF\xBD\""},                                  // cut sequence
      {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},                  // overlong
      {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // surrogate
  };
  for (const auto& [text, expected] : cases) {
    std::string out;
    AppendJsonString(out, text);
    EXPECT_EQ(out, expected) << text;
  }
}

// Captions in the text form stay on one line; everything else prints as is.
TEST(KmlTree, TextFormEscapesControlCharactersOfCaptions) {
  // A backslash is not doubled, so the text form cannot be turned back without doubt: a line break
  // and a written backslash followed by n look the same.
  const std::pair<std::string, std::string> cases[] = {
      {"a\nb\rc\td", "a\\nb\\rc\\td"},
      {std::string("\x01\x1f\x7f", 3), "\\x01\\x1F\\x7F"},
      {std::string("nul\0x", 5), "nul\\x00x"},
      {"back\\slash \xC3\xA9", "back\\slash \xC3\xA9"},
  };
  for (const auto& [caption, expected] : cases) {
    std::string out;
    AppendEscapedCaption(out, caption);
    EXPECT_EQ(out, expected) << caption;
  }
}

TEST(KmlTree, DeepTreesPrintAndReleaseWithoutRecursion) {
  // Each new folder becomes the parent of the next; the first has a null parent and so is the only
  // top-level node.
  auto chain = [](TKmlTree& tree, int depth) {
    TKmlNode* parent = nullptr;
    for (int i = 0; i < depth; ++i) {
      TKmlItem* item = tree.NewItem();
      item->Name = std::string(1, 'f');
      item->Kind = KndFolder;
      parent = tree.AddNode(parent, item, ImgFolder);
    }
  };
  TKmlTree deep;
  chain(deep, 200000);
  EXPECT_EQ(deep.NodeCount(), 200000u);
  std::string json = KmlTreeJson(deep, TKmlReadResult::Ok);
  EXPECT_EQ(json.substr(json.size() - 5), "]}]}\n");
  ReleaseKmlTree(deep);
  EXPECT_TRUE(deep.Empty());

  // The text form's indent grows with the depth, so a shallower chain.
  TKmlTree tree;
  // With two spaces a level, 3,000 levels take about 9 MB of indent; 200,000 would take about 40
  // GB.
  chain(tree, 3000);
  std::string text = KmlTreeText(tree);
  EXPECT_EQ(text.substr(0, 12), "[1] f\n  [1] ");
  EXPECT_EQ(text.substr(text.size() - 8), "  [1] f\n");
}

}  // namespace
}  // namespace marovel
