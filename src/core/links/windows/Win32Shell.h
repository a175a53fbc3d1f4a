// The shell's "open" operation (ShellExecuteW) behind IWindowsShell.
#pragma once

#include "links/windows/RegistryLinks.h"

namespace marovel {

class TWin32Shell : public IWindowsShell {
 public:
  // owner: the application's window, for starts owned by it (null: none).
  explicit TWin32Shell(void* owner = nullptr) : Owner_(owner) {}
  int ShellOpen(const std::string& file, const std::string& parameters,
                bool ownedByApplication) override;

 private:
  void* Owner_;
};

}  // namespace marovel
