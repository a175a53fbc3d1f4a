#include <gtest/gtest.h>

#include <string>

#include "gpx/GpxCoordinates.h"

namespace marovel {
namespace {

TEST(GpxCoordinates, DecimalsLatitudesAndLongitudes) {
  struct Case {
    std::string Text;
    bool Decimal, Latitude, Longitude, Is180;
  };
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
    bool is180 = true;
    EXPECT_EQ(IsGpxLongitude(c.Text, is180), c.Longitude) << c.Text;
    EXPECT_EQ(is180, c.Is180) << c.Text;
    EXPECT_EQ(IsGpxLongitude(c.Text), c.Longitude) << c.Text;
  }
}

}  // namespace
}  // namespace marovel
