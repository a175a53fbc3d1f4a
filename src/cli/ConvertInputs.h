// The inputs of convert: files by name, and standard input ("-"), which is
// read once and loaded through a file of its own in the temporary folder (the
// load road reads regular files only). Its first bytes tell what it is: a ZIP
// archive's header makes it a KMZ, anything else is taken as KML.
#pragma once

#include <string>

#include "PrintedMessages.h"
#include "workspace/Workspace.h"

namespace marovel {

class TConvertInputs {
 public:
  // Reads standard input to its end.
  void ReadStandardInput();

  // Loads input into the workspace's tree (emptied before) and prints the
  // load's messages through messages. True when the file was read (a tree,
  // possibly empty); false when it was refused.
  bool Load(TWorkspace& workspace, const std::string& input, TPrintedMessages& messages) const;

 private:
  bool LoadStandardInput(TWorkspace& workspace, TPrintedMessages& messages) const;

  std::string Stdin_;
  bool StdinRead_ = false;
};

}  // namespace marovel
