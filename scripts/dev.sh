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
# distributions do with update checks, without the online notices.
package() {
  local dir=build-package
  local cxxflags ldflags
  cxxflags="$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CXXFLAGS)"
  cxxflags+=" $(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CPPFLAGS)"
  ldflags="$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get LDFLAGS)"
  build "$dir" -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS="$cxxflags" \
    -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DMAROVEL_BUILD_TESTS=OFF -DMAROVEL_BUILD_BENCH=OFF \
    -DMAROVEL_ONLINE_NOTICES=OFF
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

  # The unpacked programs run: marovel-cli reads a KMZ file with its tree.
  "$root/usr/bin/marovel-cli" tree tests/data/trip.kmz | grep -qx '\[0\] Sierra weekend' ||
    fail "the packaged marovel-cli does not read tests/data/trip.kmz"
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
  *)
    echo "usage: scripts/dev.sh run|test|asan|package|package-test|fuzz [SECONDS]|setup" >&2
    exit 2
    ;;
esac
