#!/usr/bin/env python3
"""How long the release programs take to start and end on each machine: every program's
`--version`, run many times from the x86-64 build and from the ARM builds under qemu-user, the
median of each next to the x86-64 figure as a ratio. No goal: qemu translates every instruction
and is slower by design; the figures show whether anything is far out of line.

    python3 bench/emulated_start.py [--runs N] [--build-dir build-x86_64 build-arm64 ...]

Builds are taken as they are (cmake --workflow --preset linux-x86_64, linux-arm64, linux-armhf);
a build for another machine runs under the emulator its CMake cache names.
"""

import argparse
import os
import re
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PROGRAMS = ["dustmarrow", "dustmaint", "dustadmin", "dustguns"]


def emulator(build):
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as cache:
        for line in cache:
            found = re.match(r"CMAKE_CROSSCOMPILING_EMULATOR:[A-Z]*=(.*)$", line.rstrip("\n"))
            if found:
                return [word for word in found.group(1).split(";") if word]
    return []


def median_seconds(command, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=50)
    parser.add_argument("--build-dir", nargs="+",
                        default=["build-x86_64", "build-arm64", "build-armhf"])
    arguments = parser.parse_args()
    builds = [os.path.join(ROOT, b) for b in arguments.build_dir
              if os.path.exists(os.path.join(ROOT, b, "CMakeCache.txt"))]
    if not builds:
        sys.exit("no build to time: run cmake --workflow --preset linux-x86_64 first")
    baseline = {}
    for build in builds:
        for program in PROGRAMS:
            command = emulator(build) + [os.path.join(build, "bin", program), "--version"]
            seconds = median_seconds(command, arguments.runs)
            baseline.setdefault(program, seconds)
            print(f"{os.path.basename(build):14} {program:11} {seconds * 1000:8.2f} ms"
                  f"  ratio {seconds / baseline[program]:6.2f}")


if __name__ == "__main__":
    main()
