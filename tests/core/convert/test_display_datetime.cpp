/*
 * Checks how date-times are written in regional forms with a GMT offset and how such texts are
 * read back. FormatDisplayDateTime turns a value into text, and ParseDisplayDateTime takes text,
 * forms and a time context and gives a value whose Exists flag tells whether reading worked.
 * ParseTypedDateTime takes the display form or ISO 8601, and SupportedRegionalFormats replaces
 * patterns that the other functions are not meant to get. The tests run tables of rows over the
 * shared constants below, and a round trip over forms, times and offsets ties writing to reading.
 */
#include <gtest/gtest.h>

#include <string>

#include "convert/DisplayDateTime.h"
#include "convert/Iso8601.h"

namespace marovel {
namespace {

// Parts left out are zero, so At(2010, 5, 28) is midnight at the start of that day.
double At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  return EncodeDateTime({y, mo, d, h, mi, s, ms});
}

// The offset of 60 minutes differs from zero on purpose: it shows which readers fall back to the
// context's zone and which to GMT.
const TTimeContext kContext{At(2016, 7, 15, 10, 20, 30), 60};

// A day-month-year 24-hour setting and a month-day-year 12-hour one.
const TRegionalFormats kDayMonth{"dd/MM/yyyy", "HH:mm", "AM", "PM"};
// AP in a time pattern marks where the designator goes and makes h a 12-hour hour.
const TRegionalFormats kMonthDay{"M/d/yyyy", "h:mm AP", "AM", "PM"};
// Forms that show seconds (the C locale's time, after its date was replaced).
const TRegionalFormats kSeconds{"yyyy-MM-dd", "HH:mm:ss", "AM", "PM"};
const TRegionalFormats kMonthDaySeconds{"M/d/yyyy", "h:mm:ss AP", "AM", "PM"};

TEST(FormatDisplayDateTime, UsesRegionalFormsAndGmtOffset) {
  struct Row {
    const TRegionalFormats& formats;
    double dateTime;
    int timeZone;
    const char* text;
  };
  const TRegionalFormats german{"dd.MM.yy", "HH:mm:ss", "", ""};
  // Text in single quotes is copied as it is, so the quoted h is a letter and the one before it is
  // the hour: 21:02 becomes "9h02".
  const TRegionalFormats quoted{"yyyy'年'M'月'd'日'", "ap h'h'mm", "am", "pm"};
  // Offsets are in minutes: -210 is written as GMT-3:30, and 0 as GMT alone. In the 12-hour form
  // both 00:05 and 12:00 show the hour 12. For -1.25 the whole part counts one day back from 30
  // December 1899 and the fraction .25 counts forward from midnight, which gives 29 December at
  // 6:00.
  const Row rows[] = {
      {kDayMonth, At(2010, 5, 28, 14, 2, 9, 600), 120, "28/05/2010 14:02 GMT+2"},
      {kDayMonth, At(2010, 5, 28, 0, 5), -210, "28/05/2010 00:05 GMT-3:30"},
      {kMonthDay, At(2010, 5, 28, 14, 2, 9), 0, "5/28/2010 2:02 PM GMT"},
      {kMonthDay, At(2010, 5, 28, 0, 5), -45, "5/28/2010 12:05 AM GMT-0:45"},
      {kMonthDay, At(2010, 5, 28, 12, 0), 330, "5/28/2010 12:00 PM GMT+5:30"},
      {kMonthDay, -1.25, 0, "12/29/1899 6:00 AM GMT"},
      {german, At(2010, 5, 8, 9, 2, 9), 60, "08.05.10 09:02:09 GMT+1"},
      {quoted, At(2010, 5, 8, 21, 2), 540, "2010年5月8日 pm 9h02 GMT+9"},
  };
  for (const Row& r : rows)
    EXPECT_EQ(
        FormatDisplayDateTime({r.dateTime, static_cast<int16_t>(r.timeZone), true}, r.formats),
        r.text);
  // Without Exists the result is empty, even though the date itself is valid.
  EXPECT_EQ(FormatDisplayDateTime({At(2010, 5, 28), 0, false}, kDayMonth), "");
}

TEST(ParseDisplayDateTime, ReadsTexts) {
  struct Row {
    const TRegionalFormats& formats;
    const char* text;
    double dateTime;
    int timeZone;
  };
  // Reading is looser than writing. Seconds are taken although the form shows none, the time may
  // be missing and then means midnight, and a 24-hour time without a designator is read under a
  // 12-hour form. A text without an offset gets 0, not the 60 of the context. The year 10 becomes
  // 2010 and 66 becomes 1966.
  const Row rows[] = {
      {kDayMonth, "28/05/2010 14:02 GMT+2", At(2010, 5, 28, 14, 2), 120},
      {kDayMonth, "28/05/2010 14:02:09 GMT-3:30", At(2010, 5, 28, 14, 2, 9), -210},
      {kDayMonth, "28/05/2010 14:02", At(2010, 5, 28, 14, 2), 0},
      {kDayMonth, "  28/05/2010   14:02   GMT-0:45 ", At(2010, 5, 28, 14, 2), -45},
      {kDayMonth, "28/5/2010 GMT+1", At(2010, 5, 28), 60},
      {kDayMonth, "28/05/10 8:00", At(2010, 5, 28, 8), 0},
      {kDayMonth, "28/05/66 8:00", At(1966, 5, 28, 8), 0},
      {kDayMonth, "29/12/1899 06:00", -1.25, 0},
      {kDayMonth, "28/05/2010 14:02GMT", At(2010, 5, 28, 14, 2), 0},
      {kMonthDay, "5/28/2010 2:02 PM GMT+2", At(2010, 5, 28, 14, 2), 120},
      {kMonthDay, "5/28/2010 12:05 AM GMT-0:45", At(2010, 5, 28, 0, 5), -45},
      {kMonthDay, "5/28/2010 12:00 pm", At(2010, 5, 28, 12), 0},
      {kMonthDay, "5/28/2010 2:02:09 PM GMT+5:30", At(2010, 5, 28, 14, 2, 9), 330},
      {kMonthDay, "05/28/2010 14:02", At(2010, 5, 28, 14, 2), 0},
      {kMonthDay, "5/28/2010", At(2010, 5, 28), 0},
      // Seconds the format shows may be left out.
      {kSeconds, "2016-05-28 10:00:09 GMT+2", At(2016, 5, 28, 10, 0, 9), 120},
      {kSeconds, "2016-05-28 10:00 GMT+2", At(2016, 5, 28, 10), 120},
      {kSeconds, "2016-05-28 10:00", At(2016, 5, 28, 10), 0},
      {kSeconds, "2016-05-28", At(2016, 5, 28), 0},
      {kMonthDaySeconds, "5/28/2010 2:02 PM", At(2010, 5, 28, 14, 2), 0},
      {kMonthDaySeconds, "5/28/2010 2:02:09 PM GMT-3:30", At(2010, 5, 28, 14, 2, 9), -210},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    const TDateTimeZ v = ParseDisplayDateTime(r.text, r.formats, kContext);
    EXPECT_TRUE(v.Exists);
    // The tolerance is in days: 1e-9 of a day is about 0.09 milliseconds.
    EXPECT_NEAR(v.DateTime, r.dateTime, 1e-9);
    EXPECT_EQ(v.TimeZone, r.timeZone);
  }
}

TEST(ParseDisplayDateTime, UnreadableTextsGiveNoValue) {
  // Some of these have the right shape but values out of range, such as 30 February, hour 24 or
  // minute 60. GMT+600 would be 36000 minutes, more than a 16-bit offset holds. A time without a
  // date, as in "13:00", does not count as a value either.
  const char* texts[] = {"",
                         "GMT+2",
                         "28/05/2010 14:02 GMT+x",
                         "28/05/2010 14:02 GMT+2:xx",
                         "30/02/2010 14:02",
                         "28/13/2010",
                         "28/05/2010 24:00",
                         "28/05/2010 14:60",
                         "28/05/2010 14:02 tomorrow",
                         "2010-05-28T14:02:09Z",
                         "28/05/2010 14:02 GMT+600",
                         "13:00"};
  for (const char* text : texts)
    EXPECT_FALSE(ParseDisplayDateTime(text, kDayMonth, kContext).Exists) << text;
  // An hour of 13 is refused together with a designator, although "14:02" without one is read
  // under the same forms.
  EXPECT_FALSE(ParseDisplayDateTime("5/28/2010 13:00 PM", kMonthDay, kContext).Exists);
  // Seconds may be left out only together with their separator: a trailing colon, or a blank in
  // its place, makes the whole text unreadable.
  for (const char* text : {"2016-05-28 10:", "2016-05-28 10:00:", "2016-05-28 10:00 09"})
    EXPECT_FALSE(ParseDisplayDateTime(text, kSeconds, kContext).Exists) << text;
}

// What is typed into the editor's date/time field: the display form, or ISO
// 8601 as a GPX file writes it.
TEST(ParseTypedDateTime, ReadsTheDisplayFormOrIso8601) {
  struct Row {
    const char* text;
    bool exists;
    double dateTime;
    int timeZone;
  };
  // The two forms treat a missing offset differently: "2016-05-28 10:00" gets 0, while
  // "2016-05-28T10:00:00" gets the 60 of the context. A date alone counts as a value here, though
  // ParseIso8601 reports none for it. The zone "+ab:cd", for which ParseIso8601 throws, ends here
  // as no value, without an exception.
  const Row rows[] = {
      {"2016-05-28 10:00:09 GMT+2", true, At(2016, 5, 28, 10, 0, 9), 120},
      {"2016-05-28 10:00", true, At(2016, 5, 28, 10), 0},
      {"2016-05-28", true, At(2016, 5, 28), 0},
      {"2016-05-28T10:00:00Z", true, At(2016, 5, 28, 10), 0},
      {" 2016-05-28T10:00:00-03:30 ", true, At(2016, 5, 28, 10), -210},
      {"2016-05-28T10:00:00", true, At(2016, 5, 28, 10), 60},
      {"2016-05-28 1000", false, 0, 0},
      {"2016-05-28T10:00:00+ab:cd", false, 0, 0},
      {"tomorrow", false, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    const TDateTimeZ v = ParseTypedDateTime(r.text, kSeconds, kContext);
    EXPECT_EQ(v.Exists, r.exists);
    // An unread row has no meaningful date or offset, so only its Exists flag is compared.
    if (!r.exists) continue;
    EXPECT_NEAR(v.DateTime, r.dateTime, 1e-9);
    EXPECT_EQ(v.TimeZone, r.timeZone);
  }
}

// Whatever the display form writes reads back to the same minute and offset.
TEST(DisplayDateTime, RoundTrips) {
  // The forms cover cases where reading could go astray: a narrow no-break space before the
  // designator, two designators that share their first character, and a designator that stands
  // before the hour.
  const TRegionalFormats forms[] = {kDayMonth,
                                    kMonthDay,
                                    kSeconds,
                                    kMonthDaySeconds,
                                    {"d.M.yy", "H.mm", "", ""},
                                    {"yyyy-MM-dd", "hh:mm ap", "a.m.", "p.m."},
                                    {"M/d/yy", "h:mm\u202fAP", "AM", "PM"},
                                    {"yyyy/MM/dd", "AP h:mm", "\uc624\uc804", "\uc624\ud6c4"},
                                    // a 24-hour hour beside a designator
                                    {"yyyy-MM-dd", "H:mm ap", "a", "p"},
                                    // numbers without separators
                                    {"yyMMdd", "HHmm", "", ""},
                                    // the minute before the hour
                                    {"dd.MM.yyyy", "m:H", "", ""}};
  // The times have no seconds because several forms drop them. Midnight and 12:59 test the hour 12
  // of 12-hour forms, and the years 1999 and 2059 must survive forms that write only two digits.
  const double times[] = {At(2010, 5, 28, 14, 2), At(2010, 5, 28, 0, 0), At(2010, 5, 28, 12, 59),
                          At(1999, 12, 31, 23, 59), At(2059, 1, 1, 11, 1)};
  const int zones[] = {0, 120, -210, -45};
  for (const TRegionalFormats& f : forms)
    for (const double t : times)
      for (const int z : zones) {
        const TDateTimeZ value{t, static_cast<int16_t>(z), true};
        const std::string text = FormatDisplayDateTime(value, f);
        const TDateTimeZ back = ParseDisplayDateTime(text, f, kContext);
        EXPECT_TRUE(back.Exists) << text;
        EXPECT_NEAR(back.DateTime, t, 1e-9) << text;
        EXPECT_EQ(back.TimeZone, z) << text;
      }
}

TEST(SupportedRegionalFormats, KeepsNumericPatternsOnly) {
  struct Row {
    TRegionalFormats given;
    TRegionalFormats used;
  };
  // Date and time patterns are replaced separately: "H:m'00'" loses its place to HH:mm while its
  // date pattern stays. "d.M." lacks a year and "HH" the minutes. Fields without a separator are
  // kept only at fixed width, so "yyMMdd" stays but "d.Myy" and "Hmm" do not. Designators are
  // replaced as a pair: "1a" also costs "p" its place, and so does a pair in which one begins with
  // the other, such as "pm." and "pm".
  const Row rows[] = {
      {{"dd/MM/yyyy", "HH:mm", "AM", "PM"}, {"dd/MM/yyyy", "HH:mm", "AM", "PM"}},
      {{"M/d/yy", "h:mm\u202fAP", "AM", "PM"}, {"M/d/yy", "h:mm\u202fAP", "AM", "PM"}},
      {{"yyyy'年'M'月'd'日'", "H'h'mm", "", ""}, {"yyyy'年'M'月'd'日'", "H'h'mm", "AM", "PM"}},
      {{"d MMM yyyy", "HH:mm t", "am", "pm"}, {"yyyy-MM-dd", "HH:mm", "am", "pm"}},
      {{"dddd, d.M.yyyy", "mm:ss", "", ""}, {"yyyy-MM-dd", "HH:mm", "AM", "PM"}},
      {{"d.M.", "HH", "", ""}, {"yyyy-MM-dd", "HH:mm", "AM", "PM"}},
      {{"d.Myy", "Hmm", "", ""}, {"yyyy-MM-dd", "HH:mm", "AM", "PM"}},
      {{"yyMMdd", "HHmm", "", ""}, {"yyMMdd", "HHmm", "AM", "PM"}},
      {{"dd/MM/yyyy (dd)", "h:mPm", "", ""}, {"yyyy-MM-dd", "HH:mm", "AM", "PM"}},
      {{"dd/MM/yyyy", "H:m'00'", "", ""}, {"dd/MM/yyyy", "HH:mm", "AM", "PM"}},
      {{"dd/MM/yyyy 'GMT'", "HH:mm\x1c", "", ""}, {"yyyy-MM-dd", "HH:mm", "AM", "PM"}},
      {{"dd/MM/yyyy", "h:mm ap", "1a", "p"}, {"dd/MM/yyyy", "h:mm ap", "AM", "PM"}},
      {{"dd/MM/yyyy", "h:mm ap", "pm.", "pm"}, {"dd/MM/yyyy", "h:mm ap", "AM", "PM"}},
      {{"dd/MM/yyyy", "h:mm ap", "PM", "PE"}, {"dd/MM/yyyy", "h:mm ap", "AM", "PM"}},
      {{"dd/MM/yyyy", "h:mm ap", "p", "p."}, {"dd/MM/yyyy", "h:mm ap", "AM", "PM"}},
      {{"dd/MM/yyyy", "h:mm AP", "zGMtA", "p"}, {"dd/MM/yyyy", "h:mm AP", "AM", "PM"}},
      {{"d/M/y", "HH:mm:ss.zzz", "", ""}, {"yyyy-MM-dd", "HH:mm", "AM", "PM"}},
  };
  for (const Row& r : rows) {
    const TRegionalFormats used = SupportedRegionalFormats(r.given);
    // The message shows the given pattern, because many rows share the same replacement and it
    // would not tell which row failed.
    EXPECT_EQ(used.ShortDateFormat, r.used.ShortDateFormat) << r.given.ShortDateFormat;
    EXPECT_EQ(used.ShortTimeFormat, r.used.ShortTimeFormat) << r.given.ShortTimeFormat;
    EXPECT_EQ(used.AmDesignator, r.used.AmDesignator);
    EXPECT_EQ(used.PmDesignator, r.used.PmDesignator);
  }
}

}  // namespace
}  // namespace marovel
