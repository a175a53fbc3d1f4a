// Small text helpers shared by the time conversions.
#pragma once

#include <string_view>

namespace marovel {

// Reads a whole decimal number with an optional sign and nothing else around
// it. False when the text is not such a number or lies outside the int range.
bool ParseWholeNumber(std::string_view text, long long& value);

// The text without leading and trailing blanks and control characters.
std::string_view TrimControl(std::string_view text);

}  // namespace marovel
