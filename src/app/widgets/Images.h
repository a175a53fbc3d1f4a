// The pictures of the window, drawn for this program and kept as SVG resources.
#pragma once

#include <QIcon>
#include <QString>

namespace marovel {

// ItemImages: pictures of the KML tree nodes, the GPX list nodes and the tabs.
//   0 document, 1 folder, 2 point / waypoint, 3 route, 4 multi-geometry / track,
//   5 path point / route or track point, 6 line-string path / track segment,
//   7 unsupported geometry, 8 latitude or longitude line, 9 altitude line,
//   10 polygon ring, 11 overlay, 12 3D model.
constexpr int ItemImageCount = 13;
// PopupImages: pictures of the KML tree menu.
//   0 expand, 1 contract, 2 count, 3 waypoint, 4 route, 5 track.
constexpr int PopupImageCount = 6;

// Under a light palette the pictures are the designed ones. Under a dark
// palette their dark strokes and fills are lightened, in their own hues, to
// a contrast of at least 3:1 against the palette's Base and Window colours
// and the popup menus; asked for again after the palette changed, they follow
// it. An empty icon for an index out of range.
const QIcon& ItemImage(int index);
const QIcon& PopupImage(int index);

// Resource path of one of the other pictures: "help" (32 x 32), "about",
// "options", "timenow", "clear", "googleearth", "myplaces", "menucolumn";
// "marovel", the program's own icon (128 x 128, also installed for the
// desktop and shown in the About box), and the About box's "maker"
// (48 x 30), "home", "video" and "contact".
// NamedImage follows the palette as the pictures above do; ImagePath gives
// the picture as designed (the program's icon, which the desktop draws).
QString ImagePath(const QString& name);
QIcon NamedImage(const QString& name);

}  // namespace marovel
