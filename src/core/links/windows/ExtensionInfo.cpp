/*
 * Follows an extension through the registry to a command-line template, then takes that template
 * apart. GetExtensionInfo merges the per-user and the machine-wide associations, both of which
 * resolve their names to templates through GetShellCommand. The resulting text later goes either
 * to CommandToExePath, which extracts just the program's path, or to BuildLaunchCommand, which
 * also fits a file name or address into the parameters. Both expand environment references and
 * look up bare program names in the system folders; nothing is cached, so each call reads the
 * registry again.
 */
#include "links/windows/ExtensionInfo.h"

#include <algorithm>

#include "common/AsciiText.h"

namespace marovel {

namespace {

// Leading and trailing blanks and control characters removed.
std::string Trim(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ') ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
  return text.substr(begin, end - begin);
}

std::string WithoutQuotes(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '"'), text.end());
  return text;
}

bool HasFolderPart(const std::string& path) {
  return path.find_first_of("\\/:") != std::string::npos;
}

// The lower-cased extension of a file name, from its last '.' after the
// last delimiter on; empty without one.
std::string LowerFileExtension(const std::string& name) {
  // A dot inside a folder name does not count: "C:\a.b\run" has its last dot before the last
  // delimiter and gives empty text, while "C:\a.b\Run.EXE" gives ".exe".
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return "";
  const size_t delimiter = name.find_last_of("\\/:");
  if (delimiter != std::string::npos && delimiter > dot) return "";
  return AsciiLowerCase(name.substr(dot));
}

// A key opened for reading, closed when it goes.
class TOpenKey {
 public:
  TOpenKey(IRegistry& registry, TRegRoot root, const std::string& path) : Registry_(registry) {
    // A failed open is remembered in Open_: Read then answers empty text, just as for a missing
    // value, and the destructor leaves the unset handle alone.
    Open_ = Registry_.OpenKey(root, path, Key_);
  }
  ~TOpenKey() {
    if (Open_) Registry_.CloseKey(Key_);
  }
  // A copy would close the same handle a second time.
  TOpenKey(const TOpenKey&) = delete;
  TOpenKey& operator=(const TOpenKey&) = delete;
  bool IsOpen() const { return Open_; }
  std::string Read(const std::string& name) {
    return Open_ ? Registry_.ReadString(Key_, name) : "";
  }

 private:
  IRegistry& Registry_;
  TRegKey Key_ = 0;
  bool Open_ = false;
};

// The end of a placeholder that starts at '|' at position at: the first
// double quote or blank after it, or the end of the text.
size_t PlaceholderEnd(const std::string& text, size_t at) {
  const size_t end = text.find_first_of("\" ", at + 1);
  return end == std::string::npos ? text.size() : end;
}

}  // namespace

TExtensionInfo TExtensionLookup::GetExtensionInfo(const std::string& extension) {
  TExtensionInfo info;
  const TUserExtInfo user = GetUserExtInfo(extension);
  const TClassesExtInfo classes = GetClassesExtInfo(extension);
  // Found depends on the keys alone, so an extension can be found and still have an empty Command;
  // callers have to test both.
  info.Found = user.Found || classes.Found;
  // The order is the precedence: the user's chosen application, the user's ProgID, the class's
  // ProgID, then the perceived type. The first non-empty template wins, so a choice whose command
  // is missing falls through to the next.
  for (const std::string* command : {&user.ApplicationCommand, &user.ProgIdCommand,
                                     &classes.ProgIdCommand, &classes.PerceivedTypeCommand}) {
    if (!command->empty()) {
      info.Command = *command;
      break;
    }
  }
  return info;
}

TUserExtInfo TExtensionLookup::GetUserExtInfo(const std::string& extension) {
  TUserExtInfo info;
  const std::string path = std::string(kUserFileExtsKey) + "\\" + extension;
  if (!Registry_.KeyExists(TRegRoot::CurrentUser, path)) return info;
  std::string application;
  {
    // The inner block closes this key before GetShellCommand opens others.
    TOpenKey key(Registry_, TRegRoot::CurrentUser, path);
    info.ProgId = key.Read("ProgID");
    application = key.Read("Application");
  }
  if (!application.empty())
    info.ApplicationCommand = GetShellCommand("Applications\\" + application).Command;
  if (!info.ProgId.empty()) info.ProgIdCommand = GetShellCommand(info.ProgId).Command;
  info.Found = true;
  return info;
}

TClassesExtInfo TExtensionLookup::GetClassesExtInfo(const std::string& extension) {
  TClassesExtInfo info;
  if (!Registry_.KeyExists(TRegRoot::ClassesRoot, extension)) return info;
  {
    TOpenKey key(Registry_, TRegRoot::ClassesRoot, extension);
    info.ProgId = key.Read("");
    info.PerceivedType = key.Read("PerceivedType");
  }
  if (!info.ProgId.empty()) info.ProgIdCommand = GetShellCommand(info.ProgId).Command;
  if (!info.PerceivedType.empty())
    info.PerceivedTypeCommand =
        GetShellCommand("SystemFileAssociations\\" + info.PerceivedType).Command;
  info.Found = true;
  return info;
}

// Walks from a class key to its template. For "htmlfile" with no default verb but an "open"
// subkey, it reads the default value of "htmlfile\shell\open\command". Found is set as soon as the
// class key exists, and the later early returns keep it with an empty Command.
TShellCommand TExtensionLookup::GetShellCommand(const std::string& key) {
  TShellCommand result;
  if (!Registry_.KeyExists(TRegRoot::ClassesRoot, key)) return result;
  result.Found = true;
  const std::string shell = key + "\\shell";
  if (!Registry_.KeyExists(TRegRoot::ClassesRoot, shell)) return result;
  std::string verb;
  {
    TOpenKey shellKey(Registry_, TRegRoot::ClassesRoot, shell);
    if (!shellKey.IsOpen()) return result;
    // The whole value is one verb name, even when it lists several.
    verb = shellKey.Read("");
  }
  // A named default verb is used even if it has no command; "open" and then "opennew" are tried
  // just when no verb is named.
  if (verb.empty()) {
    if (Registry_.KeyExists(TRegRoot::ClassesRoot, shell + "\\open"))
      verb = "open";
    else if (Registry_.KeyExists(TRegRoot::ClassesRoot, shell + "\\opennew"))
      verb = "opennew";
  }
  if (verb.empty()) return result;
  const std::string command = shell + "\\" + verb + "\\command";
  if (Registry_.KeyExists(TRegRoot::ClassesRoot, command)) {
    TOpenKey commandKey(Registry_, TRegRoot::ClassesRoot, command);
    if (commandKey.IsOpen()) result.Command = commandKey.Read("");
  }
  return result;
}

std::string TExtensionLookup::CommandToExePath(const std::string& command) {
  const std::string text = AsciiLowerCase(Trim(command));
  const size_t dot = text.find('.');
  if (dot == std::string::npos) return "";
  std::string taken;
  // The search for the end starts at the dot, so blanks in earlier folder names do not cut the
  // path: "c:\program files\b.exe" -x yields c:\program files\b.exe. Without a later blank, a
  // quote after the dot ends the path instead.
  const size_t blank = text.find(' ', dot);
  if (blank != std::string::npos) {
    taken = WithoutQuotes(text.substr(0, blank));
  } else {
    const size_t quote = text.find('"', dot);
    taken = WithoutQuotes(quote != std::string::npos ? text.substr(0, quote + 1) : text);
  }
  if (taken.empty()) return "";
  taken = ExpandEnvText(taken);
  if (HasFolderPart(taken)) return taken;
  const std::string found = FindInSystemFolders(taken);
  // A bare name found in neither folder is still returned as it is, so an empty result does not
  // stand for a failed search.
  return found.empty() ? taken : found;
}

std::string TExtensionLookup::FindInSystemFolders(const std::string& fileName) {
  // The system folder comes first and wins when both folders hold the file.
  for (const std::string& folder : {System_.SystemFolder(), System_.WindowsFolder()}) {
    // A folder that does not fit the room it is asked with is not answered.
    if (folder.empty() || folder.size() >= kMaxFolderPath) continue;
    const std::string path = folder + "\\" + fileName;
    if (System_.FileExists(path)) return path;
  }
  return "";
}

std::string TExtensionLookup::ExpandEnvText(const std::string& text) {
  std::string expanded;
  if (!System_.ExpandEnvironment(text, expanded) || expanded.size() > kMaxExpandedText) return text;
  return Trim(expanded);
}

TLaunchCommand TExtensionLookup::BuildLaunchCommand(const std::string& command,
                                                    const std::string& fileName) {
  TLaunchCommand launch;
  std::string s = ExpandEnvText(command);
  // Folding ASCII case keeps the length, so positions found in the lower-cased copy also fit s,
  // whose original case is kept for the result.
  const std::string lower = AsciiLowerCase(s);
  const size_t exe = lower.find(".exe");
  if (exe != std::string::npos) {
    const size_t after = exe + 4;
    if (after == s.size()) {
      launch.Executable = s;
    } else if (s[after] == '"' || s[after] == ' ') {
      launch.Executable = s.substr(0, after);
      // Removes the program and the one quote or blank behind it. From "C:\B\b.exe" -u "%1" the
      // executable keeps its opening quote until the next step, and -u "%1" is left as parameters
      // after trimming.
      s.erase(0, after + 1);
      if (!launch.Executable.empty() && launch.Executable.front() == '"')
        launch.Executable.erase(0, 1);
      launch.Parameters = s;
    }
    // Unlike in CommandToExePath, a bare name found in neither folder becomes empty here.
    if (!launch.Executable.empty() && !HasFolderPart(launch.Executable))
      launch.Executable = Trim(FindInSystemFolders(launch.Executable));
    launch.Parameters = Trim(launch.Parameters);
    // Placeholders are marked with '|' before the name goes in, so a '%' within an address, as in
    // "%20", is not taken for one.
    std::replace(launch.Parameters.begin(), launch.Parameters.end(), '%', '|');
    launch.Found = true;
  }

  std::string& params = launch.Parameters;
  if (!params.empty()) {
    const size_t first = params.find('|');
    if (first == std::string::npos) {
      if (params.back() != ' ') params += ' ';
      // With no placeholder the name is appended in quotes, its own quotes doubled: -new and a.htm
      // become -new "a.htm".
      std::string quoted = "\"";
      for (char c : fileName) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
      params += quoted + '"';
    } else {
      // Just the placeholder is replaced, so quotes around it stay: -u "|1" becomes -u "a.htm".
      params.replace(first, PlaceholderEnd(params, first) - first, fileName);
      // Further placeholders are looked for after the name only: a '|' of a
      // web address is part of the address.
      size_t from = first + fileName.size();
      for (size_t at; (at = params.find('|', from)) != std::string::npos;) {
        size_t end = PlaceholderEnd(params, at);
        if (end < params.size() && params[end] == '"') ++end;  // through the closing quote
        params.erase(at, end - at);
        // The opening quote goes too, as its partner was erased above: "a.htm" "|2" shrinks to
        // "a.htm". Decrementing at keeps the next search from skipping a character.
        if (at > 0 && params[at - 1] == '"') params.erase(--at, 1);
        from = at;
      }
    }
    params = Trim(params);
  } else if (!launch.Executable.empty()) {
    params = fileName;
    launch.Found = true;
  } else if (LowerFileExtension(fileName) == ".exe") {
    // Reached when the template gave neither executable nor parameters; a name ending in ".exe" is
    // then started itself.
    launch.Executable = fileName;
    launch.Found = true;
  }
  return launch;
}

}  // namespace marovel
