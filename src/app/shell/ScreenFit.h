// Where the main window opens: its designed place and size, kept wholly
// inside the screen's available area whatever the screen's scaling.
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

namespace marovel {

struct TScreenFit {
  QRect Client;    // the client area's place and size on the screen
  QSize Minimum;   // the client area's minimum size, never more than fits
  bool Maximised;  // the minimum with the frame does not fit: the window
                   // takes the whole available area
};

// client: the designed client area (its place on the screen and size);
// minimum: the designed minimum client size; frame: what the window's frame
// adds around the client area; area: the screen's available area, all in the
// screen's logical pixels (the designed pixels divided by its scale).
// The designed place stands when the window lies wholly inside the area;
// otherwise the window is centred in it, smaller where it must be.
TScreenFit FitToScreen(const QRect& client, const QSize& minimum, const QMargins& frame,
                       const QRect& area);

}  // namespace marovel
