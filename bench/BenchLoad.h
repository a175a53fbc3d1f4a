// Loading a file for a benchmark: the load road of the programs, its
// messages on standard error.
#pragma once

#include <cstdio>
#include <string>

#include "common/TaskMessage.h"
#include "kml/LoadKml.h"
#include "workspace/Workspace.h"

namespace marovel::bench {

class TStderrMessages : public ITaskMessages {
 public:
  int ShowTaskMessage(const std::string&, const std::string& instruction, const std::string&, int,
                      int) override {
    std::fprintf(stderr, "message: %s\n", instruction.c_str());
    return ResultOk;
  }
};

inline TLoadOutcome LoadForBench(const std::string& path, TKmlTree& tree) {
  static TStderrMessages messages;
  static TWorkspace workspace(messages);
  return LoadKmlInto(path, tree, workspace.LoadSettings);
}

}  // namespace marovel::bench
