#!/usr/bin/env python3
"""Benchmark of the nightly run's mail packing.

One command, from the repository root:

    python3 bench/pack_mail.py

It configures and builds the optimised `bench` preset (build-bench/), writes a mail file of
100,000 letters of which every second one is past its expiry date, and times

  - the baseline: `cp` of the file followed by `sync` of the copy, and
  - `dustmaint` packing the same file in a game directory of its own,

each several times, taking the median. It prints both times, their ratio and the peak resident
memory of dustmaint, and ends with status 1 unless dustmaint takes at most 3 times the baseline
and stays under 16 MiB. `--dustmaint PATH` skips the build and times the given program; the
CMake target `pack_mail_benchmark` of the bench preset runs it that way.
"""

import argparse
import datetime
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

LETTERS = 100_000
RECORD_LENGTH = 540
RUNS = 5
MAX_RATIO = 3.0
MAX_PEAK_BYTES = 16 * 1024 * 1024

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def field(text, width):
    return text.encode("ascii").ljust(width, b" ")[:width]


def letter(number, sent_on):
    """One MailRecord: date, sender, addressee's four names, five lines of text."""
    record = (field(sent_on, 10) + field("Anna", 25) + field("Oakley", 25) +
              field("Tex", 15) + field("Ritter", 15) + field("Tex", 25) + field("Ritter", 25) +
              field("Letter number %d of the benchmark." % number, 80) +
              field("Meet me at the corral at noon.", 80) + field("", 80) + field("", 80) +
              field("Yours, Anna", 80))
    assert len(record) == RECORD_LENGTH
    return record


def write_mail_file(path):
    """The letters, every second one old; gives what the packed file must hold."""
    today = datetime.date.today()
    fresh = today.strftime("%m-%d-%Y")
    old = (today - datetime.timedelta(days=40)).strftime("%m-%d-%Y")
    kept = []
    with open(path, "wb") as out:
        for number in range(LETTERS):
            record = letter(number, old if number % 2 == 0 else fresh)
            out.write(record)
            if number % 2:
                kept.append(record)
    subprocess.run(["sync", path], check=True)
    return b"".join(kept)


def timed(command, cwd, work):
    """Seconds the command took and its peak resident memory in bytes.

    The memory is measured by GNU time: a child of this script would report this script's own
    size, which a forked child carries until it executes the program.
    """
    report = os.path.join(work, "peak")
    started = time.perf_counter()
    subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report] + command, cwd=cwd, check=True,
                   stdout=subprocess.DEVNULL)
    seconds = time.perf_counter() - started
    with open(report) as peak:
        kibibytes = int(peak.read().split()[-1])
    return seconds, kibibytes * 1024


def copy_and_sync(source, target):
    started = time.perf_counter()
    subprocess.run(["cp", source, target], check=True)
    subprocess.run(["sync", target], check=True)
    return time.perf_counter() - started


def build():
    for command in (["cmake", "--preset", "bench"],
                    ["cmake", "--build", "--preset", "bench", "--target", "dustmaint"]):
        subprocess.run(command, cwd=ROOT, check=True, stdout=subprocess.DEVNULL)
    return os.path.join(ROOT, "build-bench", "bin", "dustmaint")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dustmaint", help="the program to time (default: build it)")
    parser.add_argument("--work", help="directory for the files (default: a fresh one under "
                                       "build-bench/)")
    args = parser.parse_args()
    if not os.access("/usr/bin/time", os.X_OK):
        sys.exit("the benchmark measures memory with GNU time: apt-get install time")
    program = os.path.abspath(args.dustmaint) if args.dustmaint else build()
    work_parent = args.work or os.path.join(ROOT, "build-bench")
    os.makedirs(work_parent, exist_ok=True)
    work = tempfile.mkdtemp(prefix="pack-mail-", dir=work_parent)
    try:
        source = os.path.join(work, "letters.dat")
        expected = write_mail_file(source)

        baseline = []
        for run in range(RUNS):
            target = os.path.join(work, "copy.dat")
            baseline.append(copy_and_sync(source, target))
            os.remove(target)

        packing, peaks = [], []
        for run in range(RUNS):
            game = os.path.join(work, "game%d" % run)
            os.mkdir(game)
            mail = os.path.join(game, "mess.dat")
            shutil.copyfile(source, mail)
            subprocess.run(["sync", mail], check=True)
            seconds, peak = timed([program], game, work)
            with open(mail, "rb") as packed:
                if packed.read() != expected:
                    sys.exit("dustmaint did not pack the mail file as expected")
            packing.append(seconds)
            peaks.append(peak)
            shutil.rmtree(game)
    finally:
        shutil.rmtree(work, ignore_errors=True)

    cp_sync = statistics.median(baseline)
    pack = statistics.median(packing)
    ratio = pack / cp_sync
    peak = max(peaks)
    size_mib = LETTERS * RECORD_LENGTH / 1024 / 1024
    print("mail file: %d letters, %.1f MiB, half of them old" % (LETTERS, size_mib))
    print("cp + sync:  median %.3f s  (runs: %s)" %
          (cp_sync, ", ".join("%.3f" % s for s in baseline)))
    print("dustmaint:  median %.3f s  (runs: %s)" %
          (pack, ", ".join("%.3f" % s for s in packing)))
    print("ratio:      %.2f (at most %.1f)" % (ratio, MAX_RATIO))
    print("peak RSS:   %.1f MiB (under %d MiB)" % (peak / 1024 / 1024,
                                                 MAX_PEAK_BYTES // 1024 // 1024))
    if ratio > MAX_RATIO or peak >= MAX_PEAK_BYTES:
        print("FAIL")
        return 1
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
