/*
 * Turns one wildcard argument into sorted paths by matching the names of a single folder;
 * wildcards in the folder part are not expanded.
 */
#include "common/WildcardArguments.h"

#include <algorithm>

#include "common/GlobPattern.h"
#include "platform/Folders.h"

namespace marovel {

std::vector<std::string> ExpandWildcardArgument(const std::string& argument) {
  size_t start = argument.size();
  while (start > 0 && !IsPathSeparator(argument[start - 1])) --start;
  const std::string folder = argument.substr(0, start);
  const std::string pattern = argument.substr(start);
  if (!HasGlobCharacters(pattern)) return {argument};
  std::vector<std::string> matched;
  for (const std::string& name : FolderNames(folder)) {
    if (name[0] == '.' && pattern[0] != '.') continue;
    if (GlobMatch(pattern, name, FileNamesCaseless())) matched.push_back(folder + name);
  }
  if (matched.empty()) return {argument};
  std::sort(matched.begin(), matched.end());
  return matched;
}

}  // namespace marovel
