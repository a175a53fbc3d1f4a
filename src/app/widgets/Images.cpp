#include "widgets/Images.h"

#include <QList>

// The resources live in a static library: their registration function has to
// be referenced from code that is linked, and Q_INIT_RESOURCE only works
// outside a namespace.
static void InitImageResources() {
  static const bool done = [] {
    Q_INIT_RESOURCE(marovel);
    return true;
  }();
  (void)done;
}

namespace marovel {
namespace {

const QIcon& IconFrom(const QList<QIcon>& icons, int index) {
  static const QIcon none;
  if (index < 0 || index >= icons.size()) return none;
  return icons[index];
}

QList<QIcon> LoadIcons(const QStringList& names) {
  QList<QIcon> icons;
  for (const QString& name : names) icons.append(NamedImage(name));
  return icons;
}

}  // namespace

QString ImagePath(const QString& name) {
  InitImageResources();
  return QStringLiteral(":/images/%1." MAROVEL_IMAGE_EXTENSION).arg(name);
}

QIcon NamedImage(const QString& name) {
  return QIcon(ImagePath(name));
}

const QIcon& ItemImage(int index) {
  static const QList<QIcon> icons = [] {
    QStringList names;
    for (int i = 0; i < ItemImageCount; ++i)
      names << QStringLiteral("item%1").arg(i, 2, 10, QLatin1Char('0'));
    return LoadIcons(names);
  }();
  return IconFrom(icons, index);
}

const QIcon& PopupImage(int index) {
  // The waypoint, route and track entries show the pictures of the lists.
  static const QList<QIcon> icons =
      LoadIcons({"popup00", "popup01", "popup02", "item02", "item03", "item04"});
  return IconFrom(icons, index);
}

}  // namespace marovel
