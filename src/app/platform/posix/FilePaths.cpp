/*
 * Converts both ways through QFile's file name encoding; separators stay as they are.
 */
#include "platform/FilePaths.h"

#include <QByteArray>
#include <QFile>

namespace marovel {

std::string CorePath(const QString& path) {
  return QFile::encodeName(path).toStdString();
}

QString QtPath(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path));
}

}  // namespace marovel
