#include "platform/FilePaths.h"

namespace marovel {

// The core's file calls on Windows take UTF-8 and call the wide API: every
// name the system can hold goes through, whatever the ANSI code page.
std::string CorePath(const QString& path) {
  return path.toStdString();
}

QString QtPath(const std::string& path) {
  return QString::fromStdString(path);
}

}  // namespace marovel
