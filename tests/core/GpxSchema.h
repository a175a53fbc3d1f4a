// The check of a written file against the GPX 1.1 schema (tests/data/gpx11.xsd)
// with xmllint, for every test suite that writes GPX.
#pragma once

#include <stdio.h>
#include <sys/wait.h>

#include <string>

namespace marovel::testing {

// True when file is valid GPX 1.1. Otherwise output says what xmllint found,
// or why it did not run.
inline bool GpxSchemaValid(const std::string& file, std::string& output) {
  const std::string command = "xmllint --noout --schema '" + std::string(MAROVEL_TEST_DATA) +
                              "/gpx11.xsd' '" + file + "' 2>&1";
  output.clear();
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    output = "cannot start: " + command;
    return false;
  }
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  const int status = ::pclose(pipe);
  if (status == -1 || !WIFEXITED(status)) {
    output = "xmllint did not finish: " + command;
    return false;
  }
  if (WEXITSTATUS(status) == 127) {
    output = "xmllint not found (package libxml2-utils)";
    return false;
  }
  if (WEXITSTATUS(status) != 0) {
    output = file + " is not valid GPX 1.1:\n" + output;
    return false;
  }
  return true;
}

}  // namespace marovel::testing
