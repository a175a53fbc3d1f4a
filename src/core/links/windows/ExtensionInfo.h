// Which program Windows starts for files of an extension, and with which
// command line, read from the registry without asking the shell; and how a
// registered command-line template becomes an executable and its parameters
// for one file.
#pragma once

#include <string>

#include "links/windows/Registry.h"

namespace marovel {

// The user's choices for extensions, below HKEY_CURRENT_USER.
inline constexpr const char* kUserFileExtsKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts";

struct TExtensionInfo {
  bool Found = false;   // the extension has a key in either place
  std::string Command;  // command-line template of its program; empty if none
};

struct TUserExtInfo {
  bool Found = false;  // the user's FileExts key of the extension exists
  std::string ProgId;
  std::string ApplicationCommand;  // of the user's chosen application
  std::string ProgIdCommand;       // of the user's ProgID
};

struct TClassesExtInfo {
  bool Found = false;  // the extension's key exists in HKEY_CLASSES_ROOT
  std::string ProgId;
  std::string PerceivedType;
  std::string ProgIdCommand;
  std::string PerceivedTypeCommand;
};

struct TShellCommand {
  bool Found = false;  // the key exists
  std::string Command;
};

struct TLaunchCommand {
  bool Found = false;
  std::string Executable;
  std::string Parameters;
};

// The texts that go in and come out are UTF-8; letter case is folded for
// ASCII letters only. A missing key or value is never an error.
class TExtensionLookup {
 public:
  TExtensionLookup(IRegistry& registry, IWindowsSystem& system)
      : Registry_(registry), System_(system) {}

  // extension with its dot, for example ".htm"
  TExtensionInfo GetExtensionInfo(const std::string& extension);
  TUserExtInfo GetUserExtInfo(const std::string& extension);
  TClassesExtInfo GetClassesExtInfo(const std::string& extension);
  // key: a key below HKEY_CLASSES_ROOT
  TShellCommand GetShellCommand(const std::string& key);
  // The executable a template starts, in lower case; empty when none.
  std::string CommandToExePath(const std::string& command);
  // A bare file name in the system folder, else in the Windows folder;
  // empty when in neither.
  std::string FindInSystemFolders(const std::string& fileName);
  // %NAME% references expanded and the result trimmed; the text unchanged
  // when it cannot be expanded or would grow past kMaxExpandedText.
  std::string ExpandEnvText(const std::string& text);
  // The executable and parameter text that start the template's program on
  // fileName (a file or a web address).
  TLaunchCommand BuildLaunchCommand(const std::string& command, const std::string& fileName);

  static constexpr size_t kMaxExpandedText = 1023;
  // Folder paths the system answers with room for this many characters.
  static constexpr size_t kMaxFolderPath = 260;

 private:
  IRegistry& Registry_;
  IWindowsSystem& System_;
};

}  // namespace marovel
