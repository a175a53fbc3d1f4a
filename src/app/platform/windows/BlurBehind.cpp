#include "platform/BlurBehind.h"

#include <windows.h>
// After windows.h, on which it builds.
#include <dwmapi.h>

#include <QRegion>
#include <QWidget>
#include <cmath>

#include "platform/NativeWindow.h"
#include "platform/windows/WindowsLibrary.h"

namespace marovel {
namespace {

using TDwmIsCompositionEnabled = HRESULT(WINAPI*)(BOOL*);
using TDwmEnableBlurBehindWindow = HRESULT(WINAPI*)(HWND, const DWM_BLURBEHIND*);
using TDwmExtendFrameIntoClientArea = HRESULT(WINAPI*)(HWND, const MARGINS*);

// The desktop window manager's calls, looked up in dwmapi.dll when first
// asked for (Windows XP has neither the DLL nor the calls).
class TDwmBlurBehind : public IBlurBehind {
 public:
  TDwmBlurBehind()
      : Dwm_(L"dwmapi.dll"),
        IsCompositionEnabled_(Dwm_.Entry<TDwmIsCompositionEnabled>("DwmIsCompositionEnabled")),
        EnableBlur_(Dwm_.Entry<TDwmEnableBlurBehindWindow>("DwmEnableBlurBehindWindow")),
        ExtendFrame_(Dwm_.Entry<TDwmExtendFrameIntoClientArea>("DwmExtendFrameIntoClientArea")) {}

  // The calls are there and composition is on now (Windows 7 lets the user
  // switch it off; from Windows 8 on it is always on).
  bool Available() override {
    if (IsCompositionEnabled_ == nullptr || EnableBlur_ == nullptr) return false;
    BOOL enabled = FALSE;
    return SUCCEEDED(IsCompositionEnabled_(&enabled)) && enabled;
  }

  void EnableBlurBehind(QWidget* window, const QRegion& region) override {
    if (EnableBlur_ == nullptr || window == nullptr) return;
    const qreal ratio = window->devicePixelRatioF();
    const QRect r = region.boundingRect();
    const HRGN area =
        ::CreateRectRgn(Scaled(r.left(), ratio), Scaled(r.top(), ratio),
                        Scaled(r.left() + r.width(), ratio), Scaled(r.top() + r.height(), ratio));
    DWM_BLURBEHIND blur{};
    blur.dwFlags = DWM_BB_ENABLE | DWM_BB_BLURREGION;
    blur.fEnable = TRUE;
    blur.hRgnBlur = area;
    blur.fTransitionOnMaximized = FALSE;
    EnableBlur_(Handle(window), &blur);
    if (area != nullptr) ::DeleteObject(area);
  }

  void ExtendFrame(QWidget* window, const QMargins& margins) override {
    if (ExtendFrame_ == nullptr || window == nullptr) return;
    const qreal ratio = window->devicePixelRatioF();
    const MARGINS m{Scaled(margins.left(), ratio), Scaled(margins.right(), ratio),
                    Scaled(margins.top(), ratio), Scaled(margins.bottom(), ratio)};
    ExtendFrame_(Handle(window), &m);
  }

 private:
  static int Scaled(int value, qreal ratio) { return static_cast<int>(std::lround(value * ratio)); }
  static HWND Handle(QWidget* window) { return static_cast<HWND>(NativeWindowHandle(window)); }

  TWindowsLibrary Dwm_;
  TDwmIsCompositionEnabled IsCompositionEnabled_;
  TDwmEnableBlurBehindWindow EnableBlur_;
  TDwmExtendFrameIntoClientArea ExtendFrame_;
};

}  // namespace

IBlurBehind& SystemBlurBehind() {
  static TDwmBlurBehind dwm;
  return dwm;
}

}  // namespace marovel
