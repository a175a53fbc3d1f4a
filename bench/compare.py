#!/usr/bin/env python3
"""Times whole commands against each other on the same input, in one run.

Each case names a few commands; every round runs each command of the case
once, in turn, so that whatever else the machine does hits all of them alike.
Reported: the median wall time and the median peak memory (maximum resident
set) of each command, and the ratios the case asks for.

    compare.py ROUNDS CASES.json

CASES.json: [{"name": ..., "commands": {"label": [argv...], ...},
              "ratios": [["label a", "label b"], ...],
              "extra": [["label a", "label b", "label c"], ...],
              "fresh": ["path", ...],
              "input": "path"}]
A ratio a/b is printed for time and memory; an "extra" triple prints
(a - b) / c, the share of the time a adds over b, measured in c. The files
named by "fresh" are removed before every command (untimed), so that each
writes a new file instead of replacing the last round's. With "input", each
command's peak memory is also given as a multiple of that file's size.
"""
import json
import os
import statistics
import subprocess
import sys
import time


def run(argv):
    # What earlier commands wrote goes to the disk first, so that no command
    # waits for another's writes (a GPX save ends with an fsync, which would
    # otherwise queue behind the reference tool's unsynced output).
    os.sync()
    start = time.perf_counter()
    proc = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(proc.pid, 0)
    elapsed = time.perf_counter() - start
    err = proc.stderr.read().decode(errors="replace")
    proc.stderr.close()
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        sys.exit(f"{' '.join(argv)} failed ({code}): {err}")
    return elapsed, usage.ru_maxrss  # seconds, KiB


def main():
    rounds = int(sys.argv[1])
    cases = json.load(open(sys.argv[2]))
    for case in cases:
        commands = case["commands"]
        times = {k: [] for k in commands}
        peaks = {k: [] for k in commands}
        for _ in range(rounds):
            for label, argv in commands.items():
                for path in case.get("fresh", []):
                    if os.path.exists(path):
                        os.remove(path)
                t, m = run(argv)
                times[label].append(t)
                peaks[label].append(m)
        med_t = {k: statistics.median(v) for k, v in times.items()}
        med_m = {k: statistics.median(v) for k, v in peaks.items()}
        print(f"\n{case['name']} ({rounds} interleaved rounds, medians)")
        for label in commands:
            print(f"  {label:<44} {med_t[label] * 1000:8.0f} ms {med_m[label] / 1024:8.0f} MiB")
        for a, b in case.get("ratios", []):
            print(f"  time {a} / {b}: {med_t[a] / med_t[b]:.2f}"
                  f"   (the other way: {med_t[b] / med_t[a]:.1f}x)")
            print(f"  peak memory {a} / {b}: {med_m[a] / med_m[b]:.2f}")
        if "input" in case:
            size = os.path.getsize(case["input"]) / 1024
            print(f"  peak memory / size of {os.path.basename(case['input'])}"
                  f" ({size / 1024:.1f} MiB):")
            for label in commands:
                print(f"    {label:<42} {med_m[label] / size:.2f}")
        for a, b, c in case.get("extra", []):
            print(f"  ({a} - {b}) / {c}: {(med_t[a] - med_t[b]) / med_t[c]:.2f}")


if __name__ == "__main__":
    main()
