#include "platform/FilePaths.h"

#include <QDir>

namespace marovel {

// The core's file calls on Windows take UTF-8 and call the wide API: every
// name the system can hold goes through, whatever the ANSI code page. The
// core (and what it shows) has Windows' backslashes; Qt has forward slashes.
std::string CorePath(const QString& path) {
  return QDir::toNativeSeparators(path).toStdString();
}

QString QtPath(const std::string& path) {
  return QDir::fromNativeSeparators(QString::fromStdString(path));
}

}  // namespace marovel
