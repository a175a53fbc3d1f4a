// What the user works on, the same for the window and the command line: the
// KML tree of the opened file, the three GPX lists that a save writes, and
// what a load takes from the system. The fronts show it and the core's
// commands change it; neither front assembles any of it by hand.
#pragma once

#include <functional>
#include <memory>
#include <random>
#include <string>

#include "common/TaskMessage.h"
#include "common/WorkFeedback.h"
#include "gpx/ConvertCommands.h"
#include "gpx/GpxItems.h"
#include "kml/KmlTree.h"
#include "kml/LoadKml.h"

namespace marovel {

class TWorkspace {
 public:
  // Loads show their messages through messages and signal long work through
  // feedback; their temporary folder, clock and generator of temporary names
  // are the system's.
  explicit TWorkspace(ITaskMessages& messages, IWorkFeedback& feedback = NoFeedback());
  TWorkspace(const TWorkspace&) = delete;
  TWorkspace& operator=(const TWorkspace&) = delete;

  // The tree of the opened file; empty at start.
  TKmlTree& Tree() { return *Tree_; }
  const TKmlTree& Tree() const { return *Tree_; }
  // Puts another tree (an empty one for null) in place of the current one and
  // hands that back, for the caller to release once nothing shows it.
  std::unique_ptr<TKmlTree> ReplaceTree(std::unique_ptr<TKmlTree> tree);

  // The waypoints, routes and tracks collected.
  TGpxLists Lists;

  // What a load takes from the system. A front may change a part of it: the
  // command line freezes the clock, the fuzz targets use a scratch folder.
  TLoadEnvironment LoadSettings;

  // Reads the file at path into tree, which the caller has emptied, with
  // LoadSettings. When memory runs out the tree is left empty, the message
  // says so, and the outcome is CannotOpen.
  TLoadOutcome Read(const std::string& path, TKmlTree& tree);

  // Runs a command that fills the lists (the tree's menu, a drop) with the
  // workspace's messages and feedback. A conversion error or running out of
  // memory is said and answers false; what was added before it stays.
  bool Convert(const std::function<void(TConvertContext&)>& command);

  // Where the workspace's commands report.
  ITaskMessages& Messages() { return Messages_; }

 private:
  ITaskMessages& Messages_;
  IWorkFeedback& Feedback_;
  std::mt19937 Random_;
  std::unique_ptr<TKmlTree> Tree_;
};

}  // namespace marovel
