// Big documents of one shape: the reader's work must grow with the file, not
// with its square.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "kml/KmlReader.h"

// Every C++ allocation of this test program goes through here, so that a test
// can count the bytes the reader asks for. libxml2 allocates with malloc and
// is not counted.
namespace {
std::atomic<size_t> gAllocatedBytes{0};
}  // namespace

void* operator new(size_t size) {
  gAllocatedBytes.fetch_add(size, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, size_t) noexcept {
  std::free(p);
}

namespace marovel {
namespace {

std::string Kml(const std::string& body) {
  return "<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document>" + body + "</Document></kml>";
}

// Each path used to copy the list of all earlier paths: 20,000 paths asked
// for 1.6 GB, against a few megabytes when the list grows geometrically.
TEST(KmlReaderSizes, ManyPathsAskForMemoryInProportionToTheFile) {
  const size_t count = 20000;
  std::string body;
  for (size_t i = 0; i < count; ++i)
    body +=
        "<Placemark><name>P</name><LineString><coordinates>1,2 3,4</coordinates>"
        "</LineString></Placemark>";
  const std::string text = Kml(body);
  TKmlTree tree;
  const size_t before = gAllocatedBytes.load();
  ASSERT_EQ(ReadKmlDocument(text, tree), KmlReadOk);
  const size_t asked = gAllocatedBytes.load() - before;
  EXPECT_LT(asked, 20 * text.size());
  ASSERT_EQ(tree.TopLevelCount(), 1u);
  const TKmlNode* document = tree.TopLevel(0);
  ASSERT_EQ(document->RealChildCount(), count);
  const TKmlNodeRef last = Child({document->RealChild(count - 1)}, 1);
  ASSERT_NE(Data(last), nullptr);
  EXPECT_EQ(Data(last)->Point.Lon, "3");
}

// The owner's fields used to be looked up among all its children for every
// geometry. At this size that took far longer than CTest's default timeout
// (about 30 minutes: 18.5 s for 40,000 points, growing with the square);
// reading once per placemark takes about a second even in a debug build.
TEST(KmlReaderSizes, OnePlacemarkOfVeryManyGeometries) {
  const size_t count = 400000;
  std::string body =
      "<Placemark><name>Many</name><MultiGeometry><description>&lt;b&gt;all"
      "&lt;/b&gt; parts</description>";
  for (size_t i = 0; i < count; ++i) body += "<Point/>";
  body += "</MultiGeometry></Placemark>";
  TKmlTree tree;
  ASSERT_EQ(ReadKmlDocument(Kml(body), tree), KmlReadOk);
  const TKmlNode* multi = tree.TopLevel(0)->RealChild(0);
  ASSERT_EQ(multi->Data()->DataSet->size(), count);
  EXPECT_EQ(multi->Data()->DataSet->back()->Description, "all parts");
}

}  // namespace
}  // namespace marovel
