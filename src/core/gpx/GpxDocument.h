// The GPX 1.1 document of the three lists.
#pragma once

#include "convert/Iso8601.h"
#include "gpx/ByteSink.h"
#include "gpx/GpxItems.h"

namespace marovel {

// Writes the document of the lists into sink: declaration, gpx root,
// metadata (link and the time `now`), waypoints, routes, tracks, indented by
// two blanks per level. Streams as it goes; nothing of the document is held.
// False when the sink failed.
bool WriteGpxDocument(const TGpxLists& lists, const TDateTimeZ& now, IByteSink& sink);

}  // namespace marovel
