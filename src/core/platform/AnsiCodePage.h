// The system's 8-bit code page, in which texts without a mark of their
// encoding are read when they are not UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace marovel {

// Windows-1252 (Western European Windows), the code page taken where the
// system has none.
inline constexpr unsigned kWindows1252 = 1252;

// Windows' ANSI code page (GetACP); kWindows1252 on other systems.
unsigned SystemAnsiCodePage();

// Decodes bytes of the code page to UTF-8 through the system
// (MultiByteToWideChar on Windows). False when the system cannot, always so
// on other systems.
bool DecodeCodePage(unsigned codePage, std::string_view bytes, std::string& utf8);

// Whether each byte of the code page is a character of its own (no byte
// starts a sequence of several). Always so on other systems, which decode
// no code page but Windows-1252.
bool IsSingleByteCodePage(unsigned codePage);

}  // namespace marovel
