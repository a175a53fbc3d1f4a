// The link system of the build's own system: on Windows the registry's
// associations and the shell (links/windows/Win32Links.cpp), on a freedesktop
// system the desktop's associations and launcher (desktop/DesktopLinks.cpp).
#pragma once

#include <memory>

#include "links/LinkSystem.h"

namespace marovel {

// ownerWindow: the window that owns what the system shows for a start (the
// application's main window on Windows, an HWND); null for none. Free
// desktops take no owner.
std::unique_ptr<ILinkSystem> MakeSystemLinks(void* ownerWindow = nullptr);

}  // namespace marovel
