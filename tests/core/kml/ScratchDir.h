// A fresh folder under the system's temporary folder for one test, removed
// with everything in it at the end. Names are UTF-8, as the core takes them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace marovel::testing {

// The path of a UTF-8 name (std::filesystem takes narrow names in the ANSI
// code page on Windows), and the UTF-8 of a path.
inline std::filesystem::path PathOf(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}
inline std::string Utf8Of(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

class ScratchDir {
 public:
  ScratchDir() {
    std::random_device device;
    std::mt19937 random(device());
    const std::filesystem::path temp = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
      const std::filesystem::path p = temp / ("marovel-" + std::to_string(random() % 1000000000));
      std::error_code ec;
      if (std::filesystem::create_directory(p, ec)) path_ = p;
    }
    if (path_.empty()) ADD_FAILURE() << "no scratch folder could be made";
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  // The folder with a trailing "/".
  std::string Folder() const { return Utf8Of(path_) + "/"; }

  std::string Write(const std::string& name, const std::string& bytes) const {
    std::string file = Folder() + name;
    std::ofstream(PathOf(file), std::ios::binary) << bytes;
    return file;
  }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(path_))
      names.push_back(Utf8Of(e.path().filename()));
    return names;
  }

 private:
  std::filesystem::path path_;
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(PathOf(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace marovel::testing
