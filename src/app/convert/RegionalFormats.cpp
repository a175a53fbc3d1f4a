/*
 * Copies a QLocale's short date and time patterns and its AM/PM texts into a TRegionalFormats as
 * UTF-8 strings.
 */
#include "convert/RegionalFormats.h"

namespace marovel {

TRegionalFormats RegionalFormatsOf(const QLocale& locale) {
  TRegionalFormats formats;
  formats.ShortDateFormat = locale.dateFormat(QLocale::ShortFormat).toStdString();
  formats.ShortTimeFormat = locale.timeFormat(QLocale::ShortFormat).toStdString();
  formats.AmDesignator = locale.amText().toStdString();
  formats.PmDesignator = locale.pmText().toStdString();
  // Must come last, once all four fields are filled: callers get its result, not the raw locale
  // patterns.
  return SupportedRegionalFormats(formats);
}

TRegionalFormats SystemRegionalFormats() {
  return RegionalFormatsOf(QLocale::system());
}

}  // namespace marovel
