#!/usr/bin/env bash
# marovel-cli convert over a folder of 300 mid-size files (1 to 5 MB each,
# the shapes of tools/genkml.py: paths, recorded tracks, placemarks, KML and
# KMZ) with one worker against two, and as the reference of what the machine
# itself gives two workers at the same moment, xmllint --noout over the same
# KML files one at a time against two at a time (xargs -P). Rounds are
# interleaved and ratios taken between medians (bench/compare.py). The
# machine may be shared: run it where nothing else runs, and read the
# ratios next to xmllint's.
#   bench/convert.sh [ROUNDS]    (default 5)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/dev.sh setup
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DMAROVEL_BUILD_APP=OFF >/dev/null
cmake --build build-bench --target marovel-cli
cli=$PWD/build-bench/src/cli/marovel-cli

# 15 distinct files, each copied 20 times under names of its own: the loads
# are what is measured, and copies load alike.
data=$PWD/bench/data/convert300
if [ ! -e "$data/.complete" ]; then
  rm -rf "$data"
  mkdir -p "$data/base"
  gen() {  # gen NAME genkml-args...
    local f=$1
    shift
    python3 tools/genkml.py "$@" -o "$data/base/$f"
  }
  gen track30k.kml --track-points 30000 --seed 1
  gen track60k.kml --track-points 60000 --seed 2
  gen track100k.kml --track-points 100000 --seed 3
  gen track120k.kml --track-points 120000 --newlines --seed 4
  gen track80k.kmz --track-points 80000 --kmz --seed 5
  gen gx15k.kml --track-points 15000 --gx-track --seed 6
  gen gx40k.kml --track-points 40000 --gx-track --seed 7
  gen gx60k.kml --track-points 60000 --gx-track --seed 8
  gen gx50k.kmz --track-points 50000 --gx-track --kmz --seed 9
  gen pm3k.kml --placemarks 3000 --per-folder 300 --seed 10
  gen pm6k.kml --placemarks 6000 --per-folder 500 --seed 11
  gen pm10k.kml --placemarks 10000 --seed 12
  gen pm12k.kml --placemarks 12000 --per-folder 100 --seed 13
  gen pm8k.kmz --placemarks 8000 --kmz --seed 14
  gen pm5k.kmz --placemarks 5000 --per-folder 50 --kmz --seed 15
  for f in "$data"/base/*; do
    name=$(basename "$f")
    for i in $(seq -w 1 20); do cp "$f" "$data/${name%.*}-$i.${name##*.}"; done
  done
  rm -rf "$data/base"
  touch "$data/.complete"
fi
ls -l "$data" | awk 'NR > 1 {n++; s += $5; if (min == "" || $5 < min) min = $5; if ($5 > max) max = $5}
  END {printf "%d files, %.0f MB, from %.1f to %.1f MB\n", n, s / 1e6, min / 1e6, max / 1e6}'

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export MAROVEL_NOW=2016-05-28T14:02:09+02:00
python3 - "$cli" "$data" "$out" >"$out/cases.json" <<'PY'
import glob, json, sys
cli, data, out = sys.argv[1:]
files = sorted(glob.glob(data + "/*.km[lz]"))
kml = [f for f in files if f.endswith(".kml")]
lint = "printf '%s\\0' " + " ".join(kml) + " | xargs -0 -n 5 -P {} xmllint --noout --huge"
print(json.dumps([{
    "name": f"convert -d over {len(files)} files",
    "commands": {
        "marovel-cli convert -j 1": [cli, "convert", "-j", "1", "-d", out + "/one"] + files,
        "marovel-cli convert -j 2": [cli, "convert", "-j", "2", "-d", out + "/two"] + files,
        "xmllint --noout, one at a time": ["sh", "-c", lint.format(1)],
        "xmllint --noout, two at a time": ["sh", "-c", lint.format(2)],
    },
    "ratios": [["marovel-cli convert -j 1", "marovel-cli convert -j 2"],
               ["xmllint --noout, one at a time", "xmllint --noout, two at a time"]],
}], indent=1))
PY
python3 bench/compare.py "${1:-5}" "$out/cases.json"
# The outputs of both runs are the same bytes.
diff -r "$out/one" "$out/two" && echo "outputs of -j 1 and -j 2: identical"
