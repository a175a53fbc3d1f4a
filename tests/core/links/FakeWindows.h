// An in-memory Windows for the association lookup: registry keys and string
// values below the two roots, environment variables, the system and Windows
// folders, files and folders. Names are compared without regard to ASCII
// letter case, as Windows does.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/AsciiText.h"
#include "links/windows/Registry.h"
#include "links/windows/RegistryLinks.h"

namespace marovel::testing {

class TMemoryRegistry : public IRegistry {
 public:
  // Makes the key and every key above it.
  TMemoryRegistry& Key(TRegRoot root, const std::string& path) {
    std::string part;
    for (size_t at = 0; at != std::string::npos;) {
      const size_t next = path.find('\\', at);
      part = path.substr(0, next);
      Keys_[{root, AsciiLowerCase(part)}];
      at = next == std::string::npos ? next : next + 1;
    }
    return *this;
  }
  TMemoryRegistry& Value(TRegRoot root, const std::string& path, const std::string& name,
                         const std::string& value) {
    Key(root, path);
    Keys_[{root, AsciiLowerCase(path)}][AsciiLowerCase(name)] = value;
    return *this;
  }
  // The key exists but refuses to be opened.
  TMemoryRegistry& Locked(TRegRoot root, const std::string& path) {
    Key(root, path);
    Locked_.insert({root, AsciiLowerCase(path)});
    return *this;
  }

  bool KeyExists(TRegRoot root, const std::string& path) override {
    return Keys_.count({root, AsciiLowerCase(path)}) > 0;
  }
  bool OpenKey(TRegRoot root, const std::string& path, TRegKey& key) override {
    const TName name{root, AsciiLowerCase(path)};
    if (!Keys_.count(name) || Locked_.count(name)) return false;
    Open_.push_back(name);
    key = Open_.size();
    ++OpenCount;
    return true;
  }
  std::string ReadString(TRegKey key, const std::string& name) override {
    const auto& values = Keys_.at(Open_.at(key - 1));
    const auto it = values.find(AsciiLowerCase(name));
    return it == values.end() ? "" : it->second;
  }
  void CloseKey(TRegKey) override { --OpenCount; }

  int OpenCount = 0;  // keys opened and not closed

 private:
  using TName = std::pair<TRegRoot, std::string>;
  std::map<TName, std::map<std::string, std::string>> Keys_;
  std::set<TName> Locked_;
  std::vector<TName> Open_;
};

class TMemoryWindows : public IWindowsSystem {
 public:
  std::map<std::string, std::string> Environment;  // names in lower case
  std::string System = "C:\\Windows\\system32";
  std::string Windows = "C:\\Windows";
  std::set<std::string> Files;    // in lower case
  std::set<std::string> Folders;  // in lower case
  bool ExpansionFails = false;

  // %NAME% becomes the variable's value; a reference to an unknown variable
  // stays as it is.
  bool ExpandEnvironment(const std::string& text, std::string& expanded) override {
    if (ExpansionFails) return false;
    expanded.clear();
    for (size_t at = 0; at < text.size();) {
      const size_t open = text.find('%', at);
      const size_t close = open == std::string::npos ? open : text.find('%', open + 1);
      if (close == std::string::npos) {
        expanded += text.substr(at);
        break;
      }
      expanded += text.substr(at, open - at);
      const auto it = Environment.find(AsciiLowerCase(text.substr(open + 1, close - open - 1)));
      expanded += it != Environment.end() ? it->second : text.substr(open, close + 1 - open);
      at = close + 1;
    }
    return true;
  }
  std::string SystemFolder() override { return System; }
  std::string WindowsFolder() override { return Windows; }
  bool FileExists(const std::string& path) override {
    return Files.count(AsciiLowerCase(path)) > 0;
  }
  bool FolderExists(const std::string& path) override {
    std::string folder = AsciiLowerCase(path);
    if (!folder.empty() && folder.back() == '\\') folder.pop_back();
    return Folders.count(folder) > 0;
  }
};

// The shell: remembers what it was asked to open and answers Result.
class TRecordingShell : public IWindowsShell {
 public:
  struct TOpen {
    std::string File, Parameters;
    bool Owned;
  };
  std::vector<TOpen> Opened;
  int Result = 42;
  int ShellOpen(const std::string& file, const std::string& parameters,
                bool ownedByApplication) override {
    Opened.push_back({file, parameters, ownedByApplication});
    return Result;
  }
};

}  // namespace marovel::testing
