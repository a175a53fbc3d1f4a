#!/usr/bin/env bash
# Conversion and GPX writing, whole runs of marovel-cli against references on
# the same input in the same run (called by bench/run.sh, which builds the
# programs and makes the input files):
# - the million-point track as one track, against GPSBabel's KML to GPX 1.1;
# - the same against the load and an empty write alone;
# - 100,000 same-named placemarks of one folder as waypoints, against the
#   load and an empty write alone;
# - the million points of the track as a recorded track (gx:Track, a time
#   for each point) as one track, against the same points as a LineString;
#   then xmllint --noout on both files and GPSBabel on the recorded track, in
#   a case of their own (runs of several seconds and most of a gigabyte
#   beside sub-second ones slow the ones that follow them unevenly).
# Every command writes a new file (the last round's output is removed first,
# untimed), and starts after what earlier commands wrote is on the disk.
# Replacing an existing output costs more: the file system frees the old
# file's blocks inside the rename (about 35 ms for 88 MB here).
set -euo pipefail
cd "$(dirname "$0")/.."
cli=$PWD/build-bench/src/cli/marovel-cli
data=$PWD/bench/data
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
rounds=${ROUNDS:-5}
# The metadata time is frozen so that every run writes the same bytes.
export MAROVEL_NOW=2016-05-28T14:02:09+02:00

cat >"$out/cases.json" <<JSON
[
 {"name": "track1m.kml: one track of 1,000,000 points",
  "commands": {
   "marovel-cli add-this-segment-as-a-track": ["$cli", "gpx", "$data/track1m.kml", "$out/a.gpx", "add-this-segment-as-a-track", "1/1"],
   "marovel-cli, no action (load, empty write)": ["$cli", "gpx", "$data/track1m.kml", "$out/b.gpx"],
   "gpsbabel kml -> gpx 1.1": ["gpsbabel", "-i", "kml", "-f", "$data/track1m.kml", "-o", "gpx,gpxver=1.1", "-F", "$out/c.gpx"]},
  "ratios": [["marovel-cli add-this-segment-as-a-track", "gpsbabel kml -> gpx 1.1"]],
  "extra": [["marovel-cli add-this-segment-as-a-track", "marovel-cli, no action (load, empty write)", "marovel-cli, no action (load, empty write)"]],
  "fresh": ["$out/a.gpx", "$out/b.gpx", "$out/c.gpx"]},
 {"name": "samename100k.kml: 100,000 waypoints of one name",
  "commands": {
   "marovel-cli add-all-waypoints-on-this-folder": ["$cli", "gpx", "$data/samename100k.kml", "$out/d.gpx", "add-all-waypoints-on-this-folder", "1/1"],
   "marovel-cli, no action (load, empty write)": ["$cli", "gpx", "$data/samename100k.kml", "$out/e.gpx"]},
  "ratios": [["marovel-cli add-all-waypoints-on-this-folder", "marovel-cli, no action (load, empty write)"]],
  "fresh": ["$out/d.gpx", "$out/e.gpx"]},
 {"name": "gxtrack1m.kml: the same 1,000,000 points as a gx:Track with times, as one track",
  "commands": {
   "marovel-cli gx:Track, add-this-segment-as-a-track": ["$cli", "gpx", "$data/gxtrack1m.kml", "$out/f.gpx", "add-this-segment-as-a-track", "1/1"],
   "marovel-cli LineString, add-this-segment-as-a-track": ["$cli", "gpx", "$data/track1m.kml", "$out/g.gpx", "add-this-segment-as-a-track", "1/1"]},
  "ratios": [["marovel-cli gx:Track, add-this-segment-as-a-track", "marovel-cli LineString, add-this-segment-as-a-track"]],
  "fresh": ["$out/f.gpx", "$out/g.gpx"]},
 {"name": "gxtrack1m.kml and track1m.kml: the reference tools",
  "commands": {
   "xmllint --noout gx:Track": ["xmllint", "--noout", "--huge", "$data/gxtrack1m.kml"],
   "xmllint --noout LineString": ["xmllint", "--noout", "--huge", "$data/track1m.kml"],
   "gpsbabel gx:Track kml -> gpx 1.1": ["gpsbabel", "-i", "kml", "-f", "$data/gxtrack1m.kml", "-o", "gpx,gpxver=1.1", "-F", "$out/h.gpx"]},
  "ratios": [["xmllint --noout gx:Track", "xmllint --noout LineString"]],
  "fresh": ["$out/h.gpx"]}
]
JSON
python3 bench/compare.py "$rounds" "$out/cases.json"
