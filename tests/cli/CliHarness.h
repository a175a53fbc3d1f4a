// The harness of the end-to-end runs of marovel-cli: each test gets a scratch
// folder, and the program runs with a temporary folder of its own (so that
// left-over files can be seen) and with a frozen clock.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace cli_test {

namespace fs = std::filesystem;

// The moment every run takes for "now": the metadata time of a written GPX
// file, and the zone of times read without one.
inline constexpr const char* kNow = "2016-05-28T14:02:09+02:00";

struct TRun {
  int Status = -1;
  std::string Out;
  std::string Err;
};

inline std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A text quoted for the shell.
inline std::string Quoted(const std::string& text) {
  std::string q = "'";
  for (const char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The names in a folder, sorted.
inline std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/marovel-cli-test-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    Dir = tmpl;
    TempDir = Dir / "tmp";
    fs::create_directory(TempDir);
  }
  void TearDown() override { fs::remove_all(Dir); }

  fs::path Write(const std::string& name, const std::string& bytes) {
    const fs::path p = Dir / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }

  // Runs marovel-cli with the arguments (already quoted for the shell).
  // Its standard output and error go to files of the harness's own, outside
  // the folders the tests look into.
  TRun Run(const std::string& args) {
    const fs::path out = Dir / ".stdout", err = Dir / ".stderr";
    const std::string command = "MAROVEL_NOW='" + std::string(kNow) +
                                "' TMPDIR=" + Quoted(TempDir.string()) + " " + Quoted(MAROVEL_CLI) +
                                " " + args + " >" + Quoted(out.string()) + " 2>" +
                                Quoted(err.string());
    const int raw = std::system(command.c_str());
    TRun run;
    run.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.Out = ReadAll(out);
    run.Err = ReadAll(err);
    fs::remove(out);
    fs::remove(err);
    return run;
  }

  // Runs marovel-cli with each argument quoted.
  TRun RunArgs(const std::vector<std::string>& args) {
    std::string line;
    for (const std::string& a : args) line += (line.empty() ? "" : " ") + Quoted(a);
    return Run(line);
  }

  bool TempFolderEmpty() const { return fs::is_empty(TempDir); }

  fs::path Dir, TempDir;
};

}  // namespace cli_test
