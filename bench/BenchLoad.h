// Loading a file for a benchmark: the load road of the programs, its
// messages on standard error.
#pragma once

#include <cstdio>
#include <random>
#include <string>

#include "common/Environment.h"
#include "common/TaskMessage.h"
#include "kml/LoadKml.h"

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
  std::mt19937 random(1);
  TLoadEnvironment env;
  env.TempFolder = SystemTempFolder();
  env.Random = &random;
  env.Time = SystemTimeContext();
  env.Messages = &messages;
  return LoadKmlInto(path, tree, env);
}

}  // namespace marovel::bench
