# Prints the program's accessible children over AT-SPI, the entries of any
# menu among them, and the tabs of its GPX lists with the selected one.
import pyatspi


def find(node, role, depth=0):
    """The first descendant of node with the role, breadth first enough for
    the window's few levels."""
    if node is None or depth > 12:
        return None
    for child in node:
        if child is not None and child.getRoleName() == role:
            return child
    for child in node:
        found = find(child, role, depth + 1)
        if found is not None:
            return found
    return None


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
    tabs = find(app, "page tab list")
    if tabs is not None:
        print("  ", tabs.getRoleName(), repr(tabs.name))
        for tab in tabs:
            selected = tab.getState().contains(pyatspi.STATE_SELECTED)
            print("     ", tab.getRoleName(), repr(tab.name), "selected" if selected else "")
