// A system for the window's link commands that starts nothing: it answers
// what a test set up and writes down what it was asked to start.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "links/LinkSystem.h"

namespace marovel::testing {

class TFakeLinks : public ILinkSystem {
 public:
  TRegisteredProgram Earth;    // registered for Google Earth's documents
  TRegisteredProgram Browser;  // opens addresses
  std::string EarthExecutable;
  std::set<std::string> Files, Folders;
  bool EarthSettings = false;
  std::string EarthFolder;
  std::vector<std::string> Started;  // "start EXECUTABLE" or "open ADDRESS"

  TRegisteredProgram ProgramForExtension(const std::string&) override { return Earth; }
  TRegisteredProgram ProgramForAddress(const std::string&) override { return Browser; }
  std::string ExecutableOf(const TRegisteredProgram&) override { return EarthExecutable; }
  bool StartProgram(const TRegisteredProgram&, const std::string& executable) override {
    Started.push_back("start " + executable);
    return true;
  }
  bool OpenWith(const TRegisteredProgram&, const std::string& address) override {
    Started.push_back("open " + address);
    return true;
  }
  bool GoogleEarthDataFolder(std::string& folder) override {
    folder = EarthFolder;
    return EarthSettings;
  }
  bool FileExists(const std::string& path) override { return Files.count(path) > 0; }
  bool FolderExists(const std::string& path) override { return Folders.count(path) > 0; }
  char PathDelimiter() const override { return '/'; }
};

}  // namespace marovel::testing
