# Prints the program's accessible children over AT-SPI, and the entries of
# any menu among them.
import pyatspi

for app in pyatspi.Registry.getDesktop(0):
    if app is None or "marovel" not in (app.name or "").lower():
        continue
    print("application", app.name)
    for child in app:
        print("  ", child.getRoleName(), repr(child.name))
        if child.getRoleName() in ("popup menu", "menu"):
            for entry in child:
                showing = entry.getState().contains(pyatspi.STATE_SHOWING)
                print("     ", entry.getRoleName(), repr(entry.name), "showing" if showing else "")
