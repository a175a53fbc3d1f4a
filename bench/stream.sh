#!/usr/bin/env bash
# The reader side by side with xmllint on the same files, in one run: load
# CPU (user + system) and peak memory (maximum resident set) of
#   xmllint --noout --huge FILE        the bare parse, the reference
#   bench_load --peak FILE             the load road: a UTF-8 file read a block
#                                      at a time and walked as it is parsed
#   bench_load --peak --whole FILE     the road before: the text loaded whole,
#                                      parsed whole, then walked
#   marovel-cli convert FILE -o OUT    load and conversion of everything
# Rounds are interleaved so that a noisy neighbour hits every side alike;
# the ratios are taken between medians.
#   bench/stream.sh [ROUNDS] FILE...     (ROUNDS defaults to 3)
# bench/run.sh builds build-bench and makes the files first.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=3
if [[ ${1:-} =~ ^[0-9]+$ ]]; then
  rounds=$1
  shift
fi
bin=${BENCH_LOAD:-build-bench/bench/bench_load}
cli=${MAROVEL_CLI:-build-bench/src/cli/marovel-cli}
out=$(mktemp)
gpx=$(mktemp --suffix=.gpx)
trap 'rm -f "$out" "$gpx"' EXIT
sides=(xmllint load whole convert)
for f in "$@"; do
  for ((r = 0; r < rounds; r++)); do
    for side in "${sides[@]}"; do
      case $side in
        xmllint) cmd=(xmllint --noout --huge "$f") ;;
        load) cmd=("$bin" --peak "$f") ;;
        whole) cmd=("$bin" --peak --whole "$f") ;;
        convert) cmd=("$cli" convert "$f" -o "$gpx") ;;
      esac
      /usr/bin/time -f "$f $side %U %S %M" -a -o "$out" "${cmd[@]}" >/dev/null
    done
  done
done
python3 - "$out" "$@" <<'PY'
import os, statistics, sys
rows = {}
for line in open(sys.argv[1]):
    parts = line.split()
    if len(parts) != 5:
        continue
    f, side, user, system, kib = parts
    rows.setdefault((f, side), []).append((float(user) + float(system), int(kib) * 1024))
sides = ("xmllint", "load", "whole", "convert")
print("Medians; CPU (user + system) against xmllint --noout --huge on the same file, peak")
print("memory against the file's size (a shared, noisy machine: rounds interleaved).")
for f in sys.argv[2:]:
    size = os.path.getsize(f)
    cpu = {s: statistics.median(c for c, _ in rows[(f, s)]) for s in sides}
    peak = {s: statistics.median(m for _, m in rows[(f, s)]) for s in sides}
    print(f"\n{os.path.basename(f)} ({size / 1e6:.1f} MB)")
    for s in sides:
        print(f"  {s:8} CPU {cpu[s]:7.2f} s = {cpu[s] / cpu['xmllint']:.2f}x xmllint;"
              f"  peak {peak[s] / 1e6:8.1f} MB = {peak[s] / size:.2f}x the file,"
              f" {peak[s] / peak['xmllint']:.2f}x xmllint")
PY
