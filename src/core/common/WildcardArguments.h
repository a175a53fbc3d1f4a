// File arguments with "*", "?" and "[...]" in their last part, expanded as a
// POSIX shell does, for systems whose shell leaves that to the program.
#pragma once

#include <string>
#include <vector>

namespace marovel {

// The names of the argument's folder that its last part matches (GlobMatch,
// without regard to case where file names are so), sorted, each with the
// folder as written before it. A name starting with "." is matched only by
// a part that starts with "." too. The argument itself when it has no such
// characters in its last part or nothing matches.
std::vector<std::string> ExpandWildcardArgument(const std::string& argument);

}  // namespace marovel
