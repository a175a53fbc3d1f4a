// The user's regional date and time formats, taken from the system locale.
#pragma once

#include <QLocale>

#include "convert/DisplayDateTime.h"
#include "convert/Iso8601.h"

namespace marovel {

// The short date and time formats and the AM/PM designators of the locale,
// with patterns the display form cannot handle replaced by numeric ones.
TRegionalFormats RegionalFormatsOf(const QLocale& locale);

// The same for QLocale::system().
TRegionalFormats SystemRegionalFormats();

}  // namespace marovel
