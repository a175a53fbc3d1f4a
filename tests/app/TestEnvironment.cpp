// Linked into every window test: before anything else runs, the settings go
// to a scratch folder of the test's own (removed at its end), never to the
// user's, and the online notices are turned off, so that no test reaches the
// network. A test that serves notices itself names its own address.
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace {

class TTestEnvironment {
 public:
  TTestEnvironment() {
    const char* temp = getenv("TMPDIR");
    std::string folder =
        std::string(temp != nullptr && *temp != '\0' ? temp : "/tmp") + "/marovel-test-XXXXXX";
    if (mkdtemp(folder.data()) != nullptr) {
      FFolder = folder;
      setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    } else {
      // No scratch folder: settings would go to the user's own.
      abort();
    }
    setenv("MAROVEL_NOTICE_URL", "off", 1);
  }
  ~TTestEnvironment() {
    std::error_code ignored;
    std::filesystem::remove_all(FFolder, ignored);
  }

 private:
  std::string FFolder;
};

const TTestEnvironment Environment;

}  // namespace
