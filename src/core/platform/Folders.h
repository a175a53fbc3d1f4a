// Folders: making one, the names in one, and how file names are spelled.
#pragma once

#include <string>
#include <vector>

namespace marovel {

// Makes the folder (its parent must exist); true when it exists afterwards.
bool CreateFolder(const std::string& path);

// The names in the folder, without "." and "..", in no particular order;
// empty when it cannot be read.
std::vector<std::string> FolderNames(const std::string& folder);

// Whether the character separates the folders of a file name: "/", and on
// Windows "\" too.
bool IsPathSeparator(char c);

// Whether names that differ only in the case of their letters name one file
// (Windows), so that such names are compared without regard to case.
bool FileNamesCaseless();

// Whether the program itself expands "*" and "?" in its file arguments:
// POSIX shells do it before the program starts, Windows leaves it to the
// program.
bool ProgramExpandsWildcards();

}  // namespace marovel
