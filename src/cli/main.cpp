// marovel-cli: the scriptable front of the same core as the window program.
#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char* const kUsage =
    "usage: marovel-cli tree [--json] FILE\n"
    "       marovel-cli gpx FILE OUT [ACTION NODE]...\n"
    "       marovel-cli --help | --version\n";

int UsageError(const std::string& message) {
  std::fprintf(stderr, "marovel-cli: %s\n", message.c_str());
  std::fputs(kUsage, stderr);
  return 2;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 2) return UsageError("no command given");
  const std::string command = argv[1];
  if (command == "--help" || command == "-h") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (command == "--version") {
    std::printf("marovel-cli %s\n", MAROVEL_VERSION);
    return 0;
  }
  return UsageError("unknown command: " + command);
}
