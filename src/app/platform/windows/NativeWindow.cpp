/*
 * Hands out the top-level window's handle; winId() creates it when missing.
 */
#include "platform/NativeWindow.h"

#include <QWidget>

namespace marovel {

void* NativeWindowHandle(QWidget* window) {
  if (window == nullptr) return nullptr;
  return reinterpret_cast<void*>(window->window()->winId());
}

}  // namespace marovel
