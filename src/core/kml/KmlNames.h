// The names the reader knows: the namespaces of KML and of Google's
// extensions, and the elements the walk dispatches on.
#pragma once

#include <string_view>

namespace marovel {

// The namespaces of KML (its versions) and of Google's extensions to it.
bool IsKmlNamespace(std::string_view uri);
bool IsGoogleExtensionNamespace(std::string_view uri);

// Whether the walk reads the whole content of an element of that local name
// as its text (elements within it included): name, description, Snippet,
// open, visibility, styleUrl, when, begin, end, coordinates, altitudeMode,
// coord. Blanks between nodes are part of such a text; elsewhere text of
// blanks alone is passed over.
bool IsTextElementName(std::string_view local);

// The names the walk dispatches on, compared with the lower-cased qualified
// name: a prefixed element never matches, with one exception: recorded
// tracks, which Google Earth writes as gx:Track and gx:MultiTrack, are also
// known with a prefix of KML's namespace or of Google's extensions.
enum class TTag {
  Other,          // any other element, or not an element
  Document,       // Document
  Folder,         // Folder
  Placemark,      // Placemark
  GroundOverlay,  // GroundOverlay
  ScreenOverlay,  // ScreenOverlay
  Point,          // Point
  LineString,     // LineString
  Polygon,        // Polygon
  Model,          // Model
  Track,          // Track (gx:Track)
  MultiTrack,     // MultiTrack (gx:MultiTrack)
};

// Track or MultiTrack for those local names (letter case aside), else Other.
TTag TrackTagOf(std::string_view localName);

}  // namespace marovel
