// File names between Qt's QString and the core's std::string: the core
// takes what the system's file calls take (the locale's 8-bit encoding on
// POSIX systems, UTF-8 on Windows, where the core calls the wide API) with
// the system's separators (backslashes on Windows, forward slashes in Qt).
#pragma once

#include <QString>
#include <string>

namespace marovel {

std::string CorePath(const QString& path);
QString QtPath(const std::string& path);

}  // namespace marovel
