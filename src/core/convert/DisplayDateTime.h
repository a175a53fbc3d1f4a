// Time stamps shown and typed in the user's regional date and time formats.
#pragma once

#include <string>

#include "convert/Iso8601.h"

namespace marovel {

// The user's regional date and time conventions. The patterns use the letters
// of Qt's date-time formats: d dd M MM yy yyyy for the date; H HH (24-hour),
// h hh (12-hour when the pattern holds AP, else 24-hour), m mm, s ss, and
// AP / ap (the designator, upper or lower case) for the time. Text in single
// quotes ('' for a quote itself) and every other character stand for
// themselves. The window fills this from the system locale; tests fix it.
struct TRegionalFormats {
  std::string ShortDateFormat = "yyyy-MM-dd";
  std::string ShortTimeFormat = "HH:mm";
  std::string AmDesignator = "AM";
  std::string PmDesignator = "PM";
};

// The formats with every pattern that the display form cannot write and read
// back (names of months or days, zone names, a date without day, month or
// year, a time without hour or minute) replaced by the numeric default.
TRegionalFormats SupportedRegionalFormats(const TRegionalFormats& formats);

// Date and time in the regional short formats, then the GMT offset, such as
// "28/05/2010 14:02 GMT+2"; empty when the value does not exist.
std::string FormatDisplayDateTime(const TDateTimeZ& value, const TRegionalFormats& formats);

// Reads a display text back. A text without "GMT" is taken as UTC. Accepts
// everything FormatDisplayDateTime writes, a time with seconds also where the
// format has none and without them where it has them, and a date alone
// (00:00). Never throws: an unreadable text gives Exists false.
TDateTimeZ ParseDisplayDateTime(const std::string& text, const TRegionalFormats& formats,
                                const TTimeContext& context);
TDateTimeZ ParseDisplayDateTime(const std::string& text, const TRegionalFormats& formats);

// A time as a user types it: the display form (ParseDisplayDateTime: with or
// without its seconds and its "GMT" offset) or, failing that, ISO 8601 as a
// GPX file writes it (ParseIso8601). Never throws: an unreadable text gives
// Exists false.
TDateTimeZ ParseTypedDateTime(const std::string& text, const TRegionalFormats& formats,
                              const TTimeContext& context);

}  // namespace marovel
