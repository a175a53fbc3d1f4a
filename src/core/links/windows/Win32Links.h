// The registry's associations and the shell's "open" of the running
// Windows: TRegistryLinks over the real registry, system and shell.
#pragma once

#include "links/windows/RegistryLinks.h"
#include "links/windows/Win32Registry.h"
#include "links/windows/Win32Shell.h"
#include "links/windows/Win32System.h"

namespace marovel {

// The Win32 classes, constructed before the lookup that keeps references to
// them.
struct TWin32LinkParts {
  explicit TWin32LinkParts(void* owner) : Shell(owner) {}
  TWin32Registry Registry;
  TWin32System System;
  TWin32Shell Shell;
};

class TWin32Links : private TWin32LinkParts, public TRegistryLinks {
 public:
  // owner: the application's window (an HWND), for the starts it owns.
  explicit TWin32Links(void* owner)
      : TWin32LinkParts(owner), TRegistryLinks(Registry, System, Shell) {}
};

}  // namespace marovel
