// marovel-cli: the scriptable front of the same core as the window program.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "common/Environment.h"
#include "common/TaskMessage.h"
#include "kml/KmlReader.h"
#include "kml/KmlTreePrint.h"
#include "kml/LoadKml.h"

namespace marovel {
namespace {

const char* const kUsage =
    "usage: marovel-cli tree [--json] FILE\n"
    "       marovel-cli gpx FILE OUT [ACTION NODE]...\n"
    "       marovel-cli --help | --version\n";

// Exit statuses.
enum : int {
  ExitOk = 0,      // loaded (and written)
  ExitFailed = 1,  // a load or save failed with an error message
  ExitUsage = 2,   // the command line is wrong
};

int UsageError(const std::string& message) {
  std::fprintf(stderr, "marovel-cli: %s\n", message.c_str());
  std::fputs(kUsage, stderr);
  return ExitUsage;
}

// The window's message dialogs, printed: one line on standard error each, the
// instruction, then a blank and the content when there is one.
class TPrintedMessages : public ITaskMessages {
 public:
  int ShowTaskMessage(const std::string& /*caption*/, const std::string& instruction,
                      const std::string& content, int /*icon*/, int buttons) override {
    std::string line = instruction;
    if (!content.empty()) line += (line.empty() ? "" : " ") + content;
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    // Nobody can answer here: the first offered button of Yes, OK, Retry.
    if (buttons & ButtonYes) return ResultYes;
    if (buttons & ButtonOk) return ResultOk;
    if (buttons & ButtonRetry) return ResultRetry;
    return ResultCancel;
  }
};

struct TSession {
  TPrintedMessages Messages;
  std::mt19937 Random{static_cast<std::mt19937::result_type>(
      std::chrono::steady_clock::now().time_since_epoch().count())};
  TKmlTree Tree;

  // Runs the load road on path; prints the message of an unknown extension.
  TLoadOutcome Load(const std::string& path) {
    TLoadEnvironment env;
    env.TempFolder = SystemTempFolder();
    env.Random = &Random;
    env.Time = SystemTimeContext();
    env.Messages = &Messages;
    TLoadOutcome outcome = LoadKmlInto(path, Tree, env);
    if (outcome.Status == TLoadStatus::NotKmlOrKmz) {
      std::fprintf(stderr, "%s: not a KML or KMZ file\n", path.c_str());
    }
    return outcome;
  }
};

int TreeCommand(const std::vector<std::string>& args) {
  bool json = false;
  std::optional<std::string> file;
  for (const std::string& a : args) {
    if (a == "--json" && !json) {
      json = true;
    } else if (!file && (a.empty() || a[0] != '-' || a == "-")) {
      file = a;
    } else {
      return UsageError("tree: unexpected argument: " + a);
    }
  }
  if (!file) return UsageError("tree: no FILE given");

  TSession session;
  const TLoadOutcome outcome = session.Load(*file);
  if (json) {
    PrintKmlTreeJson(session.Tree, outcome.ReadResult, std::cout);
  } else {
    PrintKmlTreeText(session.Tree, std::cout);
  }
  std::cout.flush();
  return (outcome.Failed() || outcome.Status == TLoadStatus::NotKmlOrKmz) ? ExitFailed : ExitOk;
}

}  // namespace
}  // namespace marovel

int main(int argc, char* argv[]) {
  using namespace marovel;
  if (argc < 2) return UsageError("no command given");
  const std::string command = argv[1];
  const std::vector<std::string> args(argv + 2, argv + argc);
  if (command == "--help" || command == "-h") {
    std::fputs(kUsage, stdout);
    return ExitOk;
  }
  if (command == "--version") {
    std::printf("marovel-cli %s\n", MAROVEL_VERSION);
    return ExitOk;
  }
  if (command == "tree") return TreeCommand(args);
  return UsageError("unknown command: " + command);
}
