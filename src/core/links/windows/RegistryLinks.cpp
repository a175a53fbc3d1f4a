/*
 * Answers the link commands from registry associations and hands the starts to the shell. A
 * TRegisteredProgram carries just the raw template here, so ExecutableOf and OpenWith each parse
 * it when called, the latter with the address filled in.
 */
#include "links/windows/RegistryLinks.h"

#include "links/LinkCommands.h"

namespace marovel {

namespace {

// The shell's result codes up to 32 are errors.
constexpr int kShellErrorLimit = 32;

}  // namespace

TRegisteredProgram TRegistryLinks::ProgramForExtension(const std::string& extension) {
  const TExtensionInfo info = Lookup_.GetExtensionInfo(extension);
  TRegisteredProgram program;
  program.Found = info.Found;
  program.Command = info.Command;
  return program;
}

TRegisteredProgram TRegistryLinks::ProgramForAddress(const std::string& /*address*/) {
  // Going by the extension means the address's scheme has no influence on which program is chosen.
  return ProgramForExtension(WebPageExtension);
}

std::string TRegistryLinks::ExecutableOf(const TRegisteredProgram& program) {
  return Lookup_.CommandToExePath(program.Command);
}

bool TRegistryLinks::StartProgram(const TRegisteredProgram& /*program*/,
                                  const std::string& executable) {
  // A result of 32 still counts as failure, 33 as success.
  return Shell_.ShellOpen(executable, "", true) > kShellErrorLimit;
}

bool TRegistryLinks::OpenWith(const TRegisteredProgram& program, const std::string& address) {
  const TLaunchCommand launch = Lookup_.BuildLaunchCommand(program.Command, address);
  return Shell_.ShellOpen(launch.Executable, launch.Parameters, false) > kShellErrorLimit;
}

bool TRegistryLinks::GoogleEarthDataFolder(std::string& folder) {
  folder.clear();
  if (!Registry_.KeyExists(TRegRoot::CurrentUser, GeSettingsKey)) return false;
  TRegKey key = 0;
  // A key that exists but cannot be opened still answers true, with the folder left empty;
  // FindMyPlaces then shows its not-found message.
  if (Registry_.OpenKey(TRegRoot::CurrentUser, GeSettingsKey, key)) {
    folder = Registry_.ReadString(key, GeFolderValue);
    Registry_.CloseKey(key);
  }
  return true;
}

}  // namespace marovel
