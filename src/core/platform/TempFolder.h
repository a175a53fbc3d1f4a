// The system's folder for temporary files.
#pragma once

#include <string>

namespace marovel {

// The temporary folder with its trailing separator: $TMPDIR (else /tmp) on
// POSIX systems, the user's temporary folder (GetTempPathW) on Windows.
std::string TempFolder();

}  // namespace marovel
