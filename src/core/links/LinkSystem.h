// What the Google Earth and web-link commands ask of the system: which
// program is registered for a kind of document or for an address, starting
// it, Google Earth's per-user data folder, and file tests. Windows answers
// from its registry and shell (RegistryLinks.h); a freedesktop system from
// its MIME-apps associations and desktop entries (desktop/DesktopLinks.h).
// The commands are written once against this interface (LinkCommands.h).
#pragma once

#include <string>

namespace marovel {

// A program as the system's associations name it.
struct TRegisteredProgram {
  // The document kind or address is associated with a program at all, even
  // when that program has no command or is gone.
  bool Found = false;
  // How the system starts it: a command-line template on Windows, the
  // command line of the desktop entry on a freedesktop system. Empty when
  // the association names no command.
  std::string Command;
  // The desktop entry that carries it (freedesktop only).
  std::string DesktopId;
};

class ILinkSystem {
 public:
  virtual ~ILinkSystem() = default;
  // The program registered for documents with this extension (with its dot).
  virtual TRegisteredProgram ProgramForExtension(const std::string& extension) = 0;
  // The program that opens this address: the user's web browser for web
  // addresses.
  virtual TRegisteredProgram ProgramForAddress(const std::string& address) = 0;
  // The executable file that program's command starts; empty when none.
  virtual std::string ExecutableOf(const TRegisteredProgram& program) = 0;
  // Starts the program, whose executable exists, without a document. True
  // when its start was handed to the system.
  virtual bool StartProgram(const TRegisteredProgram& program, const std::string& executable) = 0;
  // Opens the address with the program. True when its start was handed to
  // the system.
  virtual bool OpenWith(const TRegisteredProgram& program, const std::string& address) = 0;
  // Google Earth's per-user settings: false when Google Earth has none for
  // this user; else true, with the data folder they name (empty when they
  // name none).
  virtual bool GoogleEarthDataFolder(std::string& folder) = 0;
  virtual bool FileExists(const std::string& path) = 0;
  virtual bool FolderExists(const std::string& path) = 0;
  virtual char PathDelimiter() const = 0;
};

}  // namespace marovel
