// Saving a file safely: the new content is written into a new file beside
// the target, flushed to the disk, then renamed over the target, so that an
// existing file is replaced only by a complete one. The system's calls of a
// save are in the platform's TSafeSaveFile.
#pragma once

#include <functional>
#include <string>

#include "gpx/ByteSink.h"

namespace marovel {

// Writes the file fileName through write, which gets a sink into the new
// file and answers whether all went well. On Linux the new file has no name
// until it is complete (O_TMPFILE), so that a save killed half-way leaves
// nothing behind; where the file system refuses that, and on Windows, it is a
// hidden file named after fileName. Answers false when write or any step failed; the new file
// is then removed and an existing fileName is left as it was. A new file gets
// the mode 0666 less the umask; a replaced one keeps its permission bits, and
// a link to a file keeps leading to it. May throw what write throws, and
// std::bad_alloc or what std::random_device throws. When error is given, a
// failure leaves there the system's error number of the step that failed
// (platform/SystemError.h), 0 when the system gave none.
bool SaveFileSafely(const std::string& fileName, const std::function<bool(IByteSink&)>& write,
                    int* error = nullptr);

// Whether SaveFileSafely may write into an unnamed file first; true at start.
// Tests turn it off to take the road of file systems that refuse such files.
void AllowUnnamedSaveFiles(bool allowed);

}  // namespace marovel
