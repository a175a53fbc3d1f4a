// What a command-line program takes from its start.
#pragma once

#include <string>
#include <vector>

namespace marovel {

// The program's arguments in UTF-8, the program's name first: argv as it is
// on POSIX systems, the wide command line on Windows (argv there is in the
// ANSI code page, which cannot hold every file name).
std::vector<std::string> ProgramArguments(int argc, char* argv[]);

// Standard output and error write their bytes as they are: no line end
// becomes CR LF on Windows, and a Windows console shows UTF-8 as such.
// Standard input is read as it is too (a KMZ comes through it whole).
void UseBinaryStandardStreams();

// Whether standard error goes to a terminal (a console on Windows), where a
// line can be shown and taken back again.
bool StandardErrorIsTerminal();

}  // namespace marovel
