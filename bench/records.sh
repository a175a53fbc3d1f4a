#!/usr/bin/env bash
# The placemark files end to end: every point added with "Add all Waypoints
# on this Folder" (one action per folder) and the GPX file written, against
# the load with an empty write alone and against GPSBabel's KML to GPX on
# the same file in the same run; the million-point LineString as one track
# beside them. Wall time and peak memory (medians of interleaved rounds,
# bench/compare.py), peak memory also as a multiple of the file's size. Then
# what the records cost on the heap per placemark (bench_records).
# The machine may be shared: read the ratios, not the times.
#   bench/records.sh            (called by bench/run.sh, which makes the files)
#   ROUNDS=5 BIG_ROUNDS=3 DATA=DIR bench/records.sh
set -euo pipefail
cd "$(dirname "$0")/.."
cli=$PWD/build-bench/src/cli/marovel-cli
data=${DATA:-$PWD/bench/data}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export MAROVEL_NOW=2016-05-28T14:02:09+02:00

# Case FILE ROUNDS: ours with every folder's waypoints, ours loading only,
# GPSBabel.
placemark_case() {
  local f=$1 folders actions=()
  folders=$(grep -c '<Folder>' "$data/$f")
  for ((k = 1; k <= folders; k++)); do actions+=("\"add-all-waypoints-on-this-folder\", \"1/$k\""); done
  local joined
  joined=$(IFS=,; echo "${actions[*]}")
  cat <<JSON
 {"name": "$f: $folders folders, every point added with add-all-waypoints-on-this-folder",
  "commands": {
   "marovel-cli gpx, all waypoints": ["$cli", "gpx", "$data/$f", "$out/a.gpx", $joined],
   "marovel-cli gpx, no action (load, empty write)": ["$cli", "gpx", "$data/$f", "$out/b.gpx"],
   "gpsbabel kml -> gpx": ["gpsbabel", "-i", "kml", "-f", "$data/$f", "-o", "gpx", "-F", "$out/c.gpx"]},
  "ratios": [["marovel-cli gpx, all waypoints", "gpsbabel kml -> gpx"]],
  "extra": [["marovel-cli gpx, all waypoints", "marovel-cli gpx, no action (load, empty write)", "marovel-cli gpx, all waypoints"]],
  "fresh": ["$out/a.gpx", "$out/b.gpx", "$out/c.gpx"],
  "input": "$data/$f"}
JSON
}

{ echo "["; placemark_case placemarks100k.kml; echo ","
  cat <<JSON
 {"name": "track1m.kml: one track of 1,000,000 points",
  "commands": {
   "marovel-cli add-this-segment-as-a-track": ["$cli", "gpx", "$data/track1m.kml", "$out/d.gpx", "add-this-segment-as-a-track", "1/1"],
   "gpsbabel kml -> gpx": ["gpsbabel", "-i", "kml", "-f", "$data/track1m.kml", "-o", "gpx", "-F", "$out/e.gpx"]},
  "ratios": [["marovel-cli add-this-segment-as-a-track", "gpsbabel kml -> gpx"]],
  "fresh": ["$out/d.gpx", "$out/e.gpx"],
  "input": "$data/track1m.kml"}
JSON
  echo "]"; } >"$out/cases.json"
python3 bench/compare.py "${ROUNDS:-3}" "$out/cases.json"

# The big placemark file alone: its rounds take minutes.
{ echo "["; placemark_case placemarks1m.kml; echo "]"; } >"$out/big.json"
python3 bench/compare.py "${BIG_ROUNDS:-1}" "$out/big.json"

echo
echo "Records on the heap, placemarks100k.kml:"
build-bench/bench/bench_records "$data/placemarks100k.kml"
