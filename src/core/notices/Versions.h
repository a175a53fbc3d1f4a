// Program versions as the notice file names them: numbers separated by dots
// ("6.4", "6.10", "7.0.1").
#pragma once

#include <string_view>

namespace marovel {

// How one version stands to another.
enum class TVersionOrder {
  Older,    // the first version comes before the second
  Same,     // both name the same version ("6.4" and "6.4.0")
  Newer,    // the first version comes after the second
  Unknown,  // one of them is not a version
};

// True for one or more groups of decimal digits separated by single dots,
// nothing else (no blanks, signs or letters).
bool IsVersion(std::string_view text);

// Compares part by part as whole numbers, of any length: 6.10 is newer than
// 6.9, 6.04 is 6.4, and missing parts count as 0.
TVersionOrder CompareVersions(std::string_view version, std::string_view other);

}  // namespace marovel
