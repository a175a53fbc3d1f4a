/*
 * Supplies the Windows link system, passing the owner window to its shell part.
 */
#include "links/windows/Win32Links.h"

#include "links/SystemLinks.h"

namespace marovel {

std::unique_ptr<ILinkSystem> MakeSystemLinks(void* ownerWindow) {
  return std::make_unique<TWin32Links>(ownerWindow);
}

}  // namespace marovel
