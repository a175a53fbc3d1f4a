// marovel-cli convert: everything in each input file into GPX, all inputs
// into one file (-o) or each into a file of its own in a folder (-d), the
// latter on several threads.
#pragma once

#include <string>
#include <vector>

namespace marovel {

// Runs "convert" with the arguments after the command's name; answers the
// exit status.
int ConvertCommand(const std::vector<std::string>& args);

}  // namespace marovel
