/*
 * Makes open menus and the tabs of a TMultiRowTabBar visible to assistive tools.
 * InstallAccessibleApplication() registers a factory that Qt calls with an object whose interface
 * is wanted; it answers for the application and for these tab bars. The tab bar's interface
 * creates one interface per tab on demand, keeps it registered under an id and deletes it in its
 * own destructor. The tabs store only the bar and an index and read captions, places and states
 * from the bar at each call.
 */
#include "shell/Accessibility.h"

#include <QAccessible>
#include <QAccessibleApplication>
#include <QAccessibleWidget>
#include <QApplication>
#include <QHash>
#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <utility>

#include "widgets/MultiRowTabBar.h"

namespace marovel {
namespace {

// The application's own children (its windows) followed by the menus that
// are open.
class TAccessibleApplication final : public QAccessibleApplication {
 public:
  // The menus are numbered after the base class's children, and child() and indexOfChild() must
  // use the same numbering. With two windows and one open menu the count is 3 and the menu has
  // index 2.
  int childCount() const override {
    return QAccessibleApplication::childCount() + static_cast<int>(OpenMenus().size());
  }

  QAccessibleInterface* child(int index) const override {
    const int own = QAccessibleApplication::childCount();
    if (index < own) return QAccessibleApplication::child(index);
    const QList<QMenu*> menus = OpenMenus();
    // The menus are listed afresh on each call, so one may have closed since the caller asked for
    // the count.
    if (index - own >= menus.size()) return nullptr;
    return QAccessible::queryAccessibleInterface(menus.at(index - own));
  }

  int indexOfChild(const QAccessibleInterface* child) const override {
    const int own = QAccessibleApplication::indexOfChild(child);
    if (own >= 0 || child == nullptr) return own;
    // An object that is not a menu casts to null, which the list never holds, so the result is -1.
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

// One tab of a TMultiRowTabBar: a page tab named by its caption, selected
// when it is the current one, where the bar draws it, pressed to show it.
class TAccessibleTab final : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  TAccessibleTab(TMultiRowTabBar* bar, int index) : Bar_(bar), Index_(index) {}

  // Checked against the live bar: the interface turns invalid when the bar is destroyed or has too
  // few tabs left. The index is a position and does not follow a tab that moves.
  bool isValid() const override { return Bar_ != nullptr && Index_ < Bar_->count(); }
  // A tab has no QObject of its own, so Qt cannot find its interface through one;
  // TAccessibleTabBar::child() registers it by id instead.
  QObject* object() const override { return nullptr; }
  QWindow* window() const override {
    return Bar_ != nullptr ? Bar_->window()->windowHandle() : nullptr;
  }
  QAccessibleInterface* parent() const override {
    return QAccessible::queryAccessibleInterface(Bar_.data());
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessible::Role role() const override { return QAccessible::PageTab; }

  QString text(QAccessible::Text t) const override {
    if (!isValid()) return QString();
    // Drops the shortcut marks, so "&Map" is read as "Map". tabText() returns a copy, and the
    // bar's caption stays as it is.
    if (t == QAccessible::Name) return Bar_->tabText(Index_).remove(QLatin1Char('&'));
    if (t == QAccessible::Description) return Bar_->tabToolTip(Index_);
    return QString();
  }
  void setText(QAccessible::Text, const QString&) override {}

  QRect rect() const override {
    if (!isValid()) return QRect();
    const QRect tab = Bar_->RowTabRect(Index_);
    // Accessibility works in screen coordinates, while RowTabRect() is relative to the bar.
    return QRect(Bar_->mapToGlobal(tab.topLeft()), tab.size());
  }

  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) {
      s.invalid = true;
      return s;
    }
    s.selectable = true;
    s.focusable = true;
    s.selected = Index_ == Bar_->currentIndex();
    // The keyboard focus belongs to the bar as a whole, so its current tab reports it.
    s.focused = s.selected && Bar_->hasFocus();
    s.disabled = !Bar_->isEnabled() || !Bar_->isTabEnabled(Index_);
    s.invisible = !Bar_->isVisible();
    return s;
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    // The cast matters because the class has two bases: the caller uses the untyped pointer as an
    // action interface, so it must point to that base.
    if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
  }
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    if (name == pressAction() && isValid()) Bar_->setCurrentIndex(Index_);
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QPointer<TMultiRowTabBar> Bar_;
  int Index_;
};

// A TMultiRowTabBar: a page tab list, named by the bar's accessible name,
// with a page tab per tab.
class TAccessibleTabBar final : public QAccessibleWidget {
 public:
  explicit TAccessibleTabBar(TMultiRowTabBar* bar)
      : QAccessibleWidget(bar, QAccessible::PageTabList) {}
  // Qt drops an interface together with its QObject, but the tabs have none, so they are deleted
  // here.
  ~TAccessibleTabBar() override {
    for (const QAccessible::Id id : std::as_const(Tabs_))
      QAccessible::deleteAccessibleInterface(id);
  }

  int childCount() const override { return Bar()->count(); }

  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= Bar()->count()) return nullptr;
    // The same index gives the same interface on each call, which lets indexOfChild() compare
    // pointers.
    if (const auto it = Tabs_.constFind(index); it != Tabs_.constEnd())
      return QAccessible::accessibleInterface(*it);
    auto* tab = new TAccessibleTab(Bar(), index);
    Tabs_.insert(index, QAccessible::registerAccessibleInterface(tab));
    return tab;
  }

  // Finds only tabs that child() has already handed out; others give -1.
  int indexOfChild(const QAccessibleInterface* child) const override {
    for (auto it = Tabs_.constBegin(); it != Tabs_.constEnd(); ++it)
      if (QAccessible::accessibleInterface(it.value()) == child) return it.key();
    return -1;
  }

  QAccessibleInterface* childAt(int x, int y) const override {
    // child() turns an index outside the tabs into null.
    return child(Bar()->RowTabAt(Bar()->mapFromGlobal(QPoint(x, y))));
  }

 private:
  // The cast holds because the constructor accepts only a TMultiRowTabBar.
  TMultiRowTabBar* Bar() const { return static_cast<TMultiRowTabBar*>(widget()); }

  // Tab index to registered id; mutable because the const child() fills it.
  mutable QHash<int, QAccessible::Id> Tabs_;
};

QAccessibleInterface* AccessibleFactory(const QString&, QObject* object) {
  // Without the null check, a null object would equal qApp while no application exists.
  if (object != nullptr && object == qApp) return new TAccessibleApplication;
  if (auto* bar = qobject_cast<TMultiRowTabBar*>(object)) return new TAccessibleTabBar(bar);
  return nullptr;
}

}  // namespace

// Call this before anything asks for the application's interface, because Qt keeps the one it made
// first. Further calls do nothing.
void InstallAccessibleApplication() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(AccessibleFactory);
}

}  // namespace marovel
