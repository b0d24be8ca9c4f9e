#!/usr/bin/env python3
"""How much CPU the door burns while a caller sits at a prompt.

Run:  python3 bench/door_idle_cpu.py [--seconds 60] [--program build-release/bin/dustmarrow]

Starts a local game in a pseudo-terminal, waits for the title prompt, and reads the door's user
and system CPU time from /proc before and after it has waited there. The door must block on its
input instead of spinning: the goal is under 0.2 s of CPU for a minute at the prompt.
"""
import argparse
import os
import pty
import select
import signal
import sys
import tempfile
import time

GOAL_SECONDS = 0.2


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    ticks = int(fields[11]) + int(fields[12])  # utime + stime
    return ticks / os.sysconf("SC_CLK_TCK")


def read_until(fd, text, timeout):
    seen = b""
    deadline = time.time() + timeout
    while text not in seen:
        left = deadline - time.time()
        if left <= 0:
            raise SystemExit(f"the door never showed {text!r}")
        ready, _, _ = select.select([fd], [], [], left)
        if ready:
            seen += os.read(fd, 4096)
    return seen


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seconds", type=float, default=60.0)
    default = "build-release/bin/dustmarrow"
    if not os.path.exists(default):
        default = "build/bin/dustmarrow"
    parser.add_argument("--program", default=default)
    args = parser.parse_args()
    program = os.path.abspath(args.program)

    with tempfile.TemporaryDirectory() as game:
        with open(os.path.join(game, "OPEN1.ANS"), "wb") as picture:
            picture.write(b"picture\r\n")
        pid, fd = pty.fork()
        if pid == 0:
            os.chdir(game)
            os.execv(program, [program, "LOCAL"])
        read_until(fd, b"[ Enter To Start ]", 30)
        before = cpu_seconds(pid)
        deadline = time.time() + args.seconds
        while time.time() < deadline:  # keep the terminal drained while we wait
            ready, _, _ = select.select([fd], [], [], max(0.0, deadline - time.time()))
            if ready:
                os.read(fd, 4096)
        used = cpu_seconds(pid) - before
        os.kill(pid, signal.SIGTERM)
        os.waitpid(pid, 0)

    per_minute = used * 60.0 / args.seconds
    verdict = "ok" if per_minute < GOAL_SECONDS else "TOO MUCH"
    print(f"CPU while waiting {args.seconds:.0f} s at a prompt: {used:.3f} s "
          f"({per_minute:.3f} s per minute; goal under {GOAL_SECONDS} s) {verdict}")
    return 0 if per_minute < GOAL_SECONDS else 1


if __name__ == "__main__":
    sys.exit(main())
