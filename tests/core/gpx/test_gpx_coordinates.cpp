/*
 * Table-driven checks of the GPX coordinate text functions. The first table runs each text through
 * the decimal, latitude and longitude checks, and the second runs exponent forms through the
 * conversion to plain decimals. The two meet where a converted text is short enough to be tested
 * as a GPX decimal again.
 */
#include <gtest/gtest.h>

#include <string>

#include "gpx/GpxCoordinates.h"

namespace marovel {
namespace {

TEST(GpxCoordinates, DecimalsLatitudesAndLongitudes) {
  // Text is a std::string because some rows are built at run time to sit on either side of the
  // 24-digit limit.
  struct Case {
    std::string Text;
    // Is180 is set for positive 180 only: "+180.000" sets it, while "-180" is a valid longitude
    // that leaves it false.
    bool Decimal, Latitude, Longitude, Is180;
  };
  // Limits go by value, not spelling: "0090" is still a latitude, "90.0001" is only a longitude,
  // and "180.0000001" is neither.
  const Case cases[] = {
      {"48.8583", true, true, true, false},
      {"-0", true, true, true, false},
      {"+.5", true, true, true, false},
      {"12.", true, true, true, false},
      {" 2.25\t", true, true, true, false},
      {"\n-90\r\n", true, true, true, false},
      {"90.0000", true, true, true, false},
      {"90.0001", true, false, true, false},
      {"-90.5", true, false, true, false},
      {"0090", true, true, true, false},
      {"180", true, false, true, true},
      {"+180.000", true, false, true, true},
      {"-180", true, false, true, false},
      {"180.0000001", true, false, false, false},
      {"-181", true, false, false, false},
      {"1000", true, false, false, false},
      {"1." + std::string(23, '0'), true, true, true, false},
      {"1." + std::string(24, '0'), false, false, false, false},
      {"0.000000000000000000000001", true, true, true, false},
      // libxml2 counts a "." without digits after it as one digit.
      {std::string(23, '1') + ".", true, false, false, false},
      {std::string(24, '1') + ".", false, false, false, false},
      {std::string(24, '1'), true, false, false, false},
      {"", false, false, false, false},
      {".", false, false, false, false},
      {"-", false, false, false, false},
      {"1e5", false, false, false, false},
      {"1.5e-05", false, false, false, false},
      {"1.2.3", false, false, false, false},
      {"12,5", false, false, false, false},
      {"1 2", false, false, false, false},
      {"--1", false, false, false, false},
      {"north", false, false, false, false},
      {"\xD9\xA1", false, false, false, false},  // an Arabic-Indic digit one
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsGpxDecimal(c.Text), c.Decimal) << c.Text;
    EXPECT_EQ(IsGpxLatitude(c.Text), c.Latitude) << c.Text;
    // Starts as true so that an expected false proves the call wrote it, even for rejected texts
    // such as "north".
    bool is180 = true;
    EXPECT_EQ(IsGpxLongitude(c.Text, is180), c.Longitude) << c.Text;
    EXPECT_EQ(is180, c.Is180) << c.Text;
    EXPECT_EQ(IsGpxLongitude(c.Text), c.Longitude) << c.Text;
  }
}

// Exponent forms in plain decimal form: the mantissa's digits moved, rounded
// to 24 digits where longer, none beyond 40 digits.
TEST(GpxCoordinates, PlainDecimalOfExponentForms) {
  // For example, "-1.25e-2" moves the point two places left to "-0.0125", and "0.50e1" keeps its
  // trailing zero as "5.0".
  const struct {
    const char* Text;
    const char* Plain;  // null: no plain form (not an exponent form, or too long)
  } cases[] = {
      {"1.5e2", "150"},
      {"1.5E2", "150"},
      {"12.5e1", "125"},
      {"-1.25e-2", "-0.0125"},
      {"+3e0", "3"},
      {"0.50e1", "5.0"},
      {"007e-1", "0.7"},
      {"1e-3", "0.001"},
      {".5e1", "5"},
      {"5.e1", "50"},
      {" 2e1\n", "20"},  // blanks around it are taken
      {"-8.81745695386e-17", "-0.000000000000000088174570"},
      {"9.99999999999999999999999999e-1", "1.00000000000000000000000"},
      {"1e39", "1000000000000000000000000000000000000000"},
      {"1e40", nullptr},
      {"1e-40", nullptr},
      {"1e99999999999", nullptr},
      {"12.5", nullptr},
      {"e5", nullptr},
      {"1e", nullptr},
      {"1e+", nullptr},
      {"1e5.5", nullptr},
      {"north", nullptr},
  };
  for (const auto& c : cases) {
    // The marker shows that a failed conversion leaves the output string as it was.
    std::string out = "untouched";
    EXPECT_EQ(WritePlainDecimal(c.Text, out), c.Plain != nullptr) << c.Text;
    EXPECT_EQ(out, c.Plain ? c.Plain : "untouched") << c.Text;
    std::string buffer;
    // Unlike WritePlainDecimal, this falls back to the given text when there is no plain form.
    EXPECT_EQ(PlainDecimal(c.Text, buffer), c.Plain ? c.Plain : c.Text) << c.Text;
    // 26 characters hold 24 digits, a sign and a point; the 40 digits from "1e39" are left out.
    if (c.Plain && std::string(c.Plain).size() <= 26) {
      EXPECT_TRUE(IsGpxDecimal(out)) << c.Text;
    }
  }
}

}  // namespace
}  // namespace marovel
