/*
 * Checks reading and writing of ISO 8601 date-times, the GPX variant, GMT offsets and the day
 * numbers beneath them. A date-time is a number of days from 30 December 1899 plus an offset in
 * minutes and an Exists flag; the number holds the local time at that offset, not UTC.
 * ParseIso8601 needs a context with the current time and zone to fill in what a text lacks. The
 * tables compare each result with a value encoded from its parts, and the round trips feed parsed
 * values to the writer.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "convert/Iso8601.h"

namespace marovel {
namespace {

double At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  return EncodeDateTime({y, mo, d, h, mi, s, ms});
}

// Reading happens on 15 July 2016 at 10:20:30.250 in a zone one hour east of UTC.
const TTimeContext kContext{At(2016, 7, 15, 10, 20, 30, 250), 60};
constexpr int kLocal = 60;
// This is what ParseIso8601 gives as the time when it can make out no date at all.
const double kNow = kContext.Now;
const double kToday = At(2016, 7, 15);

// Two date-times are the same when they agree to well under a millisecond.
void ExpectSameTime(double actual, double expected) {
  // The unit is days, so 1e-9 is about 0.09 milliseconds.
  EXPECT_NEAR(actual, expected, 1e-9)
      << FormatIso8601({actual, 0, true}) << " vs " << FormatIso8601({expected, 0, true});
}

TEST(ParseIso8601, ReadsTheTable) {
  struct Row {
    const char* text;
    double dateTime;
    int timeZone;
    bool exists;
  };
  // A failed reading still gives a time, depending on how far it got: the current time if the date
  // is unreadable, midnight of the date if only the time is missing or wrong, both with the local
  // zone. Digits after the seconds are a count of milliseconds, so ".5" is 5 ms and four digits
  // fail. An offset without a colon, such as "+0200", is passed over for the local zone. The year
  // 65 means 2065 and 66 means 1966, but "0016" is the year 16.
  const Row rows[] = {
      {"2010-05-28T14:02:09Z", At(2010, 5, 28, 14, 2, 9), 0, true},
      {"2010-05-28t14:02:09z", At(2010, 5, 28, 14, 2, 9), 0, true},
      {"2010-05-28T14:02:09+02:00", At(2010, 5, 28, 14, 2, 9), 120, true},
      {"2010-05-28T14:02:09-03:30", At(2010, 5, 28, 14, 2, 9), -210, true},
      {"2010-05-28T14:02:09-00:45", At(2010, 5, 28, 14, 2, 9), -45, true},
      {"2010-05-28T14:02:09", At(2010, 5, 28, 14, 2, 9), kLocal, true},
      {"2010-05-28T14:02:09+0200", At(2010, 5, 28, 14, 2, 9), kLocal, true},
      {"2010-05-28T14:02:09+02", At(2010, 5, 28, 14, 2, 9), kLocal, true},
      {"2010-05-28T14:02:09+", At(2010, 5, 28, 14, 2, 9), kLocal, true},
      {"2010-05-28T14:02:09.123Z", At(2010, 5, 28, 14, 2, 9, 123), 0, true},
      {"2010-05-28T14:02:09.5Z", At(2010, 5, 28, 14, 2, 9, 5), 0, true},
      {"2010-05-28T14:02:09.1234Z", At(2010, 5, 28), kLocal, false},
      {"2010-05-28T14:02Z", At(2010, 5, 28, 14, 2), 0, true},
      {"2010-05-28T14Z", At(2010, 5, 28, 14), 0, true},
      {"2010-05-28T14:02:09 Z", At(2010, 5, 28, 14, 2, 9), 0, true},
      {"2010-05-28-T14Z", At(2010, 5, 28, 14), 0, true},
      {"2010-05-28", At(2010, 5, 28), kLocal, false},
      {"2010-05-28T", At(2010, 5, 28), kLocal, false},
      {"2010-05", kNow, kLocal, false},
      {"2010-05-28 14:02:09", kNow, kLocal, false},
      {"20100-05-28T14Z", kNow, kLocal, false},
      {"05-28T14Z", At(2016, 5, 28, 14), 0, true},
      {"T14:02:09Z", kToday + At(1899, 12, 30, 14, 2, 9), 0, true},
      {"2010-05-28T25:00:00Z", At(2010, 5, 28), kLocal, false},
      {"2010-05-28T14:60Z", At(2010, 5, 28), kLocal, false},
      {"2010-05-28TZ", At(2010, 5, 28), kLocal, false},
      {"2010-02-30T10:00:00Z", kNow, kLocal, false},
      {"2012-02-29T10:00:00Z", At(2012, 2, 29, 10), 0, true},
      {"0000-01-01T10:00:00Z", kNow, kLocal, false},
      {"16-01-01T00:00:00Z", At(2016, 1, 1), 0, true},
      {"66-01-01T00:00:00Z", At(1966, 1, 1), 0, true},
      {"65-01-01T00:00:00Z", At(2065, 1, 1), 0, true},
      {"0016-01-01T00:00:00Z", At(16, 1, 1), 0, true},
      {"1899-12-29T06:00:00Z", -1.25, 0, true},
      {"1850-03-01T18:00:00+01:00", At(1850, 3, 1, 18), 60, true},
      {"", kNow, kLocal, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    const TDateTimeZ v = ParseIso8601(r.text, kContext);
    // Time and zone are compared for rows without a value too, because the fallbacks are part of
    // the result.
    ExpectSameTime(v.DateTime, r.dateTime);
    EXPECT_EQ(v.TimeZone, r.timeZone);
    EXPECT_EQ(v.Exists, r.exists);
  }
}

TEST(ParseIso8601, NonNumericZoneIsAConversionError) {
  // A zone with a colon but without proper numbers throws, whereas one without a colon falls back
  // to the local zone.
  for (const char* text : {"2010-05-28T14:02:09+ab:cd", "2010-05-28T14:02:09-02:x0"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(ParseIso8601(text, kContext), EConvertError);
  }
}

TEST(FormatIso8601, WritesTheOwnOffset) {
  struct Row {
    double dateTime;
    int timeZone;
    const char* text;
  };
  // Seconds are cut, not rounded: 9.600 stays 09 and 23:59:59.999 stays in its day. A value 0.4 ms
  // short of second 9 still gives 09, so it is rounded to milliseconds before the cut. Offsets
  // have no upper limit here, and 6000 minutes come out as +100:00.
  const Row rows[] = {
      {At(2010, 5, 28, 14, 2, 9), 120, "2010-05-28T14:02:09+02:00"},
      {At(2010, 5, 28, 14, 2, 9), -210, "2010-05-28T14:02:09-03:30"},
      {At(2010, 5, 28, 14, 2, 9), 0, "2010-05-28T14:02:09Z"},
      {At(2010, 5, 28, 14, 2, 9), -45, "2010-05-28T14:02:09-00:45"},
      {At(2010, 5, 28, 12, 0, 9, 600), 0, "2010-05-28T12:00:09Z"},
      {At(2010, 5, 28, 23, 59, 59, 999), 0, "2010-05-28T23:59:59Z"},
      {At(2010, 5, 28, 12, 0, 9) - 0.4 / 86400000, 0, "2010-05-28T12:00:09Z"},
      {-1.25, 0, "1899-12-29T06:00:00Z"},
      {At(16, 1, 1), 0, "0016-01-01T00:00:00Z"},
      {At(2010, 5, 28), 6000, "2010-05-28T00:00:00+100:00"},
  };
  for (const Row& r : rows)
    EXPECT_EQ(FormatIso8601({r.dateTime, static_cast<int16_t>(r.timeZone), true}), r.text);
  EXPECT_EQ(FormatIso8601({At(2010, 5, 28), 0, false}), "");
}

// What xs:dateTime cannot carry (an offset beyond +-14:00) goes out as the
// same instant at the nearest offset it takes; an instant that no offset
// within +-14:00 can name in the years 1 to 9999 is not written.
TEST(FormatGpxDateTime, NamesTheSameInstantAsAValidDateTime) {
  // Going from +82:00 to +14:00 moves the clock back 68 hours, from 28 May 14:02 to 25 May 18:02.
  // In the last day of 9999, 20:00 at -23:59 would be 05:59 of the next year at -14:00, so nothing
  // is written.
  const struct {
    const char* Read;
    const char* Written;
  } rows[] = {
      {"2010-05-28T14:02:09+14:00", "2010-05-28T14:02:09+14:00"},
      {"2010-05-28T14:02:09-14:00", "2010-05-28T14:02:09-14:00"},
      {"2010-05-28T14:02:09+82:00", "2010-05-25T18:02:09+14:00"},
      {"9999-12-31T08:00:00-15:00", "9999-12-31T09:00:00-14:00"},
      {"9999-12-31T20:00:00-15:00", "9999-12-31T21:00:00-14:00"},
      {"9999-12-31T20:00:00-23:59", ""},
      {"9999-12-31T23:30:00-15:00", ""},
      {"0001-01-01T02:00:00+15:00", "0001-01-01T01:00:00+14:00"},
      {"0001-01-01T00:30:00+99:99", ""},
  };
  for (const auto& r : rows)
    EXPECT_EQ(FormatGpxDateTime(ParseIso8601(r.Read, kContext)), r.Written) << r.Read;
  EXPECT_EQ(FormatGpxDateTime({At(2010, 5, 28), 900, false}), "");
}

TEST(Iso8601, RoundTripKeepsZoneAndMilliseconds) {
  for (const char* text : {"2010-05-28T14:02:09+02:00", "1850-03-01T18:00:00-09:30",
                           "9999-12-31T23:59:59Z", "0001-01-01T00:00:00Z"}) {
    const TDateTimeZ v = ParseIso8601(text, kContext);
    EXPECT_EQ(FormatIso8601(v), text);
  }
  // The milliseconds remain in the value and are lost only in the text.
  const TDateTimeZ ms = ParseIso8601("2010-05-28T14:02:09.999Z", kContext);
  EXPECT_EQ(DecodeDateTime(ms.DateTime).Millisecond, 999);
  EXPECT_EQ(FormatIso8601(ms), "2010-05-28T14:02:09Z");
}

TEST(DateTimeValues, DaysBeforeTheEpochCountBackwards) {
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
  EXPECT_EQ(EncodeDate(2010, 5, 28), 40326);
  EXPECT_EQ(At(1899, 12, 30, 12), 0.5);
  EXPECT_EQ(At(1899, 12, 29, 6), -1.25);
  // Cuts toward zero, so the day of -1.25 is -1, which is 29 December, and not -2.
  EXPECT_EQ(DateOf(-1.25), -1);
  const TDateTimeParts p = DecodeDateTime(-1.25);
  EXPECT_EQ((std::array{p.Year, p.Month, p.Day, p.Hour}), (std::array{1899, 12, 29, 6}));
  // A time of day that rounds up to midnight moves to the next calendar day.
  const TDateTimeParts late = DecodeDateTime(-1.9999999999);
  // The fraction is less than 0.01 ms short of a full day, so it rounds to midnight and 29
  // December becomes 30 December.
  EXPECT_EQ((std::array{late.Year, late.Month, late.Day, late.Hour}),
            (std::array{1899, 12, 30, 0}));
  // Values beyond the calendar are clamped, never undefined.
  EXPECT_EQ(DecodeDateTime(1e300).Year, 9999);
  EXPECT_EQ(DecodeDateTime(-1e300).Year, 1);
  // NaN decodes as a date in the year of day 0.
  EXPECT_EQ(DecodeDateTime(NAN).Year, 1899);
}

TEST(GmtOffset, FormatsAndReadsBack) {
  struct Row {
    int minutes;
    const char* text;
  };
  // The sign covers hours and minutes together, so -45 needs "GMT-0:45" to keep its minus. Full
  // hours are written without minutes.
  const Row rows[] = {{0, "GMT"},        {120, "GMT+2"},     {-300, "GMT-5"},
                      {330, "GMT+5:30"}, {-210, "GMT-3:30"}, {45, "GMT+0:45"},
                      {-45, "GMT-0:45"}, {840, "GMT+14"},    {-720, "GMT-12"}};
  for (const Row& r : rows) {
    EXPECT_EQ(FormatGmtOffset(static_cast<int16_t>(r.minutes)), r.text);
    EXPECT_EQ(ParseGmtOffset(r.text), r.minutes) << r.text;
  }
}

TEST(ParseGmtOffset, ReadsLooseTexts) {
  struct Row {
    const char* text;
    int minutes;
  };
  // A text without "GMT" in capitals gives 0, so "gmt+2" is no offset but no error either. Text in
  // front is skipped, and a missing sign counts as plus: "GMT 3" is 180.
  const Row rows[] = {{"", 0},        {"no offset", 0},       {"GMT", 0},
                      {"gmt+2", 0},   {"  GMT \t", 0},        {"x GMT+2 ", 120},
                      {"GMT 3", 180}, {"GMT-3:30\r\n", -210}, {"GMT+02:05", 125}};
  for (const Row& r : rows) EXPECT_EQ(ParseGmtOffset(r.text), r.minutes) << r.text;
  // Once "GMT" is found, what follows has to be a proper offset: a lone colon, missing hours, a
  // second sign or a number too large for 32 bits throws.
  for (const char* bad : {"GMT+x", "GMT+2:", "GMT:30", "GMT+2:3x", "GMT++2", "GMT+99999999999"})
    EXPECT_THROW(ParseGmtOffset(bad), EConvertError) << bad;
}

}  // namespace
}  // namespace marovel
