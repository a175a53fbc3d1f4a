#!/usr/bin/env bash
# Sets up a Debian 12 machine for Marovel, builds it, and runs it or its tests.
#   scripts/dev.sh run    install what is missing, build, start marovel
#   scripts/dev.sh test   install what is missing, build, run every test
#   scripts/dev.sh asan   the same tests built with AddressSanitizer and UBSan
#   scripts/dev.sh package       build the Debian package build-package/marovel_*.deb
#                                and check its contents
#   scripts/dev.sh package-test  the same, then install it with apt-get, check what
#                                the desktop learned of it, and remove it again
#   scripts/dev.sh fuzz [SECONDS]  build the libFuzzer targets of fuzz/ with clang
#                                and run each for SECONDS (60 by default)
#   scripts/dev.sh windows-deps  install the cross compilers and wine, and build
#                                libxml2 and GoogleTest for Windows into the
#                                Windows cache (see below)
#   scripts/dev.sh windows-qt    the same, then build Qt for Windows into it
#                                (long: about 40 minutes on two cores)
#   scripts/dev.sh windows-ctest DIR [CTEST OPTIONS]  run the tests of a tree
#                                cross-built for Windows under wine
#   scripts/dev.sh windows       windows-deps, then build the core, marovel-cli.exe
#                                and the core tests for Windows (build-windows/),
#                                and marovel.exe (build-windows-app/) when Qt for
#                                Windows is in the cache, run the tests under
#                                wine, check marovel-cli.exe against the Linux
#                                build, and make dist/marovel-VERSION-win64.zip
#   scripts/dev.sh setup  only install what is missing
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-qpa-plugins
  libxml2-dev libxml2-utils zlib1g-dev libglib2.0-dev shared-mime-info
  libgtest-dev libgmock-dev libbenchmark-dev
  clang-format python3 time unzip gpsbabel
  xvfb xauth fonts-dejavu-core librsvg2-bin
)
# What building and checking the Debian package needs besides.
PACKAGE_TOOLS=(dpkg-dev desktop-file-utils appstream groff-base)
# What the installed package is checked with: the desktop's MIME and icon
# caches, updated by these packages' triggers, and xdg-mime with the MIME
# database reader it uses outside a desktop session.
INSTALL_TOOLS=(shared-mime-info hicolor-icon-theme gtk-update-icon-cache xdg-utils
  libfile-mimeinfo-perl)

# What the fuzz targets are built with.
FUZZ_TOOLS=(clang-14 libclang-rt-14-dev)

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

setup() {  # setup [PACKAGE...]: PACKAGES and the ones given
  local missing=()
  for p in "${PACKAGES[@]}" "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

build() {  # build DIR [cmake options...]
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DMAROVEL_WERROR=ON "$@" >/dev/null
  cmake --build "$dir"
}

run_tests() {  # run_tests DIR
  QT_QPA_PLATFORM=offscreen ctest --test-dir "$1" --output-on-failure -j "$(nproc)"
}

fail() {
  echo "package: $*" >&2
  exit 1
}

# Every file of the package.
APP_ID=com.brelmont.Marovel
ICON_SIZES=(16 22 24 32 48 64 128 256 512)
package_files() {
  echo usr/bin/marovel
  echo usr/bin/marovel-cli
  echo "usr/share/applications/$APP_ID.desktop"
  echo "usr/share/metainfo/$APP_ID.metainfo.xml"
  echo "usr/share/icons/hicolor/scalable/apps/$APP_ID.svg"
  for s in "${ICON_SIZES[@]}"; do echo "usr/share/icons/hicolor/${s}x$s/apps/$APP_ID.png"; done
  echo usr/share/man/man1/marovel.1.gz
  echo usr/share/man/man1/marovel-cli.1.gz
  echo usr/share/bash-completion/completions/marovel-cli
}

# A scratch folder for the checks, and the package removed again when a check
# of the installed package fails.
WORK=
INSTALLED=
apt_get() {
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get -y -qq "$@" >/dev/null
}
cleanup() {
  [ -z "$INSTALLED" ] || apt_get remove marovel || true
  [ -z "$WORK" ] || rm -rf "$WORK"
}

# Builds the package as Debian builds its own: with dpkg-buildflags' compiler
# and linker flags (hardening included) and no build type of CMake's; and, as
# distributions do with update checks, without the online notices (and
# without the preview's map tiles: no network code at all).
package() {
  local dir=build-package
  local cxxflags ldflags
  cxxflags="$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CXXFLAGS)"
  cxxflags+=" $(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CPPFLAGS)"
  ldflags="$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get LDFLAGS)"
  build "$dir" -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS="$cxxflags" \
    -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DMAROVEL_BUILD_TESTS=OFF -DMAROVEL_BUILD_BENCH=OFF \
    -DMAROVEL_ONLINE_NOTICES=OFF -DMAROVEL_MAP_TILES=OFF
  rm -f "$dir"/marovel_*.deb
  (cd "$dir" && cpack -G DEB >/dev/null)
  DEB=$(echo "$dir"/marovel_*.deb)
  [ -f "$DEB" ] || fail "no package was made in $dir"
  # The program's version, without the package's revision.
  VERSION=$(dpkg-deb -f "$DEB" Version)
  VERSION=${VERSION%-*}
  check_package
  echo "$DEB"
}

# Checks the package's control fields and contents, from a copy unpacked into a
# temporary folder.
check_package() {
  local root=$WORK/root
  dpkg-deb -x "$DEB" "$root"

  for program in marovel marovel-cli; do
    [ "$("$root/usr/bin/$program" --version)" = "$program $VERSION" ] ||
      fail "the unpacked $program does not answer version $VERSION"
  done
  [ "$(dpkg-deb -f "$DEB" Package)" = marovel ] || fail "package name"
  # Depends as package names between blanks, without versions.
  local depends
  depends=" $(dpkg-deb -f "$DEB" Depends | sed 's/ *([^)]*)//g; s/,/ /g') "
  for lib in libqt6widgets6 libqt6svg6 libxml2 zlib1g libc6; do
    [[ "$depends" == *" $lib "* ]] || fail "Depends lacks $lib: $depends"
  done

  # No online notices: no network library, not the notice file's address, and
  # the description and the manual page say so.
  local needed description manual
  needed=$(readelf -d "$root/usr/bin/marovel")
  description=$(dpkg-deb -f "$DEB" Description)
  manual=$(zcat "$root/usr/share/man/man1/marovel.1.gz")
  [[ "$depends" != *" libqt6network6 "* ]] || fail "Depends names libqt6network6: $depends"
  [[ "$needed" != *libQt6Network* ]] || fail "the packaged marovel links Qt Network"
  ! grep -aq 'marovel/notice\.ini' "$root/usr/bin/marovel" ||
    fail "the packaged marovel holds the notice file's address"
  [[ "$description" == *"leaves out the online notices"* ]] ||
    fail "the description does not say that the online notices are left out"
  [[ "$manual" == *"leaves out the online notices"* ]] ||
    fail "the manual page does not say that the online notices are left out"

  # Exactly the expected files; the test-only marovel-shot is not shipped.
  diff -u <(package_files | sort) <(cd "$root" && find . -type f | sed 's|^\./||' | sort) ||
    fail "the package holds other files than expected"
  for s in "${ICON_SIZES[@]}"; do
    python3 - "$root/usr/share/icons/hicolor/${s}x$s/apps/$APP_ID.png" "$s" <<'PY' ||
import struct, sys
head = open(sys.argv[1], "rb").read(24)
size = int(sys.argv[2])
sys.exit(head[:8] != b"\x89PNG\r\n\x1a\n" or struct.unpack(">II", head[16:24]) != (size, size))
PY
      fail "the ${s}x$s icon is not a $s x $s PNG"
  done

  # The validators, warnings included.
  local out
  out=$(desktop-file-validate "$root/usr/share/applications/$APP_ID.desktop" 2>&1) &&
    [ -z "$out" ] || fail "desktop entry: $out"
  appstreamcli validate --no-net "$root/usr/share/metainfo/$APP_ID.metainfo.xml" >/dev/null ||
    fail "metainfo: $(appstreamcli validate --no-net "$root/usr/share/metainfo/$APP_ID.metainfo.xml")"
  for page in marovel marovel-cli; do
    out=$(zcat "$root/usr/share/man/man1/$page.1.gz" | groff -man -ww -z -Tutf8 2>&1) &&
      [ -z "$out" ] || fail "manual page $page: $out"
  done

  check_completion "$root/usr/share/bash-completion/completions/marovel-cli"

  # The unpacked programs run: marovel-cli reads a KMZ file with its tree.
  "$root/usr/bin/marovel-cli" tree tests/data/trip.kmz | grep -qx '\[0\] Sierra weekend' ||
    fail "the packaged marovel-cli does not read tests/data/trip.kmz"
}

# The bash completion of marovel-cli offers its commands, the options of
# convert, and of the files of a folder the KML and KMZ ones (and folders).
check_completion() {  # check_completion FILE
  local file=$1 folder out
  bash -n "$file" || fail "the bash completion is not valid bash"
  folder=$(mktemp -d)
  touch "$folder/a.kml" "$folder/b.KMZ" "$folder/c.gpx" "$folder/d.txt"
  mkdir "$folder/sub"
  complete_words() {
    (cd "$folder" && bash --norc -c '
      source "$1"
      shift
      COMP_WORDS=("$@")
      COMP_CWORD=$(($# - 1))
      _marovel_cli
      printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "
    ' _ "$file" "$@" 2>&1)
  }
  out=$(complete_words marovel-cli c)
  [ "$out" = "convert " ] || fail "completion of 'marovel-cli c': $out"
  out=$(complete_words marovel-cli convert --p)
  [ "$out" = "--paths " ] || fail "completion of 'convert --p': $out"
  out=$(complete_words marovel-cli convert --paths r)
  [ "$out" = "route " ] || fail "completion of 'convert --paths r': $out"
  out=$(complete_words marovel-cli convert "")
  [ "$out" = "a.kml b.KMZ sub " ] || fail "completion of convert's files: $out"
  out=$(complete_words marovel-cli convert a.kml -o "")
  [ "$out" = "c.gpx sub " ] || fail "completion of -o: $out"
  out=$(complete_words marovel-cli gpx a.kml out.gpx add-every)
  [ "$out" = "add-everything " ] || fail "completion of a gpx action: $out"
  rm -rf "$folder"
}

# Installs the package on this machine, checks what the desktop learned of it,
# and removes it.
install_test() {
  local kml=application/vnd.google-earth.kml+xml kmz=application/vnd.google-earth.kmz
  INSTALLED=1
  apt_get install "./$DEB"

  [ "$(/usr/bin/marovel-cli --version)" = "marovel-cli $VERSION" ] ||
    fail "the installed marovel-cli does not answer version $VERSION"
  for f in $(package_files); do [ -f "/$f" ] || fail "/$f is not installed"; done
  # The triggers of desktop-file-utils and of the icon theme ran.
  for t in "$kml" "$kmz"; do
    grep -q "^$t=.*$APP_ID.desktop" /usr/share/applications/mimeinfo.cache ||
      fail "mimeinfo.cache does not offer Marovel for $t"
  done
  grep -aq "$APP_ID" /usr/share/icons/hicolor/icon-theme.cache || fail "the icon cache lacks the icon"
  # The MIME database knows .kml files; Marovel becomes their default application.
  local home=$WORK/home
  mkdir "$home"
  [ "$(HOME=$home xdg-mime query filetype tests/data/trip.kml)" = "$kml" ] ||
    fail "xdg-mime does not take trip.kml for $kml"
  HOME=$home XDG_CONFIG_HOME=$home/.config xdg-mime default "$APP_ID.desktop" "$kml"
  [ "$(HOME=$home XDG_CONFIG_HOME=$home/.config xdg-mime query default "$kml")" = "$APP_ID.desktop" ] ||
    fail "xdg-mime does not give Marovel as the default for $kml"

  apt_get remove marovel
  INSTALLED=
  for f in $(package_files); do [ ! -e "/$f" ] || fail "/$f stays after removal"; done
  ! grep -qs "$APP_ID" /usr/share/applications/mimeinfo.cache ||
    fail "mimeinfo.cache still offers Marovel after removal"
  echo "package: installed, checked and removed $DEB"
}

# Builds the fuzz targets in build-fuzz and runs each for the given seconds on
# a scratch copy of its seeds and regression inputs (build-fuzz/run/TARGET/corpus),
# so the repository's inputs stay as they are. A target that finds a fault
# leaves the input in build-fuzz/run/TARGET/artifacts, which the next run
# empties: the input and the log are kept in build-fuzz/found/TARGET/, named
# after the moment of the run, which no run removes. Each target's slowest
# input is printed at the end of its run (libFuzzer counts whole seconds; one
# of a second or more is kept in found/ as well: a slow path to look at). The
# run goes on with the other targets and fails at the end.
fuzz() {  # fuzz SECONDS
  local seconds=$1 dir=build-fuzz failed=()
  CC=clang-14 CXX=clang++-14 cmake -S . -B "$dir" -G Ninja -DMAROVEL_WERROR=ON -DMAROVEL_FUZZ=ON \
    -DMAROVEL_BUILD_APP=OFF -DMAROVEL_BUILD_TESTS=OFF -DMAROVEL_BUILD_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  # The targets as fuzz/CMakeLists.txt lists them.
  local targets=()
  mapfile -t targets <"$dir/fuzz/targets.txt"
  cmake --build "$dir" --target "${targets[@]/#/fuzz_}"
  local stamp
  stamp=$(date +%Y%m%d-%H%M%S)
  for t in "${targets[@]}"; do
    # The scratch corpus grows from run to run; the seeds and regression
    # inputs are copied in afresh each time.
    local run=$dir/run/$t found=$dir/found/$t
    rm -rf "$run/artifacts" "$run/tmp"
    mkdir -p "$run/corpus" "$run/artifacts" "$run/tmp"
    cp fuzz/corpus/"$t"/* "$run/corpus/"
    cp fuzz/regressions/"$t"/* "$run/corpus/" 2>/dev/null || true
    echo "fuzz: $t for ${seconds}s"
    # Leaks are checked at the end of each input; the timeout catches inputs
    # that make a parser hang, the memory limit those that make it swell; an
    # input that takes a second or more is written as a slow unit. The
    # targets' scratch files go to the run's own temporary folder, so that a
    # crash leaves nothing in the system's.
    local status=0
    TMPDIR=$PWD/$run/tmp ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
      "$dir/fuzz/fuzz_$t" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=20 \
      -report_slow_units=1 -print_final_stats=1 -artifact_prefix="$run/artifacts/" \
      "$run/corpus" >"$run/log" 2>&1 || status=$?
    # What the run wrote is kept before the next run empties its folder.
    local kept=()
    for a in "$run"/artifacts/*; do
      [ -f "$a" ] || continue
      mkdir -p "$found"
      cp "$a" "$found/$stamp-$(basename "$a")"
      kept+=("$found/$stamp-$(basename "$a")")
    done
    if ((status != 0)); then
      failed+=("$t")
      mkdir -p "$found"
      cp "$run/log" "$found/$stamp.log"
      local inputs=""
      for k in "${kept[@]}"; do
        if [[ $(basename "$k") != *slow-unit-* ]]; then inputs+=" $k"; fi
      done
      echo "fuzz: $t FOUND A FAULT; input kept as${inputs:- (none written, see the log)};" \
        "log: $found/$stamp.log" >&2
      grep -aE 'violated|ERROR|SUMMARY' "$run/log" | head -5 >&2
    else
      grep -aE '^stat::number_of_executed_units' "$run/log" || true
    fi
    local slowest slow=""
    slowest=$(grep -aE '^stat::slowest_unit_time_sec' "$run/log" | tail -1 | awk '{print $2}')
    for k in "${kept[@]}"; do
      if [[ $(basename "$k") == *slow-unit-* ]]; then slow=$k; fi
    done
    echo "fuzz: $t slowest input: ${slowest:-?} s${slow:+, kept as $slow}"
  done
  if ((${#failed[@]})); then
    echo "fuzz: faults found by: ${failed[*]}" >&2
    return 1
  fi
  echo "fuzz: every target ran ${seconds}s clean"
}

# Windows: everything is cross-built on this machine with Debian's mingw-w64
# compilers and run under wine. What Windows builds need besides the compilers
# (libxml2 and GoogleTest, and Qt for the window) is built once into a cache
# outside the clone, shared by every clone and kept between runs:
#   ${MAROVEL_WINDOWS_CACHE:-${XDG_CACHE_HOME:-~/.cache}/marovel-windows}
#     apt/       a private list of Debian's source packages (the system's apt
#                configuration is left alone)
#     src/       the unpacked source packages: libxml2, qt6-base
#     build/     their build logs, and Qt's build folder until Qt is installed
#                (an interrupted Qt build goes on where it stopped)
#     deps/      libxml2 and GoogleTest for Windows, static
#     qt6/       Qt for Windows (Core, Gui, Widgets, Network, Test)
#     stamps/    what is built, with the version and recipe it was built from
#     wine/      the wine prefix of the tests
# A step whose stamp matches is skipped; remove a stamp (or the cache) to
# build that part again.
WINDOWS_TOOLS=(gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  mingw-w64-x86-64-dev libz-mingw-w64-dev wine wine64 dpkg-dev perl xvfb xauth xdotool)
WIN_CACHE=${MAROVEL_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/marovel-windows}
# The cache's builds use a copy of the toolchain file (and its wine wrapper)
# kept in the cache, so that they do not depend on where the clone that
# started them lies: Qt's CMake files name it.
WIN_TOOLCHAIN=$WIN_CACHE/mingw-w64-x86_64.cmake
WIN_DEPS=$WIN_CACHE/deps
WIN_QT=$WIN_CACHE/qt6
# The versions of the recipes below: raising one builds that part again.
WIN_LIBXML2_RECIPE=1
WIN_GTEST_RECIPE=1
WIN_QT_RECIPE=2

win_log() {
  echo "windows: $*"
}

win_stamp_ok() {  # win_stamp_ok NAME KEY: NAME was built as KEY says
  [ "$(cat "$WIN_CACHE/stamps/$1" 2>/dev/null)" = "$2" ]
}

win_stamp() {  # win_stamp NAME KEY
  mkdir -p "$WIN_CACHE/stamps"
  echo "$2" >"$WIN_CACHE/stamps/$1"
}

# apt-get with the cache's own source list and package indexes: the system's
# sources, indexes and package caches are neither read nor written.
win_apt() {
  local apt=$WIN_CACHE/apt
  apt-get -o Dir::Etc::sourcelist="$apt/sources.list" -o Dir::Etc::sourceparts="$apt/sources.list.d" \
    -o Dir::State::Lists="$apt/lists" -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache= \
    -o APT::Sandbox::User="$(id -un)" "$@"
}

# Fetches and unpacks Debian's source package PACKAGE into src/PACKAGE once;
# its version is in src/PACKAGE.version.
win_source() {  # win_source PACKAGE
  local pkg=$1 src=$WIN_CACHE/src
  local version
  version=$(cat "$src/$pkg.version" 2>/dev/null || true)
  if [ -n "$version" ] && win_stamp_ok "src-$pkg" "$version" && [ -d "$src/$pkg" ]; then
    return
  fi
  local apt=$WIN_CACHE/apt codename
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  mkdir -p "$apt/sources.list.d" "$apt/lists/partial"
  local keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  cat >"$apt/sources.list" <<EOF
deb-src [signed-by=$keyring] http://deb.debian.org/debian $codename main
deb-src [signed-by=$keyring] http://deb.debian.org/debian $codename-updates main
deb-src [signed-by=$keyring] http://deb.debian.org/debian-security $codename-security main
EOF
  win_log "fetching Debian's source package $pkg"
  win_apt -qq update
  rm -rf "$src/$pkg" "$src/$pkg.fetch"
  mkdir -p "$src/$pkg.fetch"
  (cd "$src/$pkg.fetch" && win_apt -qq source "$pkg" >/dev/null)
  local dsc dir
  dsc=$(echo "$src/$pkg.fetch/${pkg}_"*.dsc)
  [ -f "$dsc" ] || { echo "windows: no source package $pkg was fetched" >&2; exit 1; }
  version=$(sed -n 's/^Version: //p' "$dsc")
  dir=$(find "$src/$pkg.fetch" -mindepth 1 -maxdepth 1 -type d)
  mv "$dir" "$src/$pkg"
  rm -rf "$src/$pkg.fetch"
  echo "$version" >"$src/$pkg.version"
  win_stamp "src-$pkg" "$version"
}

# Builds the CMake project in SOURCE for Windows, static and optimised, with
# the extra OPTIONS, installs it into deps/ and removes its build folder; the
# output goes to build/NAME.log.
win_cmake_install() {  # win_cmake_install NAME SOURCE [OPTIONS...]
  local source=$2 build=$WIN_CACHE/build/$1 log=$WIN_CACHE/build/$1.log
  shift 2
  rm -rf "$build"
  cmake -S "$source" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$WIN_TOOLCHAIN" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$WIN_DEPS" -DBUILD_SHARED_LIBS=OFF \
    "$@" >"$log"
  nice cmake --build "$build" >>"$log"
  cmake --install "$build" >>"$log"
  rm -rf "$build"
}

# libxml2 for Windows from Debian's source, with its CMake build: a static
# library without iconv (the program decodes text itself), without network
# access and compressed input, with Windows' own threads.
win_libxml2() {
  win_source libxml2
  local version key
  version=$(cat "$WIN_CACHE/src/libxml2.version")
  key="libxml2 $version recipe $WIN_LIBXML2_RECIPE"
  if win_stamp_ok libxml2 "$key" && [ -f "$WIN_DEPS/lib/libxml2.a" ]; then
    win_log "libxml2 $version: built"
    return
  fi
  win_log "building libxml2 $version"
  win_cmake_install libxml2 "$WIN_CACHE/src/libxml2" \
    -DLIBXML2_WITH_ICONV=OFF -DLIBXML2_WITH_ICU=OFF -DLIBXML2_WITH_LZMA=OFF -DLIBXML2_WITH_ZLIB=OFF \
    -DLIBXML2_WITH_HTTP=OFF -DLIBXML2_WITH_FTP=OFF -DLIBXML2_WITH_MODULES=OFF \
    -DLIBXML2_WITH_PYTHON=OFF -DLIBXML2_WITH_PROGRAMS=OFF -DLIBXML2_WITH_TESTS=OFF \
    -DHAVE_PTHREAD_H=0
  win_stamp libxml2 "$key"
  win_log "libxml2 $version built"
}

# GoogleTest and GoogleMock for Windows from the sources Debian installs in
# /usr/src/googletest (the same version as the Linux tests use).
win_gtest() {
  local version key
  version=$(dpkg-query -W -f='${Version}' googletest)
  key="googletest $version recipe $WIN_GTEST_RECIPE"
  if win_stamp_ok googletest "$key" && [ -f "$WIN_DEPS/lib/libgtest.a" ]; then
    win_log "GoogleTest $version: built"
    return
  fi
  win_log "building GoogleTest $version"
  win_cmake_install googletest /usr/src/googletest -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
  win_stamp googletest "$key"
  win_log "GoogleTest $version built"
}

windows_deps() {
  setup "${WINDOWS_TOOLS[@]}" googletest
  mkdir -p "$WIN_CACHE/build"
  local f
  for f in mingw-w64-x86_64.cmake wine-run.sh; do
    cmp -s "cmake/$f" "$WIN_CACHE/$f" || cp "cmake/$f" "$WIN_CACHE/$f"
  done
  win_libxml2
  win_gtest
  win_wine_prefix
}

# Wine runs the Windows programs without a display, in its own prefix in the
# cache, with its messages off and without offering to install its Mono and
# Gecko.
win_wine_env() {
  export WINEPREFIX=$WIN_CACHE/wine WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
}

win_wine_prefix() {
  win_wine_env
  if win_stamp_ok wine-prefix "$(dpkg-query -W -f='${Version}' wine64)" && [ -f "$WINEPREFIX/system.reg" ]; then
    return
  fi
  win_log "making the wine prefix $WINEPREFIX"
  rm -rf "$WINEPREFIX"
  env -u DISPLAY -u WAYLAND_DISPLAY wine wineboot --init </dev/null >/dev/null 2>&1
  wineserver --wait
  win_stamp wine-prefix "$(dpkg-query -W -f='${Version}' wine64)"
}

# Starts the prefix's wine server to stay, with wine's background programs
# (services, devices), all detached from this script's output. Started from
# a test instead, they would keep CTest's output pipe open: CTest would wait
# for the server to quit after every test, a few seconds each time. A server
# started here is stopped when the script ends; one that was running already
# (another run's) is used as it is.
win_wine_server() {
  win_wine_prefix
  if setsid wineserver --persistent </dev/null >/dev/null 2>&1; then
    trap 'wineserver --kill 2>/dev/null || true' EXIT
  fi
  env -u DISPLAY -u WAYLAND_DISPLAY wine wineboot </dev/null >/dev/null 2>&1
}

# Runs the tests of a cross-built tree under wine: the toolchain file makes
# CTest start each test executable through cmake/wine-run.sh.
win_ctest() {  # win_ctest DIR [ctest options...]
  local dir=$1
  shift
  win_wine_server
  env -u DISPLAY -u WAYLAND_DISPLAY ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" "$@"
}

# Qt 6 (qtbase: Core, Gui, Widgets, Network, Test, the Windows platform plugin
# and the image format plugins) for Windows from Debian's qt6-base source,
# built with the build machine's Qt tools (moc, rcc, uic of the same
# version). Network speaks TLS through Windows' own Schannel. The build folder
# stays: an interrupted build goes on where it stopped.
win_qt() {
  win_source qt6-base
  local version key src=$WIN_CACHE/src/qt6-base build=$WIN_CACHE/build/qtbase
  version=$(cat "$WIN_CACHE/src/qt6-base.version")
  key="qt6-base $version recipe $WIN_QT_RECIPE"
  if win_stamp_ok qt "$key" && [ -f "$WIN_QT/lib/cmake/Qt6/Qt6Config.cmake" ]; then
    win_log "Qt $version: built"
    return
  fi
  # Debian's source leaves out the tablet (wintab) headers: no tablet events.
  # Without OpenGL, its dynamic loading must be off too, or the Windows
  # platform plugin does not compile. Without Direct2D, Qt Gui leaves out the
  # DirectWrite 3 font database that the platform plugin would otherwise ask
  # for: the plugin takes the GDI font database instead.
  local options=(-DCMAKE_TOOLCHAIN_FILE="$WIN_TOOLCHAIN" -DCMAKE_FIND_ROOT_PATH="$WIN_QT"
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$WIN_QT" -DBUILD_SHARED_LIBS=ON
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
    -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF
    -DFEATURE_openssl=OFF -DFEATURE_icu=OFF -DFEATURE_glib=OFF -DFEATURE_vulkan=OFF
    -DINPUT_opengl=no -DFEATURE_opengl=OFF -DFEATURE_opengl_dynamic=OFF -DFEATURE_dynamicgl=OFF
    -DFEATURE_direct2d=OFF -DFEATURE_directwrite3=OFF -DFEATURE_tabletevent=OFF -DFEATURE_schannel=ON
    -DFEATURE_system_zlib=ON)
  # Another source starts the build afresh; other options configure the
  # build folder again, and ninja rebuilds only what they change.
  [ "$(cat "$build/marovel-source" 2>/dev/null)" = "$version" ] || rm -rf "$build"
  if [ "$(cat "$build/marovel-recipe" 2>/dev/null)" != "${options[*]}" ]; then
    win_log "configuring Qt $version in $build"
    mkdir -p "$build"
    echo "$version" >"$build/marovel-source"
    cmake -S "$src" -B "$build" -G Ninja "${options[@]}" >"$build/configure.log" ||
      { tail -30 "$build/configure.log" >&2; exit 1; }
    echo "${options[*]}" >"$build/marovel-recipe"
  fi
  win_log "building Qt $version in $build (log: $build/build.log)"
  local start=$SECONDS
  nice -n 19 cmake --build "$build" >>"$build/build.log" ||
    { tail -30 "$build/build.log" >&2; exit 1; }
  cmake --install "$build" >"$build/install.log"
  win_log "Qt $version built and installed in $WIN_QT ($((SECONDS - start)) s of building this run)"
  win_stamp qt "$key"
  # What is installed is all that later builds use.
  rm -rf "$build"
}

# The core, marovel-cli.exe and the core tests for Windows, in build-windows.
WIN_BUILD=build-windows
windows_build() {
  cmake -S . -B "$WIN_BUILD" -G Ninja -DMAROVEL_WERROR=ON \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" -DCMAKE_FIND_ROOT_PATH="$WIN_DEPS" \
    -DMAROVEL_BUILD_APP=OFF -DMAROVEL_BUILD_BENCH=OFF >/dev/null
  nice cmake --build "$WIN_BUILD"
}

# Qt for Windows is in the cache, as dev.sh windows-qt builds it.
win_qt_built() {
  local version
  version=$(cat "$WIN_CACHE/src/qt6-base.version" 2>/dev/null) || return 1
  win_stamp_ok qt "qt6-base $version recipe $WIN_QT_RECIPE" && [ -f "$WIN_QT/lib/cmake/Qt6/Qt6Config.cmake" ]
}

# The window, marovel.exe, and its test of Windows' own message dialog
# against the cache's Qt for Windows (with the build machine's moc, rcc and
# uic), in a tree of its own: build-windows stays what it is without Qt.
WIN_APP_BUILD=build-windows-app
WIN_APP_TESTS=tst_systemtaskdialog
windows_app_build() {
  cmake -S . -B "$WIN_APP_BUILD" -G Ninja -DMAROVEL_WERROR=ON \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" -DCMAKE_FIND_ROOT_PATH="$WIN_DEPS;$WIN_QT" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DMAROVEL_BUILD_TESTS=ON -DMAROVEL_BUILD_BENCH=OFF >/dev/null
  nice cmake --build "$WIN_APP_BUILD" --target marovel $WIN_APP_TESTS
}

# The window's test runs under wine on a virtual screen (Xvfb): the task
# dialog is a window of the system's, which wine makes only with a display.
win_app_ctest() {
  win_wine_server
  local qt_bin
  qt_bin="Z:$(echo "$WIN_QT/bin" | tr / '\\')"
  WINEPATH="$qt_bin" xvfb-run -a ctest --test-dir "$WIN_APP_BUILD" --output-on-failure -R "^($WIN_APP_TESTS)\$"
}

win_fail() {
  echo "windows: $*" >&2
  exit 1
}

# The runs of the golden files of tests/cli/test_cli_gpx.cpp: FILE, GOLDEN,
# the ACTION NODE pairs.
WIN_GOLDEN_RUNS=(
  "trip.kml|trip-tracks.gpx|add-all-waypoints-on-this-folder 1/1 add-this-segment-as-a-track 1/2/1 add-this-track 1/2/2 add-this-track-as-a-route 1/2/2 add-all-waypoints-as-a-track 1/1/2"
  "trip.kmz|trip-drops.gpx|drop 1/1 drop 1/1 add-all-waypoints 1/2/1/2 add-all-waypoints-on-this-track 1/2/2 drop 1/2/3/4 drop 1/2/1 count-waypoints 1/2/3 count-waypoints 1"
  "trip.kmz|metadata-only.gpx|"
)

# marovel-cli.exe under wine gives what the Linux marovel-cli gives, byte for
# byte, under the frozen clock: the tree and its JSON on standard output, the
# GPX files (equal to the golden ones), the counts. Both write LF line ends.
# Files and folders named outside ASCII are opened, extracted and saved.
windows_check_cli() {
  local exe=$PWD/$WIN_BUILD/src/cli/marovel-cli.exe linux=$PWD/build/src/cli/marovel-cli
  local data=$PWD/tests/data golden=$PWD/tests/data/golden run=$PWD/cmake/wine-run.sh
  local work
  work=$(mktemp -d)
  # Wine hands the programs their arguments decoded from UTF-8.
  export LC_ALL=C.UTF-8 MAROVEL_NOW=2016-05-28T14:02:09+02:00
  (
    cd "$work"
    local file args
    for file in trip.kml trip.kmz; do
      for args in "tree" "tree --json"; do
        # shellcheck disable=SC2086
        "$linux" $args "$data/$file" >linux.out
        # shellcheck disable=SC2086
        "$run" "$exe" $args "$data/$file" >windows.out
        cmp -s linux.out windows.out || win_fail "marovel-cli.exe $args $file differs from Linux"
      done
    done
    local r gold actions
    for r in "${WIN_GOLDEN_RUNS[@]}"; do
      IFS='|' read -r file gold actions <<<"$r"
      # shellcheck disable=SC2086
      "$linux" gpx "$data/$file" linux.gpx $actions >linux.out
      # shellcheck disable=SC2086
      "$run" "$exe" gpx "$data/$file" windows.gpx $actions >windows.out
      cmp -s linux.gpx windows.gpx || win_fail "marovel-cli.exe gpx $file ($gold) differs from Linux"
      cmp -s windows.gpx "$golden/$gold" || win_fail "marovel-cli.exe gpx $file differs from $gold"
      cmp -s linux.out windows.out || win_fail "marovel-cli.exe gpx $file ($gold) prints otherwise"
    done
    mkdir "Fuente Fría"
    cp "$data/trip.kmz" "Fuente Fría/東京.kmz"
    cp "$data/trip.kml" "Fuente Fría/東京.kml"
    IFS='|' read -r file gold actions <<<"${WIN_GOLDEN_RUNS[1]}"
    # Written anew, then replacing the file of the first run.
    for _ in new replaced; do
      # shellcheck disable=SC2086
      "$run" "$exe" gpx "Fuente Fría/東京.kmz" "Fuente Fría/東京.gpx" $actions >/dev/null
      cmp -s "Fuente Fría/東京.gpx" "$golden/$gold" ||
        win_fail "marovel-cli.exe gpx on \"Fuente Fría/東京.kmz\" differs from $gold"
    done
    "$linux" tree "$data/trip.kml" >linux.out
    "$run" "$exe" tree "Fuente Fría/東京.kml" >windows.out
    cmp -s linux.out windows.out || win_fail "marovel-cli.exe tree \"Fuente Fría/東京.kml\" differs"
    [ "$(ls "Fuente Fría")" = "$(printf '東京.gpx\n東京.kml\n東京.kmz')" ] ||
      win_fail "marovel-cli.exe left files beside its output: $(ls "Fuente Fría")"    # convert over a folder on two threads, its wildcards expanded by the
    # program itself (by the shell on Linux), a refused file among them; and
    # a KMZ through standard input to standard output.
    mkdir in
    cp "$data/trip.kml" in/a.kml
    cp "$data/trip.kmz" in/b.kmz
    cp "$data/trip.kmz" "in/Fría.KMZ"
    echo "<kml>" >in/c.kml
    local status
    status=0
    "$linux" convert -j 2 -d linux-dir in/*.[Kk][Mm]? 2>linux.err || status=$?
    echo "$status" >>linux.err
    status=0
    "$run" "$exe" convert -j 2 -d windows-dir 'in/*.km?' 2>windows.err || status=$?
    echo "$status" >>windows.err
    cmp -s linux.err windows.err ||
      win_fail "marovel-cli.exe convert -d prints otherwise: $(cat windows.err)"
    diff -r linux-dir windows-dir >/dev/null ||
      win_fail "marovel-cli.exe convert -d writes otherwise: $(ls windows-dir)"
    "$linux" convert - -o - <"$data/trip.kmz" >linux.gpx 2>linux.err
    "$run" "$exe" convert - -o - <"$data/trip.kmz" >windows.gpx 2>windows.err
    cmp -s linux.gpx windows.gpx && cmp -s linux.err windows.err ||
      win_fail "marovel-cli.exe convert - -o - differs from Linux"
  )
  rm -rf "$work"
  unset LC_ALL MAROVEL_NOW
  win_log "marovel-cli.exe writes what the Linux build writes (trees, JSON, GPX, counts, convert; LF line ends)"
}

# DLLs that every Windows has: an import of one of these needs no file in the
# zip. Those of Qt 6 are all there from Windows 10 on, which Qt 6 needs (the
# api-ms-win-* names are the system's API sets).
WIN_SYSTEM_DLLS=" kernel32.dll msvcrt.dll shell32.dll user32.dll advapi32.dll gdi32.dll ole32.dll
  oleaut32.dll ws2_32.dll shlwapi.dll authz.dll mpr.dll netapi32.dll userenv.dll version.dll
  winmm.dll d3d9.dll d3d11.dll dxgi.dll dwmapi.dll uxtheme.dll comdlg32.dll comctl32.dll imm32.dll
  shcore.dll wtsapi32.dll dnsapi.dll iphlpapi.dll secur32.dll winhttp.dll crypt32.dll bcrypt.dll
  api-ms-win-core-synch-l1-2-0.dll api-ms-win-core-winrt-l1-1-0.dll
  api-ms-win-core-winrt-string-l1-1-0.dll "
# One line: each name between blanks.
WIN_SYSTEM_DLLS=${WIN_SYSTEM_DLLS//$'\n'/ }

# The Qt plugins marovel.exe loads, below the folder of the executable (where
# Qt looks for them without a qt.conf): the Windows platform and its native
# style, and TLS through Schannel for the online notices. Its pictures are
# PNG, which Qt Gui reads itself: no image format plugin is needed.
WIN_QT_PLUGINS=(platforms/qwindows.dll styles/qwindowsvistastyle.dll)
WIN_QT_NOTICE_PLUGINS=(tls/qschannelbackend.dll)

win_imports() {  # win_imports FILE: its imported DLLs, in lower case
  x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^\tDLL Name: //p' | tr 'A-Z' 'a-z'
}

win_staged() {  # win_staged FOLDER DLL: the folder holds the DLL (names compared as Windows does)
  [ -n "$(find "$1" -maxdepth 1 -iname "$2")" ]
}

# Where a DLL that Windows lacks comes from: Qt's own from the cache's Qt,
# the others from beside the compilers.
win_find_dll() {  # win_find_dll DLL
  local found
  if [ -d "$WIN_QT/bin" ]; then
    found=$(find "$WIN_QT/bin" -maxdepth 1 -iname "$1" | head -1)
    [ -n "$found" ] && { echo "$found"; return; }
  fi
  x86_64-w64-mingw32-g++-posix -print-file-name="$1"
}

# dist/marovel-VERSION-win64.zip: a folder of that name with marovel-cli.exe,
# and marovel.exe with its Qt plugins when the window was built (WITH_APP=1),
# every DLL they need that Windows does not have (Qt's from the cache, the
# others found beside the compilers), all without their debugging symbols,
# and README.txt. Every executable's and DLL's imports (the plugins' too) are
# checked against the folder and the system DLLs; marovel-cli.exe runs from
# the unpacked zip in a fresh wine prefix, without the compilers' folders on
# its path, and so does marovel.exe on a virtual screen (Xvfb).
windows_package() {  # windows_package WITH_APP
  local with_app=$1 version name stage zip
  version=$(sed -n 's/^project(marovel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
  name=marovel-$version-win64
  stage=$PWD/$WIN_BUILD/package/$name
  zip=$PWD/dist/$name.zip
  rm -rf "$WIN_BUILD/package"
  mkdir -p "$stage"
  x86_64-w64-mingw32-strip -o "$stage/marovel-cli.exe" "$WIN_BUILD/src/cli/marovel-cli.exe"
  local pending=("$stage/marovel-cli.exe") f dll found plugin
  if [ "$with_app" = 1 ]; then
    x86_64-w64-mingw32-strip -o "$stage/marovel.exe" "$WIN_APP_BUILD/src/app/marovel.exe"
    pending+=("$stage/marovel.exe")
    local plugins=("${WIN_QT_PLUGINS[@]}")
    grep -Eq '^MAROVEL_(ONLINE_NOTICES|MAP_TILES):BOOL=ON' "$WIN_APP_BUILD/CMakeCache.txt" &&
      plugins+=("${WIN_QT_NOTICE_PLUGINS[@]}")
    for plugin in "${plugins[@]}"; do
      mkdir -p "$stage/$(dirname "$plugin")"
      x86_64-w64-mingw32-strip --strip-unneeded -o "$stage/$plugin" "$WIN_QT/plugins/$plugin"
      pending+=("$stage/$plugin")
    done
  fi
  # DLLs are looked up in the executable's folder: the plugins' too.
  while ((${#pending[@]})); do
    f=${pending[0]}
    pending=("${pending[@]:1}")
    for dll in $(win_imports "$f"); do
      [[ "$WIN_SYSTEM_DLLS" == *" $dll "* ]] && continue
      win_staged "$stage" "$dll" && continue
      found=$(win_find_dll "$dll")
      [ -f "$found" ] || win_fail "$(basename "$f") needs $dll, which is nowhere to be found"
      found=$(readlink -f "$found")
      x86_64-w64-mingw32-strip --strip-unneeded -o "$stage/$(basename "$found")" "$found"
      pending+=("$stage/$(basename "$found")")
    done
  done
  # README.txt: the lines marked @WINDOW@ only with the window, those marked
  # @CLI@ only without it.
  local keep=CLI drop=WINDOW
  [ "$with_app" = 1 ] && keep=WINDOW drop=CLI
  sed "s/@VERSION@/$version/; /^@$drop@/d; s/^@$keep@//; s/\$/\r/" dist/windows/README.txt \
    >"$stage/README.txt"
  # Every import is in the folder or a system DLL.
  while IFS= read -r f; do
    for dll in $(win_imports "$f"); do
      [[ "$WIN_SYSTEM_DLLS" == *" $dll "* ]] || win_staged "$stage" "$dll" ||
        win_fail "${f#"$stage"/} imports $dll, which the zip lacks"
    done
  done < <(find "$stage" -iname '*.exe' -o -iname '*.dll')
  rm -f "$zip"
  python3 - "$zip" "$WIN_BUILD/package" "$name" <<'PY'
import os, sys, zipfile
zip_path, root, name = sys.argv[1:]
with zipfile.ZipFile(zip_path, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
    folder = os.path.join(root, name)
    for top, dirs, files in os.walk(folder):
        dirs.sort()
        for f in sorted(files):
            path = os.path.join(top, f)
            z.write(path, f"{name}/{os.path.relpath(path, folder)}")
PY

  # A fresh wine prefix, the zip unpacked into it, and a conversion.
  local fresh
  fresh=$(mktemp -d)
  (
    export WINEPREFIX=$fresh/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    unset WINEPATH
    env -u DISPLAY -u WAYLAND_DISPLAY wine wineboot --init </dev/null >/dev/null 2>&1
    mkdir "$fresh/unpacked"
    (cd "$fresh/unpacked" && unzip -q "$zip")
    IFS='|' read -r file gold actions <<<"${WIN_GOLDEN_RUNS[1]}"
    # shellcheck disable=SC2086
    MAROVEL_NOW=2016-05-28T14:02:09+02:00 env -u DISPLAY -u WAYLAND_DISPLAY \
      wine "$fresh/unpacked/$name/marovel-cli.exe" gpx "tests/data/$file" "$fresh/out.gpx" \
      $actions </dev/null >/dev/null || win_fail "marovel-cli.exe does not run from the unpacked zip"
    wineserver --kill 2>/dev/null || true
    cmp -s "$fresh/out.gpx" "tests/data/golden/$gold" ||
      win_fail "marovel-cli.exe from the unpacked zip does not write $gold"
    if [ "$with_app" = 1 ]; then
      win_check_window "$fresh/unpacked/$name/marovel.exe" "$fresh/window.log"
      wineserver --kill 2>/dev/null || true
    fi
  )
  rm -rf "$fresh"
  win_log "$zip: $(cd "$stage" && ls | tr '\n' ' ')($(du -k "$zip" | cut -f1) KiB); runs in a fresh wine prefix"
}

# marovel.exe, started on a virtual screen with trip.kmz, shows its main
# window and is still up 10 seconds later; then it is ended. A missing DLL
# ends it at once; without its platform plugin Qt shows only a message box
# (captioned "marovel", not "Marovel").
win_check_window() {  # win_check_window EXE LOG (in the prefix of WINEPREFIX)
  local exe=$1 log=$2
  MAROVEL_NOTICE_URL=off WINEDEBUG=err+module xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
    wine "$1" tests/data/trip.kmz </dev/null >"$2" 2>&1 &
    pid=$!
    sleep 10
    kill -0 $pid 2>/dev/null || exit 1
    xdotool search --name "^marovel\$" getwindowname %@ 2>/dev/null | grep -qx Marovel ||
      { echo "no main window" >>"$2"; wineserver --kill; exit 1; }
    wineserver --kill
    wait $pid 2>/dev/null
    exit 0
  ' _ "$exe" "$log" || { cat "$log" >&2; win_fail "marovel.exe does not stay up from the unpacked zip"; }
  if grep -q "err:module\|Qt platform plugin" "$log"; then
    cat "$log" >&2
    win_fail "marovel.exe misses a DLL or a plugin from the unpacked zip"
  fi
  win_log "marovel.exe runs from the unpacked zip (up 10 s on a virtual screen with trip.kmz)"
}

cmd=${1:-test}
case "$cmd" in
  setup) setup ;;
  run)
    setup
    build build
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
      echo "No display found: starting marovel under Xvfb (xvfb-run)." >&2
      exec xvfb-run -a build/src/app/marovel
    fi
    exec build/src/app/marovel
    ;;
  test)
    setup
    build build
    run_tests build
    ;;
  package)
    setup "${PACKAGE_TOOLS[@]}"
    WORK=$(mktemp -d)
    trap cleanup EXIT
    package
    ;;
  package-test)
    setup "${PACKAGE_TOOLS[@]}" "${INSTALL_TOOLS[@]}"
    WORK=$(mktemp -d)
    trap cleanup EXIT
    package
    install_test
    ;;
  asan)
    setup
    build build-asan -DMAROVEL_SANITIZE=ON -DMAROVEL_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_tests build-asan
    ;;
  fuzz)
    setup "${FUZZ_TOOLS[@]}"
    fuzz "${2:-60}"
    ;;
  windows-deps)
    windows_deps
    ;;
  windows-qt)
    windows_deps
    win_qt
    ;;
  windows-ctest)
    windows_deps
    win_ctest "${@:2}"
    ;;
  windows)
    setup
    windows_deps
    # The Linux marovel-cli, against which the Windows one is checked.
    cmake -S . -B build -G Ninja -DMAROVEL_WERROR=ON >/dev/null
    nice cmake --build build --target marovel-cli
    windows_build
    with_app=0
    if win_qt_built; then
      windows_app_build
      with_app=1
    else
      win_log "Qt for Windows is not in $WIN_QT (dev.sh windows-qt builds it): marovel.exe is left out, the zip holds marovel-cli.exe"
    fi
    win_ctest "$WIN_BUILD"
    if [ "$with_app" = 1 ]; then win_app_ctest; fi
    windows_check_cli
    windows_package "$with_app"
    ;;
  *)
    echo "usage: scripts/dev.sh run|test|asan|package|package-test|fuzz [SECONDS]|windows|windows-deps|windows-qt|windows-ctest DIR|setup" >&2
    exit 2
    ;;
esac
