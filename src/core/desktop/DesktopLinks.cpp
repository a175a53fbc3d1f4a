#include "desktop/DesktopLinks.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "links/LinkCommands.h"

namespace marovel {

namespace {

struct TGFree {
  void operator()(void* p) const { g_free(p); }
};
struct TGStrvFree {
  void operator()(char** p) const { g_strfreev(p); }
};
struct TGKeyFileFree {
  void operator()(GKeyFile* p) const { g_key_file_free(p); }
};
using TGText = std::unique_ptr<char, TGFree>;
using TGTexts = std::unique_ptr<char*, TGStrvFree>;
using TGKeyFile = std::unique_ptr<GKeyFile, TGKeyFileFree>;
// Shared, because a start on another thread holds on to the program.
using TGApp = std::shared_ptr<GAppInfo>;

TGApp AppInfo(GAppInfo* app) {
  return TGApp(app, [](GAppInfo* p) {
    if (p != nullptr) g_object_unref(p);
  });
}

// The application whose desktop entry has this id, when it can run: GIO
// refuses entries that are hidden or whose program is missing.
TGApp LoadApp(const std::string& id) {
  if (id.empty()) return nullptr;
  GDesktopAppInfo* app = g_desktop_app_info_new(id.c_str());
  return app != nullptr ? AppInfo(G_APP_INFO(app)) : nullptr;
}

std::string Text(const char* text) {
  return text != nullptr ? text : "";
}

TRegisteredProgram Registered(GAppInfo* app) {
  TRegisteredProgram program;
  program.Found = true;
  program.Command = Text(g_app_info_get_commandline(app));
  program.DesktopId = Text(g_app_info_get_id(app));
  return program;
}

// The folders of desktop entries, most important first.
std::vector<std::string> ApplicationFolders() {
  std::vector<std::string> folders{std::string(g_get_user_data_dir()) + "/applications"};
  for (const char* const* dir = g_get_system_data_dirs(); *dir != nullptr; ++dir)
    folders.push_back(std::string(*dir) + "/applications");
  return folders;
}

// The mimeapps.list files, most important first: the user's configuration,
// the system's, then the folders of desktop entries; in each folder the
// lists of the current desktops before the common one.
std::vector<std::string> MimeAppsLists() {
  std::vector<std::string> desktops;
  if (const char* current = g_getenv("XDG_CURRENT_DESKTOP")) {
    TGTexts names(g_strsplit(current, ":", 0));
    for (char** name = names.get(); *name != nullptr; ++name)
      if (**name != '\0') desktops.push_back(TGText(g_ascii_strdown(*name, -1)).get());
  }
  std::vector<std::string> folders{g_get_user_config_dir()};
  for (const char* const* dir = g_get_system_config_dirs(); *dir != nullptr; ++dir)
    folders.push_back(*dir);
  for (const std::string& folder : ApplicationFolders()) folders.push_back(folder);
  std::vector<std::string> lists;
  for (const std::string& folder : folders) {
    for (const std::string& desktop : desktops)
      lists.push_back(folder + "/" + desktop + "-mimeapps.list");
    lists.push_back(folder + "/mimeapps.list");
  }
  return lists;
}

TGKeyFile LoadKeyFile(const std::string& path) {
  TGKeyFile file(g_key_file_new());
  if (!g_key_file_load_from_file(file.get(), path.c_str(), G_KEY_FILE_NONE, nullptr))
    return nullptr;
  return file;
}

// Appends the desktop ids that a group of the file lists for the type.
void AddListed(GKeyFile* file, const char* group, const std::string& type,
               std::vector<std::string>& ids) {
  TGTexts listed(g_key_file_get_string_list(file, group, type.c_str(), nullptr, nullptr));
  if (!listed) return;
  for (char** id = listed.get(); *id != nullptr; ++id)
    if (**id != '\0' && std::find(ids.begin(), ids.end(), *id) == ids.end()) ids.push_back(*id);
}

// The desktop file of an id: <id> in a folder of desktop entries, or below
// it with the id's dashes standing for subfolders (kde-foo.desktop as
// kde/foo.desktop).
std::string DesktopFileOf(const std::string& id) {
  std::error_code error;
  for (const std::string& folder : ApplicationFolders()) {
    std::string name = id;
    for (size_t dash = 0;;) {
      const std::string path = folder + "/" + name;
      if (std::filesystem::is_regular_file(path, error)) return path;
      dash = name.find('-', dash);
      if (dash == std::string::npos) break;
      name[dash++] = '/';
    }
  }
  return "";
}

}  // namespace

TDesktopLinks::~TDesktopLinks() {
  WaitForStarts();
}

std::string TDesktopLinks::MimeTypeOfExtension(const std::string& extension) {
  gboolean uncertain = FALSE;
  TGText type(g_content_type_guess(("file" + extension).c_str(), nullptr, 0, &uncertain));
  if (!type || g_content_type_is_unknown(type.get())) return "";
  TGText mime(g_content_type_get_mime_type(type.get()));
  return Text(mime.get());
}

std::vector<std::string> TDesktopLinks::AssociatedDesktopIds(const std::string& mimeType) {
  std::vector<TGKeyFile> lists;
  for (const std::string& path : MimeAppsLists())
    if (TGKeyFile file = LoadKeyFile(path)) lists.push_back(std::move(file));
  std::vector<std::string> ids, removed;
  for (const TGKeyFile& file : lists) AddListed(file.get(), "Default Applications", mimeType, ids);
  for (const std::string& folder : ApplicationFolders())
    if (TGKeyFile file = LoadKeyFile(folder + "/defaults.list"))
      AddListed(file.get(), "Default Applications", mimeType, ids);
  for (const TGKeyFile& file : lists) {
    AddListed(file.get(), "Added Associations", mimeType, ids);
    AddListed(file.get(), "Removed Associations", mimeType, removed);
  }
  for (const std::string& folder : ApplicationFolders())
    if (TGKeyFile file = LoadKeyFile(folder + "/mimeinfo.cache"))
      AddListed(file.get(), "MIME Cache", mimeType, ids);
  // What GIO knows beyond these files.
  GList* recommended = g_app_info_get_recommended_for_type(mimeType.c_str());
  for (GList* item = recommended; item != nullptr; item = item->next) {
    const std::string id = Text(g_app_info_get_id(G_APP_INFO(item->data)));
    if (!id.empty() && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  }
  g_list_free_full(recommended, g_object_unref);
  std::erase_if(ids, [&removed](const std::string& id) {
    return std::find(removed.begin(), removed.end(), id) != removed.end();
  });
  return ids;
}

TRegisteredProgram TDesktopLinks::ProgramForMimeType(const std::string& mimeType) {
  if (mimeType.empty()) return {};
  const std::vector<std::string> ids = AssociatedDesktopIds(mimeType);
  if (ids.empty()) return {};
  // GIO's default follows the user's choices, but falls back on the types
  // this one derives from: a text editor is no Google Earth.
  const TGApp preferred = AppInfo(g_app_info_get_default_for_type(mimeType.c_str(), FALSE));
  if (preferred &&
      std::find(ids.begin(), ids.end(), Text(g_app_info_get_id(preferred.get()))) != ids.end())
    return Registered(preferred.get());
  for (const std::string& id : ids)
    if (const TGApp app = LoadApp(id)) return Registered(app.get());
  // Associated, but nothing of it can run: the command of the first entry
  // still there, if any.
  TRegisteredProgram program;
  program.Found = true;
  program.DesktopId = ids.front();
  for (const std::string& id : ids) {
    const std::string file = DesktopFileOf(id);
    if (file.empty()) continue;
    if (TGKeyFile entry = LoadKeyFile(file)) {
      TGText exec(g_key_file_get_string(entry.get(), G_KEY_FILE_DESKTOP_GROUP,
                                        G_KEY_FILE_DESKTOP_KEY_EXEC, nullptr));
      program.DesktopId = id;
      program.Command = Text(exec.get());
      break;
    }
  }
  return program;
}

TRegisteredProgram TDesktopLinks::ProgramForExtension(const std::string& extension) {
  return ProgramForMimeType(MimeTypeOfExtension(extension));
}

TRegisteredProgram TDesktopLinks::ProgramForAddress(const std::string& address) {
  TGText scheme(g_uri_parse_scheme(address.c_str()));
  if (!scheme) return ProgramForExtension(WebPageExtension);
  const TGApp handler = AppInfo(g_app_info_get_default_for_uri_scheme(scheme.get()));
  return handler ? Registered(handler.get()) : TRegisteredProgram();
}

std::string TDesktopLinks::ExecutableOf(const TRegisteredProgram& program) {
  int argc = 0;
  char** argv = nullptr;
  if (program.Command.empty() ||
      !g_shell_parse_argv(program.Command.c_str(), &argc, &argv, nullptr))
    return "";
  const TGTexts words(argv);
  const std::string first = argv[0];
  if (first.find('/') != std::string::npos) return first;
  TGText found(g_find_program_in_path(first.c_str()));
  return Text(found.get());
}

bool TDesktopLinks::StartProgram(const TRegisteredProgram& program, const std::string& executable) {
  if (const TGApp app = LoadApp(program.DesktopId)) {
    Start([app] { return g_app_info_launch_uris(app.get(), nullptr, nullptr, nullptr) != FALSE; });
  } else {
    // GIO refuses the entry although its program is there (a missing
    // TryExec program): the program alone, as Windows would start it.
    Start([executable] {
      char* argv[] = {const_cast<char*>(executable.c_str()), nullptr};
      return g_spawn_async(nullptr, argv, nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr,
                           nullptr) != FALSE;
    });
  }
  return true;
}

bool TDesktopLinks::OpenWith(const TRegisteredProgram& program, const std::string& address) {
  const TGApp app = LoadApp(program.DesktopId);
  if (!app) return false;
  std::string uri = address;
  TGText scheme(g_uri_parse_scheme(address.c_str()));
  if (!scheme) {
    GFile* file = g_file_new_for_commandline_arg(address.c_str());
    uri = Text(TGText(g_file_get_uri(file)).get());
    g_object_unref(file);
  }
  Start([app, uri] {
    GList item{const_cast<char*>(uri.c_str()), nullptr, nullptr};
    return g_app_info_launch_uris(app.get(), &item, nullptr, nullptr) != FALSE;
  });
  return true;
}

bool TDesktopLinks::GoogleEarthDataFolder(std::string& folder) {
  folder.clear();
  if (!FileExists(std::string(g_get_user_config_dir()) + "/" + GeSettingsFile)) return false;
  folder = std::string(g_get_home_dir()) + "/" + GeDataFolder;
  return true;
}

bool TDesktopLinks::FileExists(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

bool TDesktopLinks::FolderExists(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

void TDesktopLinks::Start(std::function<bool()> start) {
  std::erase_if(Starts_, [](const std::future<bool>& s) {
    return s.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  });
  Starts_.push_back(std::async(std::launch::async, std::move(start)));
}

bool TDesktopLinks::WaitForStarts() {
  bool started = true;
  for (std::future<bool>& s : Starts_) started = s.get() && started;
  Starts_.clear();
  return started;
}

// The desktop's associations and launcher; no start has an owner window here.
std::unique_ptr<ILinkSystem> MakeSystemLinks(void* /*ownerWindow*/) {
  return std::make_unique<TDesktopLinks>();
}

}  // namespace marovel
