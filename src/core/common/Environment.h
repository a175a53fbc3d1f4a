// Values the programs take from the system once at start.
#pragma once

#include <random>
#include <string>

namespace marovel {

// The system temporary folder with a trailing '/' ($TMPDIR, else /tmp).
std::string SystemTempFolder();

// A fresh seed for the generator of temporary file names.
std::mt19937::result_type SystemRandomSeed();

}  // namespace marovel
