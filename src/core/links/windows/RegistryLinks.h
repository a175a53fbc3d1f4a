// The Windows side of the link commands: associations from the registry
// (ExtensionInfo.h), programs started by the shell's "open" operation, and
// Google Earth's settings key.
#pragma once

#include <string>

#include "links/LinkSystem.h"
#include "links/windows/ExtensionInfo.h"
#include "links/windows/Registry.h"

namespace marovel {

// Google Earth's per-user settings, below HKEY_CURRENT_USER, and the value
// there that names its per-user data folder.
inline constexpr const char* GeSettingsKey = "Software\\Google\\Google Earth Plus";
inline constexpr const char* GeFolderValue = "KMLPath";

class IWindowsShell {
 public:
  virtual ~IWindowsShell() = default;
  // The shell's "open" of file with a parameter text, no working folder,
  // shown normally; owned by the application's window or by none. Answers
  // the shell's result code (greater than 32 on success).
  virtual int ShellOpen(const std::string& file, const std::string& parameters,
                        bool ownedByApplication) = 0;
};

class TRegistryLinks : public ILinkSystem {
 public:
  TRegistryLinks(IRegistry& registry, IWindowsSystem& system, IWindowsShell& shell)
      : Registry_(registry), System_(system), Shell_(shell), Lookup_(registry, system) {}

  TRegisteredProgram ProgramForExtension(const std::string& extension) override;
  // The program registered for ".htm" files, whatever the address.
  TRegisteredProgram ProgramForAddress(const std::string& address) override;
  std::string ExecutableOf(const TRegisteredProgram& program) override;
  bool StartProgram(const TRegisteredProgram& program, const std::string& executable) override;
  bool OpenWith(const TRegisteredProgram& program, const std::string& address) override;
  bool GoogleEarthDataFolder(std::string& folder) override;
  bool FileExists(const std::string& path) override { return System_.FileExists(path); }
  bool FolderExists(const std::string& path) override { return System_.FolderExists(path); }
  char PathDelimiter() const override { return '\\'; }

 private:
  IRegistry& Registry_;
  IWindowsSystem& System_;
  IWindowsShell& Shell_;
  TExtensionLookup Lookup_;
};

}  // namespace marovel
