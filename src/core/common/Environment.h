// Values the programs take from the system once at start.
#pragma once

#include <string>

namespace marovel {

// The system temporary folder with a trailing '/' ($TMPDIR, else /tmp).
std::string SystemTempFolder();

}  // namespace marovel
