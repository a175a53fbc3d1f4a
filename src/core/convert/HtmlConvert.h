// KML descriptions turned into one line of plain text.
#pragma once

#include <string>
#include <string_view>

#include "common/ConvertError.h"

namespace marovel {

// Converts an HTML fragment (UTF-8) to one line of plain text (UTF-8).
// Throws EConvertError on a malformed numeric character reference.
std::string HtmlToText(const std::string& html);
// Whether HtmlToText(html) gives html itself, answered without converting.
bool HtmlToTextKeeps(std::string_view html);

}  // namespace marovel
