#!/usr/bin/env bash
# Runs the benchmarks on demand: builds an optimised tree in build-bench,
# makes the big input files in bench/data (not kept in git), then times the
# load of each file next to xmllint and reports peak memory of both.
#   bench/run.sh          all benchmarks
#   bench/run.sh load     only the loading benchmark
#   bench/run.sh gpx      only the conversion and GPX writing benchmark
#   bench/run.sh records  only the placemark files end to end and the records'
#                         memory (bench/records.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/dev.sh setup
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DMAROVEL_BUILD_APP=OFF >/dev/null
cmake --build build-bench --target bench_load bench_html bench_records marovel-cli

data=bench/data
mkdir -p "$data"
gen() {  # gen FILE genkml-args...
  local f=$1
  shift
  [ -s "$data/$f" ] || python3 tools/genkml.py "$@" -o "$data/$f"
}
gen track1m.kml --track-points 1000000
gen track1m.kmz --track-points 1000000 --kmz
gen gxtrack1m.kml --track-points 1000000 --gx-track
gen placemarks100k.kml --placemarks 100000
gen placemarks1m.kml --placemarks 1000000
# One folder of 100,000 point placemarks that all have the same name.
if [ ! -s "$data/samename100k.kml" ]; then
  python3 tools/genkml.py --placemarks 100000 --per-folder 100000 -o "$data/samename100k.tmp"
  sed -E 's#^(\t\t\t<name>)[^<]*(</name>)#\1Spring\2#' "$data/samename100k.tmp" >"$data/samename100k.kml"
  rm "$data/samename100k.tmp"
fi

what=${1:-all}
if [ "$what" = all ] || [ "$what" = gpx ]; then
  bench/gpx.sh
  [ "$what" = gpx ] && exit 0
fi
if [ "$what" = all ] || [ "$what" = records ]; then
  bench/records.sh
  [ "$what" = records ] && exit 0
fi
if [ "$what" = all ]; then
  build-bench/bench/bench_html --benchmark_min_time=0.5
fi
# Five rounds, interleaved, so that a noisy neighbour hits both sides alike;
# the ratios are taken between medians.
build-bench/bench/bench_load --benchmark_min_time=0.5 --benchmark_repetitions=5 \
  --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
  --benchmark_out=build-bench/load.json --benchmark_out_format=json \
  "$data/track1m.kml" "$data/track1m.kmz" "$data/placemarks100k.kml"
python3 - build-bench/load.json <<'PY'
import json, sys
rows = json.load(open(sys.argv[1]))["benchmarks"]
median = {r["run_name"]: r["real_time"] for r in rows if r.get("aggregate_name") == "median"}
def ms(name):
    return next((v for k, v in median.items() if k.startswith(name + "/")), None)
print("\nMedian load time against the reference tools on the same input:")
for f, refs in (("track1m.kml", ["xmllint/track1m.kml"]),
                ("track1m.kmz", ["unzip+xmllint/track1m.kmz", "xmllint/track1m.kml"]),
                ("placemarks100k.kml", ["xmllint/placemarks100k.kml"])):
    t = ms("load/" + f)
    for ref in refs:
        r = ms(ref)
        if r and t:
            print(f"  {f}: {t:.0f} ms; {ref} {r:.0f} ms; ratio {t / r:.1f}x")
PY

echo
echo "Peak memory (maximum resident set):"
for f in track1m.kml placemarks100k.kml; do
  x=$(/usr/bin/time -f %M xmllint --noout --huge "$data/$f" 2>&1 >/dev/null | tail -1)
  echo "  $f: xmllint ${x} KiB; load $(build-bench/bench/bench_load --peak "$data/$f")"
done
echo "  track1m.kmz: load $(build-bench/bench/bench_load --peak "$data/track1m.kmz")"

echo
echo "The load road (read in blocks, walked while parsed), the road before it (text"
echo "loaded whole, parsed whole, walked) and a whole conversion, against xmllint:"
bench/stream.sh 3 "$data/placemarks100k.kml" "$data/placemarks1m.kml" "$data/track1m.kml" \
  "$data/gxtrack1m.kml"
