/*
 * Each command questions the link system step by step and stops at the first answer that rules the
 * action out. The two Google Earth commands show a message before such an early return, while
 * OpenUrl reports failure by its result alone, as does OpenGoogleEarth when the start itself is
 * refused.
 */
#include "links/LinkCommands.h"

namespace marovel {

bool TLinkCommands::OpenGoogleEarth() {
  const TRegisteredProgram earth = System_.ProgramForExtension(GeExtension);
  if (!earth.Found) {
    ShowMessage(Messages_, kGoogleEarthNotInstalled, IconError);
    return false;
  }
  const std::string executable = System_.ExecutableOf(earth);
  if (executable.empty() || !System_.FileExists(executable)) {
    ShowMessage(Messages_, kGoogleEarthNotFound, IconError);
    return false;
  }
  return System_.StartProgram(earth, executable);
}

std::optional<std::string> TLinkCommands::FindMyPlaces() {
  std::string folder;
  if (!System_.GoogleEarthDataFolder(folder)) {
    ShowMessage(Messages_, kGoogleEarthNotInstalled, IconError);
    return std::nullopt;
  }
  if (folder.empty() || !System_.FolderExists(folder)) {
    ShowMessage(Messages_, kGoogleEarthNotFound, IconError);
    return std::nullopt;
  }
  std::string path = folder;
  // The folder is known to be non-empty here, which back() requires. With '\' as delimiter,
  // "C:\GE" and "C:\GE\" both lead to "C:\GE\myplaces.kml".
  if (path.back() != System_.PathDelimiter()) path += System_.PathDelimiter();
  path += MyPlacesFileName;
  if (!System_.FileExists(path)) {
    ShowMessage(Messages_, kCannotOpenMyPlaces, IconError);
    return std::nullopt;
  }
  return path;
}

bool TLinkCommands::OpenUrl(const std::string& address) {
  const TRegisteredProgram browser = System_.ProgramForAddress(address);
  if (!browser.Found || browser.Command.empty()) return false;
  return System_.OpenWith(browser, address);
}

}  // namespace marovel
