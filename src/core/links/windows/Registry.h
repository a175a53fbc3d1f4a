// What the association lookup needs of a Windows system: a read-only view of
// two registry roots, environment expansion, the system and Windows folders
// and a file test. With these behind interfaces the lookup runs against any
// registry substitute.
#pragma once

#include <cstdint>
#include <string>

namespace marovel {

enum class TRegRoot {
  ClassesRoot,  // HKEY_CLASSES_ROOT
  CurrentUser,  // HKEY_CURRENT_USER
};

// An open key; meaningful only to the registry that opened it.
using TRegKey = std::uintptr_t;

// Key paths are below a root, their parts joined by '\'. Nothing is ever
// written.
class IRegistry {
 public:
  virtual ~IRegistry() = default;
  virtual bool KeyExists(TRegRoot root, const std::string& path) = 0;
  // Opens the key for reading; false when it cannot be opened.
  virtual bool OpenKey(TRegRoot root, const std::string& path, TRegKey& key) = 0;
  // A string value of an open key; the empty name is the key's default
  // value. A missing value reads as empty text.
  virtual std::string ReadString(TRegKey key, const std::string& name) = 0;
  virtual void CloseKey(TRegKey key) = 0;
};

class IWindowsSystem {
 public:
  virtual ~IWindowsSystem() = default;
  // Expands %NAME% references; false when the system cannot expand the text.
  virtual bool ExpandEnvironment(const std::string& text, std::string& expanded) = 0;
  // The system folder and the Windows folder, without a trailing '\'.
  virtual std::string SystemFolder() = 0;
  virtual std::string WindowsFolder() = 0;
  virtual bool FileExists(const std::string& path) = 0;
  virtual bool FolderExists(const std::string& path) = 0;
};

}  // namespace marovel
