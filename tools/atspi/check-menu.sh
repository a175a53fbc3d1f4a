#!/usr/bin/env bash
# Opens the KML tree's menu in the window under Xvfb and prints what a screen
# reader finds of the program over AT-SPI while the menu is open and after it
# has closed, and the GPX lists' tabs with the selected one. Not part of the tests: it needs a session bus and the AT-SPI
# bus, which Debian's at-spi2-core, python3-pyatspi, dbus, xdotool and xvfb
# provide.
#   tools/atspi/check-menu.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
if [ -z "${INNER:-}" ]; then
  export INNER=1
  exec xvfb-run -a -s "-screen 0 1280x900x24" dbus-run-session "$0" "$build"
fi
/usr/libexec/at-spi-bus-launcher --launch-immediately &
bus=$!
sleep 1
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
# No online notice over the menu.
export MAROVEL_NOTICE_URL=off
"$build/src/app/marovel" tests/data/trip.kml &
app=$!
trap 'kill $app $bus 2>/dev/null || true' EXIT
sleep 3
# The main window: Qt's helper windows carry the program's name too.
win=$(xdotool search --onlyvisible --name '^Marovel$' | head -1)
# Into the tree, then its menu from the keyboard.
xdotool windowfocus "$win" 2>/dev/null || true
xdotool mousemove --window "$win" 150 200 click 1
sleep 0.5
xdotool key Down Down
sleep 0.3
xdotool key Menu
sleep 1
echo "menu open:"
/usr/bin/python3 tools/atspi/list_menu.py
xdotool key Escape
sleep 0.5
echo "menu closed:"
/usr/bin/python3 tools/atspi/list_menu.py
