#include "widgets/Images.h"

#include <QGuiApplication>
#include <QList>
#include <QPalette>
#include <utility>

#include "widgets/ContrastIconEngine.h"
#include "widgets/FormStyle.h"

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

// What the pictures are drawn on under a dark palette: the palette's Base
// (the trees and lists) and Window (the tabs), and the popup menus' colour.
QList<QColor> DarkBackgrounds() {
  const QPalette palette = QGuiApplication::palette();
  return {palette.color(QPalette::Active, QPalette::Base),
          palette.color(QPalette::Active, QPalette::Window), FormColors().Menu};
}

QIcon Lifted(const QIcon& drawn, const QList<QColor>& backgrounds) {
  return QIcon(new TContrastIconEngine(drawn, backgrounds));
}

// The pictures as drawn, and under a dark palette with their dark strokes
// and fills lifted to stand out from the trees, lists and menus. The lifted
// set is made once for the palette's colours, again if they change.
class TImageSet {
 public:
  explicit TImageSet(QStringList names) : Names(std::move(names)) {}

  const QIcon& At(int index) {
    if (!DarkPalette()) return IconFrom(Drawn(), index);
    const QList<QColor> backgrounds = DarkBackgrounds();
    if (Dark.isEmpty() || backgrounds != DarkOn) {
      Dark.clear();
      for (const QIcon& icon : Drawn()) Dark.append(Lifted(icon, backgrounds));
      DarkOn = backgrounds;
    }
    return IconFrom(Dark, index);
  }

 private:
  const QList<QIcon>& Drawn() {
    if (Light.isEmpty())
      for (const QString& name : Names) Light.append(QIcon(ImagePath(name)));
    return Light;
  }

  QStringList Names;
  QList<QIcon> Light;
  QList<QIcon> Dark;
  QList<QColor> DarkOn;
};

}  // namespace

QString ImagePath(const QString& name) {
  InitImageResources();
  return QStringLiteral(":/images/%1." MAROVEL_IMAGE_EXTENSION).arg(name);
}

QIcon NamedImage(const QString& name) {
  const QIcon drawn(ImagePath(name));
  return DarkPalette() ? Lifted(drawn, DarkBackgrounds()) : drawn;
}

const QIcon& ItemImage(int index) {
  static TImageSet images = [] {
    QStringList names;
    for (int i = 0; i < ItemImageCount; ++i)
      names << QStringLiteral("item%1").arg(i, 2, 10, QLatin1Char('0'));
    return TImageSet(names);
  }();
  return images.At(index);
}

const QIcon& PopupImage(int index) {
  // The waypoint, route and track entries show the pictures of the lists.
  static TImageSet images({"popup00", "popup01", "popup02", "item02", "item03", "item04"});
  return images.At(index);
}

}  // namespace marovel
