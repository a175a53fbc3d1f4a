// Big documents of one shape: the reader's work must grow with the file, not
// with its square.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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
  ASSERT_EQ(ReadKmlDocument(text, tree), TKmlReadResult::Ok);
  const size_t asked = gAllocatedBytes.load() - before;
  EXPECT_LT(asked, 20 * text.size());
  ASSERT_EQ(tree.TopLevelCount(), 1u);
  const TKmlNode* document = tree.TopLevel(0);
  ASSERT_EQ(document->RealChildCount(), count);
  const TKmlNodeRef last = Child({document->RealChild(count - 1)}, 1);
  ASSERT_NE(Data(last), nullptr);
  EXPECT_EQ(Data(last)->Point.Lon(), "3");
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
  ASSERT_EQ(ReadKmlDocument(Kml(body), tree), TKmlReadResult::Ok);
  const TKmlNode* multi = tree.TopLevel(0)->RealChild(0);
  ASSERT_EQ(multi->Data()->DataSet->size(), count);
  EXPECT_EQ(multi->Data()->DataSet->back()->Description, "all parts");
}

// Seconds since start.
double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// libxml2 compares each attribute of a start tag with all earlier ones:
// 40,000 attributes on one element took 5.5 s, growing with the square, and
// 200,000 take minutes. The tag is refused as soon as it is scanned.
TEST(KmlReaderSizes, OneElementOfVeryManyAttributesIsRefusedAtOnce) {
  for (const char* name : {" a", " xmlns:p"}) {
    std::string body = "<Folder";
    for (size_t i = 0; i < 200000; ++i) body += name + std::to_string(i) + "=\"1\"";
    const std::string text = Kml(body + "><name>F</name></Folder>");
    const auto start = std::chrono::steady_clock::now();
    TKmlTree tree;
    EXPECT_EQ(ReadKmlDocument(text, tree), TKmlReadResult::NotReadable) << name;
    EXPECT_LT(Since(start), 2.0) << name;
  }
}

// "--" inside a comment is not well-formed; libxml2 reports each one with a
// pass over what it has read: a comment of 640 KB of hyphens took minutes.
// The comment is refused as soon as it is scanned; "--" ending a comment is
// no fault.
TEST(KmlReaderSizes, ACommentOfManyHyphensIsRefusedAtOnce) {
  const std::string placemark =
      "<Placemark><name>P</name><Point><coordinates>1,2</coordinates></Point></Placemark>";
  const struct {
    std::string Comment;
    TKmlReadResult Result;
  } cases[] = {
      {"<!--" + std::string(640000, '-') + "-->", TKmlReadResult::NotReadable},
      {"<!-- a -- b -->", TKmlReadResult::NotReadable},
      {"<!-- a --->", TKmlReadResult::NotReadable},
      {"<!-- a - b - -->", TKmlReadResult::Ok},
      {"<!---->", TKmlReadResult::Ok},
  };
  for (const auto& c : cases) {
    const auto start = std::chrono::steady_clock::now();
    TKmlTree tree;
    EXPECT_EQ(ReadKmlDocument(Kml(c.Comment + placemark), tree), c.Result)
        << c.Comment.substr(0, 20);
    EXPECT_LT(Since(start), 2.0);
  }
}

// The namespace of every element is searched among the declarations in
// scope from the innermost out: 20,000 declarations on 1,000 nested folders
// above 500,000 elements are ten billion steps (seconds); refused at the
// first name that lies that far from its declaration.
TEST(KmlReaderSizes, DeclarationsFarAboveManyElementsAreRefusedAtOnce) {
  std::string body;
  for (size_t depth = 0; depth < 1000; ++depth) {
    body += "<Folder";
    for (size_t i = 0; i < 20; ++i)
      body += " xmlns:p" + std::to_string(depth) + "_" + std::to_string(i) + "=\"u\"";
    body += ">";
  }
  for (size_t i = 0; i < 500000; ++i) body += "<x/>";
  for (size_t depth = 0; depth < 1000; ++depth) body += "</Folder>";
  const auto start = std::chrono::steady_clock::now();
  TKmlTree tree;
  EXPECT_EQ(ReadKmlDocument(Kml(body), tree), TKmlReadResult::NotReadable);
  EXPECT_LT(Since(start), 2.0);
}

// Every geometry of a placemark carries the placemark's name and description:
// each used to hold its own copies, so a 1 MB description on 1,000 points
// asked for a gigabyte. They share one text now.
TEST(KmlReaderSizes, GeometriesShareTheirOwnersNameAndDescription) {
  const std::string name(1u << 18, 'N');
  std::string description;
  while (description.size() < (1u << 20)) description += "Words &amp; more words, ";
  std::string points;
  for (size_t i = 0; i < 1000; ++i) points += "<Point><coordinates>1,2</coordinates></Point>";
  for (const bool multi : {false, true}) {
    const std::string owned = "<description>" + description + "</description>" + points;
    const std::string text =
        Kml("<Placemark><name>" + name + "</name>" +
            (multi ? "<MultiGeometry>" + owned + "</MultiGeometry>" : owned) + "</Placemark>");
    TKmlTree tree;
    const size_t before = gAllocatedBytes.load();
    ASSERT_EQ(ReadKmlDocument(text, tree), TKmlReadResult::Ok);
    EXPECT_LT(gAllocatedBytes.load() - before, 20 * text.size()) << multi;
    const TKmlNode* parent = multi ? tree.TopLevel(0)->RealChild(0) : tree.TopLevel(0);
    ASSERT_EQ(parent->RealChildCount(), 1000u) << multi;
    const std::string& first = parent->RealChild(0)->Data()->Description;
    EXPECT_EQ(first.substr(0, 16), "Words & more wor") << multi;
    EXPECT_GT(first.size(), 800000u) << multi;
    EXPECT_EQ(parent->RealChild(999)->Data()->Description, first) << multi;
  }
}

}  // namespace
}  // namespace marovel
