#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "kml/KmlReader.h"
#include "preview/PreparedShape.h"
#include "preview/ShapeGathering.h"

namespace marovel {
namespace {

// A KML tree read from the text inside a kml element.
struct Kml {
  TKmlTree Tree;
  explicit Kml(const std::string& body) {
    const std::string text = "<kml xmlns=\"http://www.opengis.net/kml/2.2\">" + body + "</kml>";
    EXPECT_EQ(ReadKmlDocument(text, Tree), TKmlReadResult::Ok) << body;
  }
  TKmlNodeRef Top() const { return Tree.TopLevelRef(0); }
};

TKmlNodeRef ChildNamed(TKmlNodeRef ref, const std::string& caption) {
  for (size_t i = 0; i < ChildCount(ref); ++i)
    if (Caption(Child(ref, i)) == caption) return Child(ref, i);
  ADD_FAILURE() << "no node " << caption;
  return {};
}

const char* const kFolder = R"(<Folder><name>F</name>
  <Placemark><name>P</name><Point><coordinates>10,20,5</coordinates></Point></Placemark>
  <Placemark><name>Bad</name><Point><coordinates>10,95,5</coordinates></Point></Placemark>
  <Placemark><name>L</name><LineString><coordinates>1,2,3 4,5,6 4,95,6 7,8,9</coordinates></LineString></Placemark>
  <Placemark><name>Poly</name><Polygon><outerBoundaryIs><LinearRing><coordinates>0,0 1,0 1,1 0,0</coordinates></LinearRing></outerBoundaryIs></Polygon></Placemark>
  <Placemark><name>M</name><MultiGeometry><Point><coordinates>-5,-6</coordinates></Point><LineString><coordinates>0,0 2,2</coordinates></LineString></MultiGeometry></Placemark>
</Folder>)";

TEST(ShapeGathering, FolderGivesEverythingInsideWithoutUnreadablePositions) {
  Kml kml(kFolder);
  const TPreviewShape shape = GatherKmlShape(kml.Top());
  // P, then L's three readable points, the ring's four, M's point and line.
  ASSERT_EQ(shape.Points.size(), 1u + 3u + 4u + 1u + 2u);
  ASSERT_EQ(shape.Lines.size(), 3u);
  ASSERT_EQ(shape.Dots.size(), 2u);
  EXPECT_EQ(shape.Lines[0], std::make_pair(size_t{1}, size_t{4}));
  EXPECT_DOUBLE_EQ(shape.Points[3].Lon, 7.0);  // "4,95" is left out
  EXPECT_DOUBLE_EQ(shape.Points[0].Alt, 5.0);
  EXPECT_TRUE(std::isnan(shape.Points[0].Time));
  EXPECT_EQ(shape.Highlight, TPreviewShape::None);
  // The point at latitude 95 does not move the fit.
  const TPreparedShape prepared = PrepareShape(shape);
  EXPECT_GT(prepared.Bounds.MinY, MercatorY(21.0));
}

TEST(ShapeGathering, EachKindOfRow) {
  Kml kml(kFolder);
  const TKmlNodeRef line = ChildNamed(kml.Top(), "L");
  struct {
    const char* what;
    TKmlNodeRef ref;
    size_t points, lines, dots, highlight;
  } cases[] = {
      {"point", ChildNamed(kml.Top(), "P"), 1, 0, 1, TPreviewShape::None},
      {"point's leaf line", Child(ChildNamed(kml.Top(), "P"), 0), 1, 0, 1, TPreviewShape::None},
      {"unreadable point", ChildNamed(kml.Top(), "Bad"), 0, 0, 0, TPreviewShape::None},
      {"path", line, 3, 1, 0, TPreviewShape::None},
      {"path point", Child(line, 1), 3, 1, 0, 1},
      {"leaf of a path point", Child(Child(line, 3), 2), 3, 1, 0, 2},
      {"unreadable path point", Child(line, 2), 3, 1, 0, TPreviewShape::None},
      {"multi-geometry", ChildNamed(kml.Top(), "M"), 3, 1, 1, TPreviewShape::None},
      {"nothing", TKmlNodeRef{}, 0, 0, 0, TPreviewShape::None},
  };
  for (const auto& c : cases) {
    const TPreviewShape shape = GatherKmlShape(c.ref);
    EXPECT_EQ(shape.Points.size(), c.points) << c.what;
    EXPECT_EQ(shape.Lines.size(), c.lines) << c.what;
    EXPECT_EQ(shape.Dots.size(), c.dots) << c.what;
    EXPECT_EQ(shape.Highlight, c.highlight) << c.what;
  }
}

TEST(ShapeGathering, TrackTimesAndGpxRecords) {
  Kml kml(R"(<Placemark xmlns:gx="http://www.google.com/kml/ext/2.2"><name>T</name><gx:Track>
    <when>2020-01-01T10:00:00Z</when><when>2020-01-01T11:00:00+01:00</when>
    <gx:coord>1 2 3</gx:coord><gx:coord>1.5 2 4</gx:coord></gx:Track></Placemark>)");
  const TPreviewShape shape = GatherKmlShape(kml.Top());
  ASSERT_EQ(shape.Points.size(), 2u);
  // Both times name the same instant.
  EXPECT_DOUBLE_EQ(shape.Points[1].Time, shape.Points[0].Time);

  TTrk trk;
  for (int s = 0; s < 2; ++s) {
    auto seg = std::make_unique<TTrkSeg>();
    seg->Append("1", "2", "3");
    seg->Append("x", "2", "3");
    seg->Append("1.5", "2", "");
    trk.Segments.push_back(std::move(seg));
  }
  const TPreviewShape track = GatherTrackShape(trk, 1, 2);
  ASSERT_EQ(track.Lines.size(), 2u);
  EXPECT_EQ(track.Lines[1], std::make_pair(size_t{2}, size_t{4}));
  EXPECT_EQ(track.Highlight, 3u);
  EXPECT_TRUE(std::isnan(track.Points[3].Alt));

  TRte rte;
  for (const char* lat : {"1", "2", "3"}) {
    auto pt = std::make_unique<TRtePt>();
    pt->SetLat(lat);
    pt->SetLon("-179.5");
    rte.Points.push_back(std::move(pt));
  }
  const TPreviewShape route = GatherRouteShape(rte, 2);
  EXPECT_EQ(route.Lines.size(), 1u);
  EXPECT_EQ(route.Highlight, 2u);
  TWpt wpt;
  wpt.SetLat("91");
  wpt.SetLon("0");
  EXPECT_TRUE(GatherWaypointShape(wpt).Empty());
}

TEST(ShapeGathering, CancelledEarly) {
  TTrk trk;
  auto seg = std::make_unique<TTrkSeg>();
  for (int i = 0; i < 200000; ++i) seg->Append("1", "2", "3");
  trk.Segments.push_back(std::move(seg));
  const std::atomic<bool> cancel{true};
  EXPECT_LT(GatherTrackShape(trk, -1, -1, &cancel).Points.size(), 200000u);
}

}  // namespace
}  // namespace marovel

namespace marovel {
namespace {

// Coordinates read as the nearest double to the decimal, as strtod reads it.
TEST(ShapeGathering, DecimalsReadExactly) {
  for (const char* text :
       {"46.123456789", "-0.5", "+7", " 12.5\t", ".5", "5.", "-179.99999999999999", "0", "0.1",
        "89.999999999999", "0.0000000000000000000001", "-0.00000000000000000000001",
        "123456789012345678", "7.4000000000000000001", "1e0"}) {
    double value = -999.0;
    const bool read = ReadLongitude(text, value);
    if (std::string(text) == "1e0" || std::string(text) == "123456789012345678") {
      EXPECT_FALSE(read) << text;
      EXPECT_TRUE(std::isnan(ReadAltitude(text)) == (std::string(text) == "1e0")) << text;
      continue;
    }
    ASSERT_TRUE(read) << text;
    EXPECT_EQ(value, std::strtod(text, nullptr)) << text;
    EXPECT_EQ(ReadAltitude(text), std::strtod(text, nullptr)) << text;
  }
  EXPECT_EQ(ReadAltitude("123456789012345678"), 123456789012345678.0);
}

}  // namespace
}  // namespace marovel
