/*
 * Compares namespace addresses and local element names with fixed spellings, keeping no state, so
 * that each answer depends on its argument alone.
 */
#include "kml/KmlNames.h"

#include "common/AsciiText.h"

namespace marovel {

bool IsKmlNamespace(std::string_view uri) {
  auto startsWith = [uri](std::string_view start) {
    // A uri shorter than start is taken whole by substr, which does not throw at position 0, and
    // so compares unequal.
    return EqualsIgnoringAsciiCase(uri.substr(0, start.size()), start);
  };
  // The closing slash is part of the match: ".../kml/2.2" passes, ".../kml" does not.
  return startsWith("http://www.opengis.net/kml/") || startsWith("http://earth.google.com/kml/");
}
constexpr std::string_view kGoogleExtensionNamespace = "http://www.google.com/kml/ext/2.2";
bool IsGoogleExtensionNamespace(std::string_view uri) {
  return EqualsIgnoringAsciiCase(uri, kGoogleExtensionNamespace);
}

// Track or MultiTrack for those local names (letter case aside), else Other.
TTag TrackTagOf(std::string_view localName) {
  if (EqualsIgnoringAsciiCase(localName, "track")) return TTag::Track;
  if (EqualsIgnoringAsciiCase(localName, "multitrack")) return TTag::MultiTrack;
  return TTag::Other;
}

bool IsTextElementName(std::string_view local) {
  static constexpr std::string_view kNames[] = {
      "name", "description", "Snippet", "open",        "visibility",   "styleUrl",
      "when", "begin",       "end",     "coordinates", "altitudeMode", "coord"};
  // Letter case counts here, unlike in TrackTagOf: "Snippet" matches, "snippet" does not.
  for (std::string_view name : kNames)
    if (local == name) return true;
  return false;
}

}  // namespace marovel
