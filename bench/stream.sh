#!/usr/bin/env bash
# The two roads of the reader side by side with xmllint on the same files, in
# one run: load CPU (user + system) and peak memory (maximum resident set) of
#   xmllint --noout --huge FILE          the bare parse, the reference
#   bench_load --peak FILE               today's road: parsed whole, then walked
#   bench_load --peak --stream FILE      walked while it is parsed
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
out=$(mktemp)
trap 'rm -f "$out"' EXIT
for f in "$@"; do
  for ((r = 0; r < rounds; r++)); do
    for side in xmllint whole stream; do
      case $side in
        xmllint) cmd=(xmllint --noout --huge "$f") ;;
        whole) cmd=("$bin" --peak "$f") ;;
        stream) cmd=("$bin" --peak --stream "$f") ;;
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
print("Medians; ratios against xmllint --noout --huge on the same file, and peak memory")
print("against the file's size (a shared machine: expect a few percent of noise).")
for f in sys.argv[2:]:
    size = os.path.getsize(f)
    cpu = {s: statistics.median(c for c, _ in rows[(f, s)]) for s in ("xmllint", "whole", "stream")}
    peak = {s: statistics.median(m for _, m in rows[(f, s)]) for s in ("xmllint", "whole", "stream")}
    print(f"\n{os.path.basename(f)} ({size / 1e6:.1f} MB)")
    for s in ("xmllint", "whole", "stream"):
        print(f"  {s:8} CPU {cpu[s]:7.2f} s = {cpu[s] / cpu['xmllint']:.2f}x xmllint;"
              f"  peak {peak[s] / 1e6:8.1f} MB = {peak[s] / size:.2f}x the file,"
              f" {peak[s] / peak['xmllint']:.2f}x xmllint")
PY
