// Shell-style patterns over names: "*" stands for any run of characters, "?"
// for one character (a whole UTF-8 sequence), "[...]" for one of the
// characters listed ("a-z" ranges, "!" or "^" first for none of them). Every
// other character stands for itself. Used to pick nodes by caption or tree
// path, and to expand file arguments where the shell does not.
#pragma once

#include <string_view>

namespace marovel {

// Whether the whole text matches the pattern. With caseless, ASCII letters
// compare without regard to case (file names on Windows).
bool GlobMatch(std::string_view pattern, std::string_view text, bool caseless = false);

// Whether the text holds any of "*", "?" or "[".
bool HasGlobCharacters(std::string_view text);

}  // namespace marovel
