#!/usr/bin/env bash
# Sets up a Debian 12 machine for Marovel, builds it, and runs it or its tests.
#   scripts/dev.sh run    install what is missing, build, start marovel
#   scripts/dev.sh test   install what is missing, build, run every test
#   scripts/dev.sh asan   the same tests built with AddressSanitizer and UBSan
#   scripts/dev.sh setup  only install what is missing
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-qpa-plugins
  libxml2-dev libxml2-utils zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang-format python3 time unzip gpsbabel
  xvfb xauth fonts-dejavu-core librsvg2-bin
)

setup() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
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
  asan)
    setup
    build build-asan -DMAROVEL_SANITIZE=ON -DMAROVEL_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_tests build-asan
    ;;
  *)
    echo "usage: scripts/dev.sh run|test|asan|setup" >&2
    exit 2
    ;;
esac
