#!/usr/bin/env python3
"""Load time per MB for each shape of file, at four sizes.

Run on demand (never a test). Each shape is written at x1, x2, x4 and x8 of
its base size into bench/data/shapes (not kept in git); then
`marovel-cli tree FILE` and `xmllint --noout --huge FILE` are timed on every
file and a table of milliseconds per MB is printed. Linear loading shows as a
flat row; a row that grows with the size is a shape to look at.

  bench/shapes.py                       every shape, largest files ~24 MB
  bench/shapes.py placemarks multi      only these shapes
  bench/shapes.py --base-mb 1           smaller files (quicker, noisier)
  bench/shapes.py --cli OTHER/marovel-cli --no-xmllint
                                        another build, e.g. to compare two
  bench/shapes.py --whole build-bench/bench/bench_load
                                        also the road every load took before
                                        files were read in blocks (text loaded
                                        whole, parsed whole, then walked; the
                                        load alone, bench_load --peak --whole)

Without --cli, an optimised marovel-cli is built in build-bench (as
bench/run.sh does). A run that takes longer than --timeout seconds is
stopped and shown as ">T s"; larger sizes of that shape are then skipped.
"""

import argparse
import os
import subprocess
import sys
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
HEAD = ('<?xml version="1.0" encoding="UTF-8"?>\n'
        '<kml xmlns="http://www.opengis.net/kml/2.2">\n')
FOOT = '</kml>\n'


def coord(i):
    return f"{(i % 3600) / 10 - 180:.5f},{(i % 1700) / 10 - 85:.5f},{i % 900}"


# Each shape: (what it is, bytes per unit, writer of n units to a file).

def placemarks(out, n):
    out.write(HEAD + "<Document>\n")
    for i in range(n):
        out.write(f"<Placemark><name>Path {i}</name><LineString><coordinates>"
                  f"{coord(i)} {coord(i + 1)}</coordinates></LineString></Placemark>\n")
    out.write("</Document>\n" + FOOT)


def multi(out, n):
    out.write(HEAD + "<Placemark><name>Many</name><description><![CDATA[<p>Shared "
              "<b>description</b> &amp; more</p>]]></description><MultiGeometry>"
              "<description>Parts &lt;i&gt;all&lt;/i&gt;</description>\n")
    for i in range(n):
        out.write(f"<Point><coordinates>{coord(i)}</coordinates></Point>\n")
    out.write("</MultiGeometry></Placemark>\n" + FOOT)


def attributes(out, n):
    out.write(HEAD + "<Document")
    for i in range(n):
        out.write(f' a{i}="{i % 10}"')
    out.write("><name>D</name></Document>\n" + FOOT)


def namespaces(out, n):
    out.write(HEAD + "<Document")
    for i in range(n):
        out.write(f' xmlns:p{i}="u:{i}"')
    out.write("><name>D</name></Document>\n" + FOOT)


def crowded(out, n):
    # Many elements of 200 attributes each, below the attribute bound.
    out.write(HEAD + "<Document><name>D</name>\n")
    tag = "<x" + "".join(f' a{i}="{i % 10}"' for i in range(200)) + "/>\n"
    for _ in range(n):
        out.write(tag)
    out.write("</Document>\n" + FOOT)


def xmlnsevery(out, n):
    # An exporter that repeats its declarations on every element.
    ns = (' xmlns="http://www.opengis.net/kml/2.2"'
          ' xmlns:gx="http://www.google.com/kml/ext/2.2"')
    out.write(HEAD + f"<Document{ns}>\n")
    for i in range(n):
        out.write(f"<Placemark{ns}><name{ns}>P {i}</name><Point{ns}><coordinates{ns}>"
                  f"{coord(i)}</coordinates></Point></Placemark>\n")
    out.write("</Document>\n" + FOOT)


def longnames(out, n):
    # Element and attribute names of 10,000 characters.
    element = "e" * 10000
    attribute = "a" * 10000
    out.write(HEAD + "<Document><name>D</name>\n")
    for _ in range(n):
        out.write(f'<{element} {attribute}="1">t</{element}>\n')
    out.write("</Document>\n" + FOOT)


def smalltexts(out, n):
    # One element of many short texts between empty elements.
    out.write(HEAD + "<Document><name>D</name><x>")
    for i in range(n):
        out.write(f"w{i % 10}<b/>")
    out.write("</x></Document>\n" + FOOT)


def shareddesc(out, n):
    # A description as big as all the placemark's points together, which
    # every point carries.
    out.write(HEAD + "<Document><Placemark><name>Shared</name><description>")
    out.write("Words &amp; more words, " * n)
    out.write("</description>\n")
    for i in range(n):
        out.write(f"<Point><coordinates>{coord(i)}</coordinates></Point>\n")
    out.write("</Placemark></Document>\n" + FOOT)


def nesting(out, n):
    # Unknown elements, which the walk passes through.
    out.write(HEAD + "<Document>" + "<a>" * n + "<name>x</name>" + "</a>" * n
              + "</Document>\n" + FOOT)


def siblings(out, n):
    out.write(HEAD + "<Document><name>D</name>\n")
    for i in range(n):
        out.write(f"<x>{i}</x>\n")
    out.write("</Document>\n" + FOOT)


def folders(out, n):
    out.write(HEAD + "<Document>\n")
    for i in range(n):
        out.write(f"<Folder><name>F {i}</name><open>0</open></Folder>\n")
    out.write("</Document>\n" + FOOT)


def samename(out, n):
    out.write(HEAD + "<Document>\n")
    for i in range(n):
        out.write(f"<Placemark><name>Spring</name><Point><coordinates>{coord(i)}"
                  "</coordinates></Point></Placemark>\n")
    out.write("</Document>\n" + FOOT)


def hugetext(out, n):
    out.write(HEAD + "<Document><name>D</name><description>")
    chunk = "Some words &lt;b&gt;bold&lt;/b&gt; &amp; more words, " * 10 + "\n"
    for _ in range(n):
        out.write(chunk)
    out.write("</description></Document>\n" + FOOT)


def oddcoords(out, n):
    out.write(HEAD + "<Placemark><name>Odd</name><LineString><coordinates>")
    seps = [" ", "\t", "\r\n", " , ", ";", "  .. ", ",\n"]
    for i in range(n):
        out.write(coord(i) + seps[i % len(seps)])
    out.write("</coordinates></LineString></Placemark>\n" + FOOT)


GX = 'xmlns:gx="http://www.google.com/kml/ext/2.2"'


def brokentracks(out, n):
    # Not well-formed: every track is closed by an end tag of another name.
    out.write(HEAD + f"<Document {GX}>\n")
    for i in range(n):
        out.write(f"<Placemark><gx:Track><when>2020-01-01T00:00:{i % 60:02d}Z</when>"
                  f"<gx:coord>1 2 {i % 900}</gx:coord></gx:Trak></Placemark>\n")
    out.write("</Document>\n" + FOOT)


def commenttrack(out, n):
    # One track with a comment inside every when and coord.
    out.write(HEAD + f"<Placemark {GX}><name>T</name><gx:Track>\n")
    for i in range(n):
        out.write(f"<when>2020-01-01T{i // 3600 % 24:02d}:{i // 60 % 60:02d}:{i % 60:02d}"
                  f"<!-- c -->Z</when>\n")
    for i in range(n):
        out.write(f"<gx:coord>{coord(i).replace(',', ' ')}<!-- c --></gx:coord>\n")
    out.write("</gx:Track></Placemark>\n" + FOOT)


def entitytrack(out, n):
    # One track whose texts hold character references: read from the tree.
    out.write(HEAD + f"<Placemark {GX}><name>T</name><gx:Track>\n")
    for i in range(n):
        out.write(f"<when>2020-01-01T{i // 3600 % 24:02d}:{i // 60 % 60:02d}:{i % 60:02d}"
                  f"&#90;</when>\n")
    for i in range(n):
        out.write(f"<gx:coord>{coord(i).replace(',', '&#32;')}</gx:coord>\n")
    out.write("</gx:Track></Placemark>\n" + FOOT)


SHAPES = {
    "placemarks": ("many line-string placemarks", 144, placemarks),
    "multi": ("one MultiGeometry of many points", 64, multi),
    "attributes": ("one element with many attributes", 12, attributes),
    "namespaces": ("many namespace declarations on one element", 24, namespaces),
    "crowded": ("many elements of 200 attributes each", 1695, crowded),
    "xmlnsevery": ("declarations repeated on every element", 443, xmlnsevery),
    "longnames": ("very long element and attribute names", 30017, longnames),
    "smalltexts": ("many small texts in one element", 6, smalltexts),
    "shareddesc": ("a huge description on many points", 90, shareddesc),
    "nesting": ("deep nesting of unknown elements", 7, nesting),
    "siblings": ("many sibling elements", 14, siblings),
    "folders": ("many folders", 52, folders),
    "samename": ("many point placemarks with equal names", 107, samename),
    "hugetext": ("one huge description text", 521, hugetext),
    "oddcoords": ("one long path with odd separators", 24, oddcoords),
    "brokentracks": ("tracks closed by end tags of another name", 106, brokentracks),
    "commenttrack": ("a track with a comment in every when and coord", 78, commenttrack),
    "entitytrack": ("a track with references in every when and coord", 66, entitytrack),
}
FACTORS = (1, 2, 4, 8)


def make(shape, factor, base_mb, folder):
    _, unit_bytes, writer = SHAPES[shape]
    path = os.path.join(folder, f"{shape}-{base_mb:g}mb-x{factor}.kml")
    if not os.path.exists(path):
        n = max(1, int(base_mb * factor * 1e6 / unit_bytes))
        tmp = f"{path}.{os.getpid()}.tmp"
        with open(tmp, "w", encoding="utf-8", newline="") as out:
            writer(out, n)
        os.replace(tmp, path)
    return path


def timed(cmd, timeout, runs):
    """Best wall time of up to runs runs in seconds (None past timeout),
    whether the command failed (a refused file), and its peak memory in
    bytes (the largest of the runs)."""
    best = None
    failed = False
    peak = 0
    for _ in range(runs):
        start = time.perf_counter()
        proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        expired = threading.Event()

        def stop(p=proc, e=expired):
            e.set()
            p.kill()

        timer = threading.Timer(timeout, stop)
        timer.start()
        _, status, usage = os.wait4(proc.pid, 0)  # with the peak of this child alone
        timer.cancel()
        proc.returncode = os.waitstatus_to_exitcode(status)
        if expired.is_set():
            return None, False, peak
        t = time.perf_counter() - start
        failed = proc.returncode != 0
        peak = max(peak, usage.ru_maxrss * 1024)  # KiB on Linux
        best = t if best is None else min(best, t)
        if t > 2:  # long runs are steady enough once
            break
    return best, failed, peak


def main():
    ap = argparse.ArgumentParser(description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("shapes", nargs="*", metavar="SHAPE", help="any of: " + ", ".join(SHAPES))
    ap.add_argument("--base-mb", type=float, default=3, help="size of x1 (default 3)")
    ap.add_argument("--cli", help="marovel-cli to time (default: build build-bench)")
    ap.add_argument("--no-xmllint", action="store_true")
    ap.add_argument("--whole", metavar="BENCH_LOAD",
                    help="also time BENCH_LOAD --peak --whole FILE")
    ap.add_argument("--timeout", type=float, default=60, help="seconds per run")
    ap.add_argument("--runs", type=int, default=3, help="best of (default 3)")
    args = ap.parse_args()
    unknown = [s for s in args.shapes if s not in SHAPES]
    if unknown:
        ap.error("unknown shape: " + ", ".join(unknown))

    cli = args.cli
    if not cli:
        subprocess.run(["cmake", "-S", ROOT, "-B", os.path.join(ROOT, "build-bench"), "-G",
                        "Ninja", "-DCMAKE_BUILD_TYPE=Release", "-DMAROVEL_BUILD_APP=OFF"],
                       check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", os.path.join(ROOT, "build-bench"), "--target",
                        "marovel-cli"], check=True, stdout=subprocess.DEVNULL)
        cli = os.path.join(ROOT, "build-bench", "src", "cli", "marovel-cli")
    folder = os.path.join(ROOT, "bench", "data", "shapes")
    os.makedirs(folder, exist_ok=True)

    tools = [("marovel", lambda f: [cli, "tree", f])]
    if args.whole:
        tools.append(("whole", lambda f: [args.whole, "--peak", "--whole", f]))
    if not args.no_xmllint:
        tools.append(("xmllint", lambda f: ["xmllint", "--noout", "--huge", f]))

    def cell(seconds, failed, mb):
        if seconds is None:
            return f">{args.timeout:g} s"
        return f"{seconds * 1000 / mb:.0f}" + ("*" if failed else "")

    print(f"ms per MB at x1..x8 (x1 = {args.base_mb:g} MB); best of {args.runs};"
          " * the file was refused (exit status not 0); peak memory of the largest"
          " run as a multiple of its file's size")
    header = f"{'shape':<13}{'tool':<9}" + "".join(f"{'x' + str(f):>10}" for f in FACTORS)
    print(header + "   MB at x8   peak/file")
    for shape in args.shapes or SHAPES:
        files = [make(shape, f, args.base_mb, folder) for f in FACTORS]
        sizes = [os.path.getsize(f) / 1e6 for f in files]
        for name, command in tools:
            cells = []
            stopped = False
            ratio = "-"
            for f, mb in zip(files, sizes):
                if stopped:
                    cells.append("-")
                    continue
                t, failed, peak = timed(command(f), args.timeout, args.runs)
                stopped = t is None
                cells.append(cell(t, failed, mb))
                if not stopped:
                    ratio = f"{peak / (mb * 1e6):.1f}"
            print(f"{shape:<13}{name:<9}" + "".join(f"{c:>10}" for c in cells)
                  + f"   {sizes[-1]:>8.1f}   {ratio:>9}", flush=True)


if __name__ == "__main__":
    sys.exit(main())
