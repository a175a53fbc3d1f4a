#include "platform/NativeWindow.h"

namespace marovel {

void* NativeWindowHandle(QWidget* /*window*/) {
  return nullptr;
}

}  // namespace marovel
