// End-to-end runs of marovel-cli on files that are not what they seem: a
// download cut off, files of many gigabytes, FIFOs and devices, and a load
// killed half-way. Each ends with its message, and nothing stays behind in
// the temporary folder.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "cli/CliHarness.h"
#include "core/ZipBuilder.h"

extern char** environ;

namespace {

using namespace cli_test;

// A KMZ archive of one doc.kml, deflated quickly (the archive is big).
std::string Kmz(const std::string& kml) {
  using namespace marovel::testing;
  return BuildZip({Entry("doc.kml", kml).Stream(Deflate(kml, 1))});
}

class HostileFileTest : public CliTest {
 protected:
  // Starts marovel-cli tree on file, its output thrown away.
  pid_t StartTree(const fs::path& file) {
    std::vector<std::string> env = {"TMPDIR=" + TempDir.string()};
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "TMPDIR=", 7) != 0) env.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string cli = MAROVEL_CLI, tree = "tree", path = file.string();
    char* argv[] = {cli.data(), tree.data(), path.data(), nullptr};
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::execve(argv[0], argv, envp.data());
      ::_exit(127);
    }
    return pid;
  }

  // True once the process holds a file of the temporary folder open.
  bool HoldsATemporaryFile(pid_t pid) const {
    const fs::path fds = "/proc/" + std::to_string(pid) + "/fd";
    std::error_code ec;
    for (const auto& fd : fs::directory_iterator(fds, ec)) {
      const fs::path target = fs::read_symlink(fd.path(), ec);
      if (!ec && target.string().rfind(TempDir.string() + "/", 0) == 0) return true;
    }
    return false;
  }
};

TEST_F(HostileFileTest, ALoadKilledHalfWayLeavesNothingInTheTemporaryFolder) {
  // About 30 MB of KML: a second or so of loading, during which the
  // extracted document is open.
  std::string kml = "<kml><Document>\n";
  for (int i = 0; i < 300000; ++i)
    kml += "<Placemark><name>Point " + std::to_string(i) +
           "</name><Point><coordinates>-3.7,40.4,650</coordinates></Point></Placemark>\n";
  kml += "</Document></kml>\n";
  const fs::path kmz = Write("big.kmz", Kmz(kml));
  for (const int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(sig));
    const pid_t pid = StartTree(kmz);
    ASSERT_GT(pid, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool holding = false;
    while (!(holding = HoldsATemporaryFile(pid)) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    ::kill(pid, sig);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(holding) << "the load never opened its temporary file";
    ASSERT_TRUE(WIFSIGNALED(status)) << "the load ended before it was killed";
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_EQ(Names(TempDir), std::vector<std::string>{});
  }
}

TEST_F(HostileFileTest, EachEndsWithItsMessageAndLeavesNothing) {
  const std::string notXml = "Selected file is not a valid XML file.\n";
  const std::string kmzCannotOpen = "Cannot open KMZ file\nKML file not found.\n";
  // Sparse files: gigabytes on paper, nothing on the disk.
  auto sparse = [this](const char* name, off_t size) {
    return [this, name, size] {
      const fs::path p = Write(name, "<kml>");
      ASSERT_EQ(::truncate(p.c_str(), size), 0);
    };
  };
  auto fifo = [this](const char* name) {
    return [this, name] { ASSERT_EQ(::mkfifo((Dir / name).c_str(), 0600), 0); };
  };
  auto link = [this](const char* name, const char* target) {
    return [this, name, target] { fs::create_symlink(target, Dir / name); };
  };
  struct Row {
    const char* name;
    std::function<void()> make;
    const std::string err;
  };
  const Row rows[] = {
      {"cut.kmz",
       [this] {
         const std::string whole = ReadAll(MAROVEL_TEST_DATA "/trip.kmz");
         Write("cut.kmz", whole.substr(0, whole.size() / 2));
       },
       "CRC error\n"},
      {"huge.kml", sparse("huge.kml", off_t{3} << 30), notXml},
      {"huge.kmz", sparse("huge.kmz", off_t{5} << 30),
       "KMZ structure error\nKML file not found.\n"},
      {"pipe.kml", fifo("pipe.kml"), "Cannot open file\n"},
      {"pipe.kmz", fifo("pipe.kmz"), kmzCannotOpen},
      {"zero.kml", link("zero.kml", "/dev/zero"), "Cannot open file\n"},
      {"random.kmz", link("random.kmz", "/dev/urandom"), kmzCannotOpen},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    r.make();
    const auto start = std::chrono::steady_clock::now();
    const TRun run = RunArgs({"tree", (Dir / r.name).string()});
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, r.err);
    EXPECT_EQ(run.Out, "");
    EXPECT_TRUE(TempFolderEmpty());
  }
}

}  // namespace
