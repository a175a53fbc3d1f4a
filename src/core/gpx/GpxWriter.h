// The GPX 1.1 writer: the three lists as one GPX document, stored safely.
#pragma once

#include <ostream>
#include <string>

#include "common/TaskMessage.h"
#include "common/WorkFeedback.h"
#include "convert/Iso8601.h"
#include "gpx/GpxItems.h"

namespace marovel {

// Writes the document of the lists to out: declaration, gpx root, metadata
// (link and the time `now`), waypoints, routes, tracks, indented by two
// blanks per level. Streams as it goes; nothing of the document is held.
// Characters that XML cannot carry (most control characters, bytes that are
// not UTF-8) are written as U+FFFD. Returns false when out failed.
bool WriteGpxDocument(const TGpxLists& lists, const TDateTimeZ& now, std::ostream& out);

// Writes the document into the file fileName: into a new file beside it,
// flushed to the disk, then renamed over fileName (SaveFileSafely). On Linux
// the new file has no name until it is complete (O_TMPFILE), so that a save
// killed half-way leaves nothing behind; where the file system refuses that,
// and on Windows, it is a hidden file named after fileName. Answers false when any step failed; the
// new file is then removed and an existing fileName is left as it was. A new file gets the mode
// 0666 less the umask; a replaced one keeps its permission bits, and a link to a file keeps leading
// to it. Busy cursor and actions disabled while it runs, the wait panel above 300 nodes. Never
// throws.
bool WriteGpxFile(const std::string& fileName, const TGpxLists& lists, const TDateTimeZ& now,
                  IWorkFeedback& feedback = NoFeedback());

// WriteGpxFile, which on failure shows "Error saving GPX file." (error icon,
// OK) with the system's reason as its content ("No space left on device";
// none when the system gave none, or memory ran out).
bool SaveGpxFile(const std::string& fileName, const TGpxLists& lists, const TDateTimeZ& now,
                 ITaskMessages& messages, IWorkFeedback& feedback = NoFeedback());

// The time of writing: now on this computer, with its current offset.
TDateTimeZ GpxWriteTime(const TTimeContext& context);

}  // namespace marovel
