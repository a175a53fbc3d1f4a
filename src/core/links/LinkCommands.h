// The Google Earth commands and the opening of web addresses: "Open Google
// Earth", the search for Google Earth's My Places file, and OpenUrl; with the
// messages of every failure, on any system behind ILinkSystem.
#pragma once

#include <optional>
#include <string>

#include "common/TaskMessage.h"
#include "links/LinkSystem.h"

namespace marovel {

// The extension of Google Earth's own documents, whose program "Open Google
// Earth" starts.
inline constexpr const char* GeExtension = ".kml";
// The My Places file inside Google Earth's per-user data folder.
inline constexpr const char* MyPlacesFileName = "myplaces.kml";
// The extension whose registered program opens web addresses (the browser).
inline constexpr const char* WebPageExtension = ".htm";

// The maker's web pages.
inline constexpr const char* HomeUrl = "https://www.brelmont.com/marovel/";
inline constexpr const char* Video = "https://www.brelmont.com/marovel/video/";
inline constexpr const char* HomeContact = "https://www.brelmont.com/contact/";
// The product page; the About box shows it without its first seven
// characters, so it starts with "http://".
inline constexpr const char* ProdUrl = "http://www.brelmont.com";

class TLinkCommands {
 public:
  TLinkCommands(ILinkSystem& system, ITaskMessages& messages)
      : System_(system), Messages_(messages) {}

  // Starts the program registered for Google Earth's documents, or shows why
  // not. True when it was started.
  bool OpenGoogleEarth();
  // The path of Google Earth's My Places file, when it exists; otherwise the
  // reason is shown and nothing is answered.
  std::optional<std::string> FindMyPlaces();
  // Opens an address (or a document name) with the user's web browser. True
  // when the browser's start was handed to the system; nothing is shown.
  bool OpenUrl(const std::string& address);

 private:
  ILinkSystem& System_;
  ITaskMessages& Messages_;
};

}  // namespace marovel
