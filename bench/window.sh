#!/usr/bin/env bash
# The window on the million-point track, driven offscreen: how long each step
# keeps it from answering, the conversion against the core's own (what
# marovel-cli runs), and the peak memory. Builds an optimised tree in
# build-bench-app and makes the input file like bench/run.sh.
#   bench/window.sh [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/dev.sh setup
cmake -S . -B build-bench-app -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench-app --target bench_window
mkdir -p bench/data
[ -s bench/data/track1m.kml ] || python3 tools/genkml.py --track-points 1000000 -o bench/data/track1m.kml
# The window program restarts itself with this tunable (huge pages for the
# C library's big blocks); the benchmark runs the same code without main(),
# so it is given the tunable here.
GLIBC_TUNABLES=glibc.malloc.hugetlb=1 QT_QPA_PLATFORM=offscreen build-bench-app/bench/bench_window bench/data/track1m.kml "${1:-3}"
