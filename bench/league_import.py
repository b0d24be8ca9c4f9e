#!/usr/bin/env python3
"""Benchmark of dustleague import: a night of a league of 50 towns (750 cowboys) at the hub.

One command, from the repository root:

    python3 bench/league_import.py

It configures and builds the optimised `bench` preset (build-bench/), makes a coordinator and 50
towns of 15 cowboys each, lets every town export its night (standings, notable news, a letter to
the coordinator's cowboy), and times, each several times, taking the median:

  - the baseline: `cat` of the same 50 packet files to /dev/null, and
  - `dustleague import` of them into a fresh copy of the coordinator.

It prints both times, their ratio and the peak resident memory of the import for 10 and for 50
towns' packets, which stay alike when the import's memory does not grow with the packets. It
ends with status 1 when the import of 50 takes a second or more, or its peak is more than twice
that of 10. `--dustleague PATH` skips the build and times the given program; the CMake target
`league_import_benchmark` of the bench preset runs it that way.
"""
import argparse
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

TOWNS = 50
COWBOYS = 15
RUNS = 5
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def text(value, width):
    return value.encode("ascii").ljust(width, b" ")[:width]


def cowboy(n, town):
    return (text("01-01-2027", 10) + text(f"User{n}", 15) + text(f"T{town}", 15) +
            text(f"Cowboy{n}", 25) + text(f"Of Town {town}", 25) +
            struct.pack("<hii", 0, 100 + n, n * 3 + town) + text("Colt", 30) +
            struct.pack("<iii", 40 + n, 5, 50))


def letter(town):
    return (text("1:1/1", 24) + text("01-01-2027", 10) + text("Cowboy1", 25) +
            text(f"Of Town {town}", 25) + text("", 30) + text("Boss", 25) + text("Hub", 25) +
            text(f"Howdy from town {town}.", 80) + text("", 320))


def run(program, *arguments, cwd=None):
    result = subprocess.run([program, *arguments], cwd=cwd, capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f"{' '.join(arguments)}: {result.returncode}\n{result.stdout}{result.stderr}")
    return result.stdout


def timed(command, work):
    report = os.path.join(work, "peak")
    started = time.perf_counter()
    subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report] + command, check=True,
                   stdout=subprocess.DEVNULL)
    seconds = time.perf_counter() - started
    with open(report) as peak:
        return seconds, int(peak.read().split()[-1]) * 1024


def build():
    for command in (["cmake", "--preset", "bench"],
                    ["cmake", "--build", "--preset", "bench", "--target", "dustleague"]):
        subprocess.run(command, cwd=ROOT, check=True, stdout=subprocess.DEVNULL)
    return os.path.join(ROOT, "build-bench", "bin", "dustleague")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dustleague", help="the program to time (default: build it)")
    parser.add_argument("--work", help="directory for the files (default: under build-bench/)")
    args = parser.parse_args()
    if not os.access("/usr/bin/time", os.X_OK):
        sys.exit("the benchmark measures memory with GNU time: apt-get install time")
    program = os.path.abspath(args.dustleague) if args.dustleague else build()
    parent = args.work or os.path.join(ROOT, "build-bench")
    os.makedirs(parent, exist_ok=True)
    work = tempfile.mkdtemp(prefix="league-import-", dir=parent)
    try:
        hub = os.path.join(work, "hub")
        os.makedirs(os.path.join(hub, "out"))
        run(program, "-d", hub, "init", "--league", "Bench", "--address", "1:1/1", "--town",
            "Hub", "--board", "Hub BBS")
        with open(os.path.join(hub, "player.dat"), "wb") as f:
            f.write(text("01-01-2027", 10) + text("Boss", 15) + text("H", 15) + text("Boss", 25) +
                    text("Hub", 25) + struct.pack("<hii", 0, 1, 1) + text("Colt", 30) +
                    struct.pack("<iii", 1, 1, 1))
        hub_key = run(program, "-d", hub, "key").strip()
        packets = []
        for town in range(2, TOWNS + 2):
            directory = os.path.join(work, f"town{town}")
            os.makedirs(os.path.join(directory, "out"))
            run(program, "-d", directory, "init", "--league", "Bench", "--address",
                f"1:1/{town}", "--town", f"Town {town}", "--board", f"Board {town}",
                "--coordinator", "1:1/1", "--coordinator-key", hub_key)
            key = run(program, "-d", directory, "key").strip()
            run(program, "-d", hub, "nodes", "add", f"1:1/{town}", "--town", f"Town {town}",
                "--board", f"Board {town}", "--key", key)
            with open(os.path.join(directory, "player.dat"), "wb") as f:
                f.write(b"".join(cowboy(n, town) for n in range(1, COWBOYS + 1)))
            with open(os.path.join(directory, "league-news.txt"), "wb") as f:
                for n in range(1, 6):
                    f.write(f"Cowboy{n} Of Town {town} Wasted Cowboy{n + 1} in gunfight! \r\n"
                            .encode())
            with open(os.path.join(directory, "league-letters.dat"), "wb") as f:
                f.write(letter(town))
            run(program, "-d", directory, "export", "--outbound", os.path.join(directory, "out"))
            link = os.path.join(directory, "league-out", "1-1-1-0")
            packets += [os.path.join(link, name) for name in sorted(os.listdir(link))]
        size = sum(os.path.getsize(p) for p in packets)

        def import_of(count, label):
            times, peaks = [], []
            for attempt in range(RUNS):
                copy = os.path.join(work, f"{label}{attempt}")
                shutil.copytree(hub, copy)
                inbound = os.path.join(copy, "in")
                os.makedirs(inbound)
                for packet in packets[:count]:
                    shutil.copy(packet, inbound)
                seconds, peak = timed([program, "-d", copy, "import", "--inbound", inbound], work)
                if len(os.listdir(os.path.join(inbound, "done"))) != count:
                    sys.exit("the import did not apply every packet")
                times.append(seconds)
                peaks.append(peak)
                shutil.rmtree(copy)
            return statistics.median(times), max(peaks)

        baseline = []
        for attempt in range(RUNS):
            started = time.perf_counter()
            subprocess.run(["cat", *packets], check=True, stdout=subprocess.DEVNULL)
            baseline.append(time.perf_counter() - started)
        cat = statistics.median(baseline)
        small_time, small_peak = import_of(10, "ten")
        big_time, big_peak = import_of(TOWNS, "fifty")
    finally:
        shutil.rmtree(work, ignore_errors=True)

    print(f"{TOWNS} towns' packets, {TOWNS * COWBOYS} cowboys, {size} bytes")
    print(f"cat of the packets:         {cat * 1000:8.1f} ms")
    print(f"dustleague import of them:  {big_time * 1000:8.1f} ms   ratio {big_time / cat:.1f}")
    print(f"peak memory of the import:  {small_peak / 1048576:.1f} MiB for 10 towns, "
          f"{big_peak / 1048576:.1f} MiB for {TOWNS}   ratio {big_peak / small_peak:.2f}")
    return 1 if big_time >= 1.0 or big_peak > 2 * small_peak else 0


if __name__ == "__main__":
    sys.exit(main())
