// The Windows that the association lookup asks: environment expansion, the
// system and Windows folders, and file tests, through the wide-character
// calls.
#pragma once

#include "links/windows/Registry.h"

namespace marovel {

class TWin32System : public IWindowsSystem {
 public:
  bool ExpandEnvironment(const std::string& text, std::string& expanded) override;
  std::string SystemFolder() override;
  std::string WindowsFolder() override;
  bool FileExists(const std::string& path) override;
  bool FolderExists(const std::string& path) override;
};

}  // namespace marovel
