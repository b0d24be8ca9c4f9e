#!/usr/bin/env python3
"""What a flood from the caller costs the door in CPU, against cat of the same bytes.

Run:  python3 bench/input_flood.py [--mebibytes 20] [--runs 3]
                                   [--program build-release/bin/dustmarrow]

The door is started as a board starts it, with a door-information file and a drop file for COM1,
on a pseudo-terminal whose far end this script holds as the caller's; another pseudo-terminal is
the sysop's screen, read by a process of its own. At the title prompt the caller sends a flood,
then Enter, and the door's user and system CPU time (from /proc) is taken from before the flood
to the screen after the title: every byte of the flood has been read (and the typing echoed) by
then. Three floods: typing (letters, which the door echoes), NULs (which it ignores), and cursor
keys (escape sequences it drops whole).

The baseline is cat on the same kind of line: for the typing, echoing every byte back (cat with
the line as its input and output), for the others reading it to /dev/null; its CPU time is taken
the same way. A door that reads and handles a byte at a time costs tens of times cat's; one that
reads in blocks, a few times. The last lines give the ratio for each flood; the goal is 10.
"""
import argparse
import os
import select
import signal
import subprocess
import sys
import tempfile
import time

from bench_lines import Line, door_directory, read_until, require_program, spawn_on_sysop_screen

GOAL = 10.0
PROMPT = b"[ Enter To Start ] "
AFTER_TITLE = b" to continue..."


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def floods(size):
    return {
        "typing": (b"abcdefghijklmnopqrstuvwxyz" * (size // 26 + 1))[:size],
        "NULs": b"\0" * size,
        "cursor keys": (b"\x1b[A\x1b[B" * (size // 6 + 1))[:size],
    }


def send_all(fd, data, drain_fd=None):
    """Writes all of `data`, reading whatever `drain_fd` has meanwhile so that echo never fills
    the line; the number of bytes drained."""
    view = memoryview(data)
    drained = 0
    os.set_blocking(fd, False)
    try:
        while view:
            readers = [drain_fd] if drain_fd is not None else []
            readable, writable, _ = select.select(readers, [fd], [], 30)
            if not readable and not writable:
                raise SystemExit("the line took nothing for 30 s")
            if readable:
                drained += len(os.read(drain_fd, 65536))
            if writable:
                try:
                    view = view[os.write(fd, view[:4096]):]
                except BlockingIOError:
                    time.sleep(0.001)
    finally:
        os.set_blocking(fd, True)
    return drained


def door_run(program, info, game, line, sysop, environment, flood, echoed):
    for name in ("player.dat", "mess.dat"):
        path = os.path.join(game, name)
        if os.path.exists(path):
            os.remove(path)
    _, pid = spawn_on_sysop_screen([program, info], game, environment, sysop)
    try:
        read_until(line.master, PROMPT, 10, "the door")
        line.drain()
        before = cpu_seconds(pid)
        send_all(line.master, flood + b"\r", line.master)
        read_until(line.master, AFTER_TITLE, 120, "the door")
        return cpu_seconds(pid) - before
    finally:
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
        line.drain()


def cat_run(line, flood, echoed):
    output = line.slave if echoed else subprocess.DEVNULL
    cat = subprocess.Popen(["cat"], stdin=line.slave, stdout=output)
    try:
        before = cpu_seconds(cat.pid)
        drained = send_all(line.master, flood, line.master if echoed else None)
        if echoed:
            while drained < len(flood):
                if not select.select([line.master], [], [], 30)[0]:
                    raise SystemExit("cat's echo stopped")
                drained += len(os.read(line.master, 65536))
        else:
            # Everything written has been read once the line holds nothing more for cat.
            deadline = time.monotonic() + 30
            while time.monotonic() < deadline:
                time.sleep(0.05)
                with open(f"/proc/{cat.pid}/io") as io:
                    read_bytes = int(next(l for l in io if l.startswith("rchar")).split()[1])
                if read_bytes >= len(flood):
                    break
        return cpu_seconds(cat.pid) - before
    finally:
        cat.kill()
        cat.wait()
        line.drain()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--mebibytes", type=float, default=20.0)
    parser.add_argument("--runs", type=int, default=3)
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    parser.add_argument("--program", default=os.path.join(root, "build-release", "bin",
                                                          "dustmarrow"))
    args = parser.parse_args()
    program = require_program(args.program, "release")
    size = int(args.mebibytes * 1024 * 1024)

    worst = 0.0
    with tempfile.TemporaryDirectory() as work:
        line, sysop = Line(), Line()
        game, info = door_directory(work, b"picture\r\n", "")
        terminal = subprocess.Popen(["cat"], stdin=sysop.master, stdout=subprocess.DEVNULL)
        environment = dict(os.environ, TERM="xterm", DUSTMARROW_COM1=line.path)
        for name, flood in floods(size).items():
            echoed = name == "typing"
            door = min(door_run(program, info, game, line, sysop, environment, flood, echoed)
                       for _ in range(args.runs))
            baseline = min(cat_run(line, flood, echoed) for _ in range(args.runs))
            # A clock tick is the resolution of both figures.
            tick = 1 / os.sysconf("SC_CLK_TCK")
            ratio = max(door, tick) / max(baseline, tick)
            worst = max(worst, ratio)
            print(f"{name:11}: {args.mebibytes:g} MiB, door {door:.2f} s of CPU, "
                  f"cat {baseline:.2f} s, ratio {ratio:.1f} "
                  f"(goal within {GOAL:g}) {'ok' if ratio <= GOAL else 'TOO MUCH'}")
        terminal.kill()
        terminal.wait()
        line.close()
        sysop.close()
    return 0 if worst <= GOAL else 1


if __name__ == "__main__":
    sys.exit(main())
