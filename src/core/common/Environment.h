// Values the programs take from the system once at start.
#pragma once

#include <random>
#include <string>

namespace marovel {

// The system temporary folder with its trailing separator ($TMPDIR, else
// /tmp, on POSIX systems; the user's temporary folder on Windows).
std::string SystemTempFolder();

// A fresh seed for the generator of temporary file names.
std::mt19937::result_type SystemRandomSeed();

}  // namespace marovel
