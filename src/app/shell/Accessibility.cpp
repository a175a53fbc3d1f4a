#include "shell/Accessibility.h"

#include <QAccessible>
#include <QAccessibleApplication>
#include <QApplication>
#include <QMenu>
#include <QWidget>

namespace marovel {
namespace {

// The application's own children (its windows) followed by the menus that
// are open.
class TAccessibleApplication final : public QAccessibleApplication {
 public:
  int childCount() const override {
    return QAccessibleApplication::childCount() + static_cast<int>(OpenMenus().size());
  }

  QAccessibleInterface* child(int index) const override {
    const int own = QAccessibleApplication::childCount();
    if (index < own) return QAccessibleApplication::child(index);
    const QList<QMenu*> menus = OpenMenus();
    if (index - own >= menus.size()) return nullptr;
    return QAccessible::queryAccessibleInterface(menus.at(index - own));
  }

  int indexOfChild(const QAccessibleInterface* child) const override {
    const int own = QAccessibleApplication::indexOfChild(child);
    if (own >= 0 || child == nullptr) return own;
    const int menu = static_cast<int>(OpenMenus().indexOf(qobject_cast<QMenu*>(child->object())));
    return menu < 0 ? -1 : QAccessibleApplication::childCount() + menu;
  }

 private:
  static QList<QMenu*> OpenMenus() {
    QList<QMenu*> menus;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* menu = qobject_cast<QMenu*>(w);
      if (menu != nullptr && menu->isVisible()) menus << menu;
    }
    return menus;
  }
};

QAccessibleInterface* AccessibleFactory(const QString&, QObject* object) {
  if (object != nullptr && object == qApp) return new TAccessibleApplication;
  return nullptr;
}

}  // namespace

void InstallAccessibleApplication() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(AccessibleFactory);
}

}  // namespace marovel
