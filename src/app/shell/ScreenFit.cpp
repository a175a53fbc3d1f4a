/*
 * Fits the designed client area into the screen: whole area if the minimum is too big, the
 * designed place if it lies inside, else centred.
 */
#include "shell/ScreenFit.h"

#include <algorithm>

namespace marovel {

TScreenFit FitToScreen(const QRect& client, const QSize& minimum, const QMargins& frame,
                       const QRect& area) {
  const QSize frameSize(frame.left() + frame.right(), frame.top() + frame.bottom());
  const QSize room = area.size() - frameSize;  // the most a client area can have
  TScreenFit fit;
  fit.Minimum = minimum.boundedTo(room).expandedTo(QSize(1, 1));
  fit.Maximised = minimum.width() > room.width() || minimum.height() > room.height();
  if (fit.Maximised) {
    fit.Client = area.marginsRemoved(frame);
    return fit;
  }
  const QRect outer = client.marginsAdded(frame);
  if (area.contains(outer)) {
    fit.Client = client;
    return fit;
  }
  // Sizes here exclude the frame: a 1200x800 client in a room of 1000x700 becomes 1000x700, then
  // the frame is added for centring.
  const QSize size = client.size().boundedTo(room).expandedTo(fit.Minimum);
  QRect centred(QPoint(0, 0), size + frameSize);
  centred.moveCenter(area.center());
  fit.Client = centred.marginsRemoved(frame);
  return fit;
}

}  // namespace marovel
