#!/usr/bin/env python3
"""What UTF-8 output costs a caller: a long screen sent with --charset utf8 against cp437.

Run:  python3 bench/charset_output.py [--runs 40] [--copies 50]
                                      [--program build-release/bin/dustmarrow]

The door is started as a board starts it, with a door-information file and a drop file for COM1,
on a pseudo-terminal whose far end this script holds as the caller's terminal; another
pseudo-terminal is the sysop's screen, read by a process of its own. The long screen is the
opening picture: the default OPEN1.ANS (blocks and shading, most of its characters above 127)
repeated --copies times. Each run waits at the title prompt, then times from the caller's Enter to
the last byte of the pause after the picture, everything between read as a terminal reads it.

The runs alternate between the two character sets, so that a busy moment of the machine falls on
both. The last line gives the ratio of the medians, utf8 to cp437; the goal is within 1.10. The
UTF-8 screen is longer in bytes (a block is three bytes instead of one), and that is counted.
"""
import argparse
import os
import signal
import subprocess
import sys
import tempfile
import time

from bench_lines import (Line, door_directory, read_until, require_program, spawn_on_sysop_screen,
                         summary)

GOAL = 1.10
PROMPT = b"[ Enter To Start ] "
PAUSE = b" to continue..."


def one_run(program, charset, info, game, line, sysop, environment):
    """Seconds from Enter at the title to the pause after the picture, and the bytes read."""
    for name in ("player.dat", "mess.dat"):
        path = os.path.join(game, name)
        if os.path.exists(path):
            os.remove(path)
    command = [program, "--charset", charset, info]
    _, pid = spawn_on_sysop_screen(command, game, environment, sysop)
    try:
        read_until(line.master, PROMPT, 10)
        line.drain()
        started = time.perf_counter()
        os.write(line.master, b"\r")
        count = read_until(line.master, PAUSE, 30)
        return time.perf_counter() - started, count
    finally:
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
        line.drain()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=40)
    parser.add_argument("--copies", type=int, default=50)
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    parser.add_argument("--program", default=os.path.join(root, "build-release", "bin",
                                                          "dustmarrow"))
    parser.add_argument("--picture", default=os.path.join(root, "data", "OPEN1.ANS"))
    args = parser.parse_args()
    program = require_program(args.program, "release")
    with open(args.picture, "rb") as source:
        picture = source.read() * args.copies

    with tempfile.TemporaryDirectory() as work:
        line, sysop = Line(), Line()
        game, info = door_directory(work, picture, "")
        terminal = subprocess.Popen(["cat"], stdin=sysop.master, stdout=subprocess.DEVNULL)
        environment = dict(os.environ, TERM="xterm", DUSTMARROW_COM1=line.path)
        times = {"cp437": [], "utf8": []}
        sizes = {}
        for _ in range(args.runs):
            for charset in ("cp437", "utf8"):
                seconds, count = one_run(program, charset, info, game, line, sysop, environment)
                times[charset].append(seconds)
                sizes[charset] = count
        terminal.kill()
        terminal.wait()
        line.close()
        sysop.close()

    lines = picture.count(b"\n")
    for charset in ("cp437", "utf8"):
        median, p99 = summary(times[charset])
        print(f"{charset:5}: {lines} picture lines, {sizes[charset]} bytes to the caller, "
              f"median {median * 1000:.2f} ms, p99 {p99 * 1000:.2f} ms")
    ratio = summary(times["utf8"])[0] / summary(times["cp437"])[0]
    verdict = "ok" if ratio <= GOAL else "TOO SLOW"
    print(f"utf8 / cp437, medians of {args.runs} runs each: {ratio:.3f} "
          f"(goal within {GOAL:.2f}) {verdict}")
    return 0 if ratio <= GOAL else 1


if __name__ == "__main__":
    sys.exit(main())
