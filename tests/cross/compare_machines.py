#!/usr/bin/env python3
"""Holds two builds to the same results: runs each build's same_results (a build for another
machine under the emulator its CMake cache names) and compares every file they write, byte for
byte. Usage: compare_machines.py BUILD_A BUILD_B (the same build twice checks that one build
repeats itself). Exit status 0 when every file agrees, 1 when one differs or is missing."""
import os
import re
import shlex
import subprocess
import sys
import tempfile


def emulator(build):
    """The CMAKE_CROSSCOMPILING_EMULATOR of a build, as a list of words (empty for this machine)."""
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as cache:
        for line in cache:
            found = re.match(r"CMAKE_CROSSCOMPILING_EMULATOR:[A-Z]*=(.*)$", line.rstrip("\n"))
            if found:
                return [word for word in found.group(1).split(";") if word]
    return []


def run(build, out):
    driver = os.path.join(build, "tests", "cross", "same_results")
    command = emulator(build) + [driver, out]
    done = subprocess.run(command, capture_output=True, timeout=240, check=False)
    if done.returncode != 0:
        sys.exit(f"{shlex.join(command)} ended with {done.returncode}: {done.stderr.decode(errors='replace')}")


def files(root):
    found = set()
    for directory, _, names in os.walk(root):
        for name in names:
            found.add(os.path.relpath(os.path.join(directory, name), root))
    return found


def first_difference(a, b):
    for at, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return at
    return min(len(a), len(b))


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with tempfile.TemporaryDirectory() as scratch:
        outs = [os.path.join(scratch, "a"), os.path.join(scratch, "b")]
        for build, out in zip(sys.argv[1:], outs):
            run(build, out)
        names = files(outs[0]) | files(outs[1])
        differing = []
        for name in sorted(names):
            contents = []
            for out in outs:
                path = os.path.join(out, name)
                contents.append(open(path, "rb").read() if os.path.exists(path) else None)
            if contents[0] is None or contents[1] is None:
                differing.append(f"{name}: only in {'the second' if contents[0] is None else 'the first'}")
            elif contents[0] != contents[1]:
                at = first_difference(*contents)
                differing.append(f"{name}: differs at byte {at}: {contents[0][max(0, at - 20):at + 20]!r}"
                                 f" against {contents[1][max(0, at - 20):at + 20]!r}")
        for line in differing:
            print(line)
        total = sum(os.path.getsize(os.path.join(outs[0], n)) for n in files(outs[0]))
        print(f"files {len(names)}, bytes {total}, differing {len(differing)}")
        sys.exit(1 if differing or not names else 0)


if __name__ == "__main__":
    main()
