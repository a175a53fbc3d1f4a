// Values the programs take from the system once at start.
#pragma once

#include <string>

namespace marovel {

// The system temporary folder with its trailing separator ($TMPDIR, else
// /tmp, on POSIX systems; the user's temporary folder on Windows).
std::string SystemTempFolder();

}  // namespace marovel
