// marovel-cli: the scriptable front of the same core as the window program.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "CliCommon.h"
#include "ConvertCommand.h"
#include "PrintedMessages.h"
#include "TerminalProgress.h"
#include "common/TaskMessage.h"
#include "gpx/ConvertCommands.h"
#include "gpx/GpxWriter.h"
#include "gpx/TreeActions.h"
#include "kml/KmlReader.h"
#include "kml/KmlTreePrint.h"
#include "kml/LoadKml.h"
#include "platform/ProgramArguments.h"
#include "workspace/Workspace.h"

namespace marovel {
namespace {

// The workspace of one run: messages printed, the clock as CliTimeContext
// gives it.
struct TSession {
  TPrintedMessages Messages;
  TTerminalProgress Progress;  // a big file's reading, at a terminal
  // Built from Messages and Progress, so it must stay declared after them: members are constructed
  // in order of declaration and destroyed in reverse.
  TWorkspace Workspace{Messages, Progress};
  TTimeContext Time = CliTimeContext();

  // Loading gets the same time context that GpxCommand later uses for the write time.
  TSession() { Workspace.LoadSettings.Time = Time; }

  // Runs the load road on path into the workspace's tree; prints the message
  // of an unknown extension.
  TLoadOutcome Load(const std::string& path) {
    Progress.SetName(path);
    const TLoadOutcome outcome = Workspace.Read(path, Workspace.Tree());
    // Cleared before the message below, which would otherwise continue on the progress line.
    Progress.Clear();
    if (outcome.Status == TLoadStatus::NotKmlOrKmz) {
      std::fprintf(stderr, "%s: not a KML or KMZ file\n", OneLine(path).c_str());
    }
    return outcome;
  }
};

int TreeCommand(const std::vector<std::string>& args) {
  bool json = false;
  std::optional<std::string> file;
  for (const std::string& a : args) {
    // A second --json fails this test and, starting with a dash, the next one too, so it ends as a
    // usage error. A lone "-" or an empty argument counts as the file.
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
  // Printed after a failed load as well, with whatever the tree then holds; the failure shows in
  // the exit status and, for JSON, in the read result handed on.
  if (json) {
    PrintKmlTreeJson(session.Workspace.Tree(), outcome.ReadResult, std::cout);
  } else {
    PrintKmlTreeText(session.Workspace.Tree(), std::cout);
  }
  std::cout.flush();
  return (outcome.Failed() || outcome.Status == TLoadStatus::NotKmlOrKmz) ? ExitFailed : ExitOk;
}

// A NODE path: 1-based positions separated by "/". Null when it names no
// node.
TKmlNodeRef ResolveNode(const TKmlTree& tree, const std::string& path) {
  // Walks down one level for each part: "2/1" takes row 1 of the top level, then row 0 among that
  // node's children.
  TKmlNodeRef ref;
  size_t start = 0;
  bool top = true;
  while (true) {
    const size_t slash = path.find('/', start);
    const std::string part = path.substr(start, slash == std::string::npos ? slash : slash - start);
    // At most 18 digits fit a 64-bit number, so stoull cannot throw. Refusing a leading zero also
    // refuses "0", so taking 1 away cannot wrap round. An empty part covers "", "/1" and "1/".
    if (part.empty() || part.size() > 18 || part[0] == '0' ||
        part.find_first_not_of("0123456789") != std::string::npos)
      return {};
    const size_t row = std::stoull(part) - 1;
    if (top) {
      if (row >= tree.TopLevelCount()) return {};
      ref = tree.TopLevelRef(row);
      top = false;
    } else {
      if (row >= ChildCount(ref)) return {};
      ref = Child(ref, row);
    }
    // No slash after this part means it was the last, and ref is the node asked for.
    if (slash == std::string::npos) return ref;
    start = slash + 1;
  }
}

// One ACTION NODE pair of the command line.
struct TStep {
  std::string Action;
  std::string NodePath;
  const TTreeActionInfo* Info = nullptr;  // null for drop
  TKmlNodeRef Node;
};

// Answers the exit status, so that a caller can report and leave in one statement.
int StepError(const TStep& step, const std::string& why) {
  std::fprintf(stderr, "marovel-cli: gpx: %s %s: %s\n", OneLine(step.Action).c_str(),
               OneLine(step.NodePath).c_str(), why.c_str());
  return ExitUsage;
}

int GpxCommand(const std::vector<std::string>& args) {
  if (args.size() < 2) return UsageError("gpx: FILE and OUT are needed");
  // FILE and OUT are two arguments and each step adds two, so an odd count means the last action
  // lacks its node: "FILE OUT drop" has three.
  if (args.size() % 2 != 0)
    return UsageError("gpx: " + args.back() + ": an ACTION without its NODE");
  const std::string& file = args[0];
  const std::string& out = args[1];
  std::vector<TStep> steps;
  for (size_t i = 2; i < args.size(); i += 2) {
    TStep step;
    step.Action = args[i];
    step.NodePath = args[i + 1];
    if (step.Action != "drop") {
      // Looked up before the file is loaded, so a misspelt action fails without waiting for a big
      // load.
      step.Info = FindCliAction(step.Action);
      if (!step.Info) return StepError(step, "unknown action");
    }
    steps.push_back(step);
  }

  TSession session;
  const TLoadOutcome outcome = session.Load(file);
  if (outcome.Failed() || outcome.Status == TLoadStatus::NotKmlOrKmz) return ExitFailed;

  // Every step is checked before any runs, so a wrong one changes nothing.
  const TKmlTree& tree = session.Workspace.Tree();
  for (TStep& step : steps) {
    // The node is kept in the step, so the path is not resolved again when the steps run.
    step.Node = ResolveNode(tree, step.NodePath);
    if (step.Node.IsNull()) return StepError(step, "no such node");
    // A null Info stands for drop, which has a test of its own; any other action must be visible
    // for the node, as in the menu.
    if (step.Info ? !TreeActionVisible(*step.Info, tree, step.Node) : !DropAccepted(step.Node))
      return StepError(step, step.Info ? "the menu does not offer this action for this node"
                                       : "the lists refuse this node");
  }

  // Counts are the command's output and go to stdout, while the session's messages go to stderr.
  TPrintedMessages toStdout(stdout);
  for (const TStep& step : steps) {
    // Steps run in command-line order on one workspace, whose lists are saved once after the last
    // step.
    const bool done = session.Workspace.Convert([&](TConvertContext& context) {
      if (!step.Info)
        DropKmlNode(context, step.Node);
      else if (step.Info->Action == TTreeAction::Count)
        CountWaypointsCommand(tree, step.Node, toStdout, NoFeedback());
      else
        RunTreeAction(*step.Info, context, step.Node);
    });
    // A failed step ends the command before OUT is written.
    if (!done) return ExitFailed;
  }

  // The KML tree is not needed any more: its memory goes before writing.
  session.Workspace.Tree().Clear();
  // The steps still hold references into the tree just cleared, so none of them may run from here
  // on.
  if (!SaveGpxFile(out, session.Workspace.Lists, GpxWriteTime(session.Time), session.Messages))
    return ExitFailed;
  return ExitOk;
}

}  // namespace
}  // namespace marovel

int main(int argc, char* argv[]) {
  using namespace marovel;
  // Called before anything is read or printed, so that help and usage errors go out in the same
  // mode as a command's output.
  UseBinaryStandardStreams();
  const std::vector<std::string> all = ProgramArguments(argc, argv);
  // The first entry is the program's name, so a command makes at least two. This also keeps
  // begin() + 2 below within the vector.
  if (all.size() < 2) return UsageError("no command given");
  const std::string command = all[1];
  const std::vector<std::string> args(all.begin() + 2, all.end());
  if (command == "--help" || command == "-h") {
    std::fputs(kUsage, stdout);
    return ExitOk;
  }
  if (command == "--version") {
    std::printf("marovel-cli %s\n", MAROVEL_VERSION);
    return ExitOk;
  }
  try {
    if (command == "tree") return TreeCommand(args);
    if (command == "gpx") return GpxCommand(args);
    if (command == "convert") return ConvertCommand(args);
  } catch (const std::bad_alloc&) {
    // Memory ran out outside the commands' own handling (printing, say).
    std::fputs(kNoMemoryForCommand, stderr);
    // Constant texts through fputs need no new string, which could fail again while memory is
    // short.
    std::fputs("\n", stderr);
    return ExitFailed;
  }
  // Reached only when no name above matched, as each branch returns.
  return UsageError("unknown command: " + command);
}
