// The system's own handle of a window, for system calls that want an owner.
#pragma once

class QWidget;

namespace marovel {

// The window's HWND on Windows; null on systems whose calls take no owner
// window (nothing is created for it there).
void* NativeWindowHandle(QWidget* window);

}  // namespace marovel
