// The freedesktop side of the link commands (Linux and other free desktops),
// through GIO: the program the user's desktop associates with a MIME type or
// with an address's scheme (the MIME-apps rules: mimeapps.list, the
// applications' desktop entries and their mimeinfo.cache), started from its
// desktop entry with an argument list, never through a shell, on a thread of
// its own so that a slow start never holds up the caller.
#pragma once

#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "links/LinkSystem.h"
#include "links/SystemLinks.h"

namespace marovel {

// Google Earth Pro keeps its per-user settings in this file below the user's
// configuration folder ($XDG_CONFIG_HOME, ~/.config); it exists once Google
// Earth has run for the user.
inline constexpr const char* GeSettingsFile = "Google/GoogleEarthPro.conf";
// Its per-user data folder, with the My Places file, below the home folder.
inline constexpr const char* GeDataFolder = ".googleearth";

class TDesktopLinks : public ILinkSystem {
 public:
  TDesktopLinks() = default;
  // Waits for the starts still under way.
  ~TDesktopLinks() override;

  // The desktop entry associated with the extension's MIME type itself (not
  // with a type it derives from, such as XML or text): the user's default
  // when it is one of them, else the first that can run. Found also when
  // every associated entry is gone or names a missing program; the command
  // is then that entry's, or empty.
  TRegisteredProgram ProgramForExtension(const std::string& extension) override;
  // The desktop's handler of the address's scheme (the web browser for http
  // and https); for a name without a scheme, the program of ".htm" files.
  TRegisteredProgram ProgramForAddress(const std::string& address) override;
  // The first word of the command, looked up in PATH unless it is a path.
  std::string ExecutableOf(const TRegisteredProgram& program) override;
  bool StartProgram(const TRegisteredProgram& program, const std::string& executable) override;
  // The address goes to the program as one argument (a file name as its
  // file: URI).
  bool OpenWith(const TRegisteredProgram& program, const std::string& address) override;
  // True when Google Earth's settings file exists; the folder is then
  // GeDataFolder in the home folder.
  bool GoogleEarthDataFolder(std::string& folder) override;
  bool FileExists(const std::string& path) override;
  bool FolderExists(const std::string& path) override;
  char PathDelimiter() const override { return '/'; }

  // Waits for the starts handed over so far; true when every one of them
  // started its program.
  bool WaitForStarts();

  // The MIME type of files with the extension, from the shared MIME
  // database; empty when the database does not know it.
  static std::string MimeTypeOfExtension(const std::string& extension);
  // The desktop entries associated with the MIME type itself, most wanted
  // first, those the user removed left out.
  static std::vector<std::string> AssociatedDesktopIds(const std::string& mimeType);

 private:
  TRegisteredProgram ProgramForMimeType(const std::string& mimeType);
  void Start(std::function<bool()> start);

  std::vector<std::future<bool>> Starts_;
};

}  // namespace marovel
