// UTF-8, in which the program keeps its texts and file names, and the UTF-16
// of Windows' wide-character calls, converted at the system's boundary.
#pragma once

#include <string>
#include <string_view>

namespace marovel {

// Bytes that are not UTF-8 become U+FFFD.
std::wstring WideFromUtf8(std::string_view utf8);
// Lone surrogates become U+FFFD.
std::string Utf8FromWide(std::wstring_view wide);

}  // namespace marovel
