#!/usr/bin/env bash
# The preview on the million-point recorded track (a gx:Track with times):
# the preparation against xmllint --noout on the same file, and the frames of
# the map and the profile. Builds an optimised tree in build-bench-app and
# makes the input file like bench/run.sh.
#   bench/preview.sh [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/dev.sh setup
cmake -S . -B build-bench-app -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench-app --target bench_preview
mkdir -p bench/data
[ -s bench/data/gxtrack1m.kml ] ||
  python3 tools/genkml.py --track-points 1000000 --gx-track -o bench/data/gxtrack1m.kml
# The window program restarts itself with the huge-page tunable; the
# benchmark runs the same code without main(), so it is given it here.
GLIBC_TUNABLES=glibc.malloc.hugetlb=1 QT_QPA_PLATFORM=offscreen build-bench-app/bench/bench_preview bench/data/gxtrack1m.kml "${1:-5}"
