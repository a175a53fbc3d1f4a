// The KML tree as text, in the two forms of `marovel-cli tree`.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "kml/KmlReader.h"
#include "kml/KmlTree.h"

namespace marovel {

// One line per node in tree order, two blanks of indent per level, then
// "[image] caption". Leaf lines included. Control characters of captions are
// escaped (AppendEscapedCaption), so that every node stays one line.
void PrintKmlTreeText(const TKmlTree& tree, std::ostream& out);
std::string KmlTreeText(const TKmlTree& tree);

// One JSON document: {"result": R, "nodes": [...]}, R being the reading's
// result code or null when no reading took place.
void PrintKmlTreeJson(const TKmlTree& tree, std::optional<TKmlReadResult> result,
                      std::ostream& out);
std::string KmlTreeJson(const TKmlTree& tree, std::optional<TKmlReadResult> result);

// Appends the caption with line feed, carriage return and tab as \n, \r, \t
// and every other character below U+0020 and U+007F as \xHH.
void AppendEscapedCaption(std::string& out, std::string_view caption);

// Appends text as a JSON string literal (quotes included). Invalid UTF-8
// bytes become U+FFFD.
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace marovel
