// The real registry, read only, behind IRegistry: keys opened with
// RegOpenKeyExW for reading, string values read with RegQueryValueExW.
// Nothing is ever written.
#pragma once

#include "links/windows/Registry.h"

namespace marovel {

class TWin32Registry : public IRegistry {
 public:
  bool KeyExists(TRegRoot root, const std::string& path) override;
  bool OpenKey(TRegRoot root, const std::string& path, TRegKey& key) override;
  // REG_SZ and REG_EXPAND_SZ values as they are stored (references are
  // expanded by the lookup); values of other types read as empty text.
  std::string ReadString(TRegKey key, const std::string& name) override;
  void CloseKey(TRegKey key) override;
};

}  // namespace marovel
