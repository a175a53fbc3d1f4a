#!/bin/sh
# Runs a Windows program under wine: the emulator through which CTest (and
# CMake) start what the mingw-w64 toolchain builds.
#   cmake/wine-run.sh PROGRAM.exe [ARGUMENT...]
# The mingw runtime's DLLs (libstdc++, libgcc, winpthread) and zlib1.dll are
# found in the compilers' own folders, ahead of any WINEPATH given. Wine's
# own messages are off unless WINEDEBUG says otherwise. WINEPREFIX should
# name a prefix made beforehand, whose wine server is kept running outside
# CTest's output pipes (scripts/dev.sh does both): a server started from
# here would hold CTest's pipe open until it quits.
set -e
cxx=x86_64-w64-mingw32-g++-posix
dlls=
for dll in libstdc++-6.dll libwinpthread-1.dll; do
  dir=$(dirname "$(readlink -f "$($cxx -print-file-name=$dll)")")
  dlls="${dlls:+$dlls;}Z:$(echo "$dir" | tr / '\\')"
done
export WINEPATH="$dlls${WINEPATH:+;$WINEPATH}"
export WINEDEBUG="${WINEDEBUG:--all}"
# No prompts to install wine's Mono and Gecko.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
exec wine "$@"
