// The freedesktop side of the links against a desktop made up in a temporary
// folder: its own data, configuration and home folders, desktop entries whose
// program is a script that writes down its arguments, and the association
// files that name them. GLib reads the XDG folders once per process, so each
// case runs in a child process that sees only its own desktop.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "core/RecordingMessages.h"
#include "core/kml/ScratchDir.h"
#include "desktop/DesktopLinks.h"
#include "links/LinkCommands.h"

namespace marovel {
namespace {

namespace fs = std::filesystem;
using testing::ErrorShown;
using testing::TRecordingMessages;

const std::string kKml = "application/vnd.google-earth.kml+xml";
const char* const kSystemMime = "/usr/share/mime";

// A made-up desktop in one scratch folder. A test lays down entries and associations first, then
// calls Run, whose child process alone gets the environment that points here, and last reads with
// Log what the started program wrote. The test process keeps its own environment, so one test can
// go through several desktops.
class TFakeDesktop {
 public:
  TFakeDesktop() {
    // Run hands out "data" and "config" as the user's XDG folders, "sys" and "etc" as the
    // system-wide ones. "etc" stays empty, so no association of the real machine gets in; "bin"
    // holds the scripts and their logs.
    for (const char* folder : {"data/applications", "config", "home", "sys", "etc", "bin"})
      fs::create_directories(Root() + folder);
    // The shared MIME database is the system's: it tells the type of ".kml".
    fs::create_directory_symlink(kSystemMime, Root() + "sys/mime");
  }

  // With a trailing '/'.
  std::string Root() const { return Dir_.Folder(); }

  // A program that writes its arguments, each in brackets, to bin/<name>.log.
  std::string Program(const std::string& name) {
    const std::string log = Root() + "bin/" + name + ".log";
    // The shell's printf repeats its format for each argument: two give "[a][b]", and none still
    // gives "[]" once. The text goes to a ".part" file that is renamed at the end, because Log
    // waits for the final name to exist and would otherwise be able to read a half-written log.
    const std::string path =
        Dir_.Write("bin/" + name, "#!/bin/sh\nprintf '[%s]' \"$@\" > '" + log + ".part'\nmv '" +
                                      log + ".part' '" + log + "'\n");
    fs::permissions(path, fs::perms::owner_all);
    return path;
  }

  // id must carry its ".desktop" ending, as the association lines name the entry by it. exec goes
  // in as it is, with field codes such as %f left for GIO to replace.
  void Entry(const std::string& id, const std::string& exec) {
    Dir_.Write("data/applications/" + id,
               "[Desktop Entry]\nType=Application\nName=" + id + "\nExec=" + exec + "\n");
  }
  // The associations that installing the entries writes (update-desktop-database).
  void Cache(const std::string& lines) {
    Dir_.Write("data/applications/mimeinfo.cache", "[MIME Cache]\n" + lines);
  }
  // The user's own choices.
  void MimeApps(const std::string& text) { Dir_.Write("config/mimeapps.list", text); }

  // What the program name wrote, once it has run; "<not run>" after a while.
  std::string Log(const std::string& name, int waitMs = 5000) const {
    const std::string log = Root() + "bin/" + name + ".log";
    // The started program runs on its own, so its log may come later than Run's answer. A log
    // already there costs no wait; with 5000 a missing one is given up after 500 sleeps.
    for (int waited = 0; !fs::exists(log) && waited < waitMs; waited += 10)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return fs::exists(log) ? testing::ReadFile(log) : "<not run>";
  }

  // Runs body in a child process living in this desktop; answers its text.
  std::string Run(const std::function<std::string()>& body) const {
    // The child has its own copy of memory, so an EXPECT that fails inside body would not count in
    // the test process. Bodies therefore return what they found as text, which comes back through
    // this pipe for the caller to compare.
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return "<no pipe>";
    const pid_t child = fork();
    if (child == 0) {
      close(pipeEnds[0]);
      // These must be set before body touches GLib. The test process must not ask GLib for the
      // folders either, as the fork would hand its remembered answers to the child.
      setenv("XDG_DATA_HOME", (Root() + "data").c_str(), 1);
      setenv("XDG_CONFIG_HOME", (Root() + "config").c_str(), 1);
      setenv("XDG_DATA_DIRS", (Root() + "sys").c_str(), 1);
      setenv("XDG_CONFIG_DIRS", (Root() + "etc").c_str(), 1);
      setenv("HOME", (Root() + "home").c_str(), 1);
      // XDG_CURRENT_DESKTOP would let GIO look at association files named after that desktop as
      // well.
      for (const char* name : {"XDG_CURRENT_DESKTOP", "DBUS_SESSION_BUS_ADDRESS", "DISPLAY"})
        unsetenv(name);
      const std::string out = body();
      const bool written = write(pipeEnds[1], out.data(), out.size()) == ssize_t(out.size());
      // _exit leaves out the exit handlers and does not flush the stdio buffers copied by the
      // fork, which could print test output a second time.
      _exit(written ? 0 : 1);
    }
    // The read loop ends when the last write end is closed; the parent's own copy, left open,
    // would keep it waiting for good.
    close(pipeEnds[1]);
    std::string out;
    char buffer[512];
    // Reading comes before waitpid: a child whose answer does not fit in the pipe blocks until
    // someone reads, and waiting for it first would lock both.
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, n);
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return out + "<child failed>";
    return out;
  }

 private:
  testing::ScratchDir Dir_;
};

// An empty list gives "", so comparing a result with plain "opened" also proves that no message
// was shown.
std::string Join(const std::vector<std::string>& texts) {
  std::string all;
  for (const std::string& t : texts) all += t + "\n";
  return all;
}

// The command's result, then its messages; waits until what it started ran.
std::string RunOpenGoogleEarth(const TFakeDesktop& desktop) {
  return desktop.Run([] {
    TDesktopLinks system;
    TRecordingMessages messages;
    const bool started = TLinkCommands(system, messages).OpenGoogleEarth();
    const bool ran = system.WaitForStarts();
    return std::string(started && ran ? "started\n" : "") + Join(messages.Shown);
  });
}

TEST(DesktopLinks, MimeTypeOfGoogleEarthDocumentsAndWebPages) {
  TFakeDesktop desktop;
  EXPECT_EQ(desktop.Run([] {
    return TDesktopLinks::MimeTypeOfExtension(GeExtension) + " " +
           TDesktopLinks::MimeTypeOfExtension(WebPageExtension);
  }),
            kKml + " text/html");
}

TEST(DesktopLinks, OpenGoogleEarthStartsTheProgramOfKmlDocuments) {
  struct Row {
    const char* what;
    std::function<void(TFakeDesktop&)> setUp;
    std::string outcome;
    const char* ran;  // the program expected to run, or none
    const char* log;  // what it writes down
  };
  const Row rows[] = {
      {"installed",
       [](TFakeDesktop& d) {
         // %f stands for a file and none is given, so it vanishes and the program gets "--kml"
         // alone.
         d.Entry("google-earth-pro.desktop", d.Program("earth") + " --kml %f");
         d.Cache(kKml + "=google-earth-pro.desktop;\n");
       },
       "started\n", "earth", "[--kml]"},
      {"nothing associated", [](TFakeDesktop&) {}, ErrorShown(kGoogleEarthNotInstalled) + "\n",
       nullptr, nullptr},
      {"only an editor of the XML and text it derives from",
       [](TFakeDesktop& d) {
         // The KML type derives from application/xml, whose programs GIO can offer for want of a
         // better one; such an editor must not count as Google Earth.
         d.Entry("editor.desktop", d.Program("editor") + " %F");
         d.Cache("application/xml=editor.desktop;\ntext/plain=editor.desktop;\n");
       },
       ErrorShown(kGoogleEarthNotInstalled) + "\n", nullptr, nullptr},
      {"its program is gone",
       [](TFakeDesktop& d) {
         d.Entry("google-earth-pro.desktop", d.Root() + "gone/googleearth %f");
         d.Cache(kKml + "=google-earth-pro.desktop;\n");
       },
       ErrorShown(kGoogleEarthNotFound) + "\n", nullptr, nullptr},
      {"the user's choice names an entry that is gone",
       [](TFakeDesktop& d) {
         d.MimeApps("[Default Applications]\n" + kKml + "=google-earth-pro.desktop;\n");
       },
       ErrorShown(kGoogleEarthNotFound) + "\n", nullptr, nullptr},
      {"the user's choice among two",
       [](TFakeDesktop& d) {
         // The cache names first.desktop first, so it is the user's default that makes "second"
         // the answer. %U without an address gives no argument, hence "[]".
         d.Entry("first.desktop", d.Program("first") + " %U");
         d.Entry("second.desktop", d.Program("second") + " %U");
         d.Cache(kKml + "=first.desktop;second.desktop;\n");
         d.MimeApps("[Default Applications]\n" + kKml + "=second.desktop;\n");
       },
       "started\n", "second", "[]"},
      {"the user removed the association",
       [](TFakeDesktop& d) {
         d.Entry("google-earth-pro.desktop", d.Program("earth") + " %f");
         d.Cache(kKml + "=google-earth-pro.desktop;\n");
         d.MimeApps("[Removed Associations]\n" + kKml + "=google-earth-pro.desktop;\n");
       },
       ErrorShown(kGoogleEarthNotInstalled) + "\n", nullptr, nullptr},
  };
  for (const Row& r : rows) {
    TFakeDesktop desktop;
    r.setUp(desktop);
    EXPECT_EQ(RunOpenGoogleEarth(desktop), r.outcome) << r.what;
    // Rows that expect no start have no log, and asking for one would cost the full five seconds.
    if (r.ran != nullptr) {
      EXPECT_EQ(desktop.Log(r.ran), r.log) << r.what;
    }
  }
}

TEST(DesktopLinks, OpenUrlHandsTheAddressWholeToTheBrowser) {
  TFakeDesktop desktop;
  desktop.Entry("browser.desktop", desktop.Program("browser") + " --new %u");
  desktop.MimeApps("[Default Applications]\nx-scheme-handler/https=browser.desktop;\n");
  // Nothing in the address is read by a shell.
  const std::string address =
      "https://example.com/a b?q=\"x\"|$(touch " + desktop.Root() + "pwned)&r=';'`id`";
  EXPECT_EQ(desktop.Run([&address] {
    TDesktopLinks system;
    TRecordingMessages messages;
    const bool opened = TLinkCommands(system, messages).OpenUrl(address);
    return std::string(opened && system.WaitForStarts() ? "opened" : "not opened") +
           Join(messages.Shown);
  }),
            "opened");
  EXPECT_EQ(desktop.Log("browser"), "[--new][" + address + "]");
  // Had a shell expanded "$(touch ...)", this file would exist. It is looked for after Log, when
  // the browser's script has run.
  EXPECT_FALSE(fs::exists(desktop.Root() + "pwned"));
}

TEST(DesktopLinks, OpenUrlOfADocumentNameUsesTheProgramOfWebPages) {
  TFakeDesktop desktop;
  desktop.Entry("browser.desktop", desktop.Program("browser") + " %u");
  desktop.Cache("text/html=browser.desktop;\n");
  // The blank must not split the name into two arguments. The page itself is not made.
  const std::string page = desktop.Root() + "home/my page.htm";
  EXPECT_EQ(desktop.Run([&page] {
    TDesktopLinks system;
    TRecordingMessages messages;
    return TLinkCommands(system, messages).OpenUrl(page) && system.WaitForStarts() ? "opened"
                                                                                   : "not opened";
  }),
            "opened");
  // Handed over as its file: URI, which GIO gives a program of %u as the path.
  EXPECT_EQ(desktop.Log("browser"), "[" + page + "]");
}

TEST(DesktopLinks, OpenUrlWithoutABrowserStartsNothingAndSaysNothing) {
  TFakeDesktop desktop;
  // A handler of another scheme only.
  desktop.Entry("mail.desktop", desktop.Program("mail") + " %u");
  desktop.MimeApps("[Default Applications]\nx-scheme-handler/mailto=mail.desktop;\n");
  EXPECT_EQ(desktop.Run([] {
    TDesktopLinks system;
    TRecordingMessages messages;
    // Unlike OpenGoogleEarth, a failed OpenUrl shows no message: false is the whole answer.
    const bool opened = TLinkCommands(system, messages).OpenUrl("https://example.com/");
    return std::string(opened ? "opened" : "not opened") + Join(messages.Shown);
  }),
            "not opened");
}

TEST(DesktopLinks, FindMyPlaces) {
  struct Row {
    const char* what;
    // Each row goes one step further along what FindMyPlaces needs, settings, then folder, then
    // file, and so gets past one more of the messages.
    std::vector<const char*> made;  // below the home folder
    std::string outcome;
  };
  const std::string settings = "config/" + std::string(GeSettingsFile);
  const Row rows[] = {
      {"Google Earth never ran", {}, ErrorShown(kGoogleEarthNotInstalled) + "\n"},
      {"no data folder", {"settings"}, ErrorShown(kGoogleEarthNotFound) + "\n"},
      {"no My Places file", {"settings", "folder"}, ErrorShown(kCannotOpenMyPlaces) + "\n"},
      {"found", {"settings", "folder", "file"}, "home/.googleearth/myplaces.kml"},
  };
  for (const Row& r : rows) {
    TFakeDesktop desktop;
    for (const std::string made : r.made) {
      if (made == "settings") {
        fs::create_directories(fs::path(desktop.Root() + settings).parent_path());
        std::ofstream(desktop.Root() + settings) << "[General]\n";
      } else if (made == "folder") {
        fs::create_directory(desktop.Root() + "home/.googleearth");
      } else {
        std::ofstream(desktop.Root() + "home/.googleearth/myplaces.kml") << "<kml/>";
      }
    }
    const std::string root = desktop.Root();
    EXPECT_EQ(desktop.Run([&root] {
      TDesktopLinks system;
      TRecordingMessages messages;
      const std::optional<std::string> path = TLinkCommands(system, messages).FindMyPlaces();
      // The scratch folder differs from run to run, so it is cut off: root ends with '/', and
      // "home/..." remains.
      return (path ? path->substr(root.size()) : "") + Join(messages.Shown);
    }),
              r.outcome)
        << r.what;
  }
}

}  // namespace
}  // namespace marovel
