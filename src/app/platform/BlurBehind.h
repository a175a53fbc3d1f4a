// The desktop compositor's blur behind a window, and its glass frame.
#pragma once

#include <QMargins>

class QRegion;
class QWidget;

namespace marovel {

class IBlurBehind {
 public:
  virtual ~IBlurBehind() = default;
  // Whether the system has the call at all (and its compositor is on).
  virtual bool Available() = 0;
  // Asks the compositor to blur what lies behind region of window; what it
  // answers changes nothing.
  virtual void EnableBlurBehind(QWidget* window, const QRegion& region) = 0;
  // Extends the window frame's glass into the window by the margins (where
  // the compositor draws one); nothing by default.
  virtual void ExtendFrame(QWidget* /*window*/, const QMargins& /*margins*/) {}
};

// The system's blur behind: on Windows the compositor's (dwmapi, looked up
// when first asked, and available while composition is on); free desktops
// share no such call (KWin's is its own), so there it is never available.
IBlurBehind& SystemBlurBehind();

}  // namespace marovel
