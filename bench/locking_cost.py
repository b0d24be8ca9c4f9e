#!/usr/bin/env python3
"""What the locks between nodes cost one caller: the door against the same door built without them.

Run:  python3 bench/locking_cost.py --locked build-bench/bin/dustmarrow
                                    --unlocked build-bench/unlocked/bin/dustmarrow
                                    [--keys 2000] [--deposits 1000] [--logons 40]
or, building both:  cmake --build --preset bench --target locking_cost_benchmark

The unlocked door is the product built with -DDUSTMARROW_LOCKING=OFF, whose every lock is granted
without a system call; nothing else differs. Each door runs in a game directory of its own, for a
caller on a pseudo-terminal line this script holds as his modem, and the samples alternate
between the two, so that a busy moment of the machine falls on both.

- Echo: from a key written on the line at the menu's prompt to its echo arriving back.
- Deposit: from the amount's Enter at the bank to the bank screen's prompt drawn again.
- Log-on: from the Enter after the opening picture to the menu's prompt: the finding of the
  cowboy, his on-line lock, the mail and the log-on line of the newspaper.

The last line gives the ratios of the medians, locked to unlocked; the goal is within 5 per cent
for the echo and the deposit. The log-on is reported beside them.
"""
import argparse
import os
import pty
import select
import struct
import subprocess
import sys
import tempfile
import time
import tty

from bench_lines import door_directory, read_until, summary

GOAL = 1.05
COMMAND = b" Command? "
BANK_PROMPT = b"-=> "


class Door:
    """One door program for one caller, its line held here."""

    def __init__(self, program, work, name):
        self.directory, self.info = door_directory(work, b"picture\r\n", "0", name)
        self.master, slave = pty.openpty()
        tty.setraw(slave)
        self.slave = slave
        self.line = os.ttyname(slave)
        self.program = program
        self.process = None

    def write_player(self):
        def text(value, width):
            return value.encode()[:width].ljust(width, b" ")
        record = (text(time.strftime("%m-%d-%Y"), 10) + text("Jesse", 15) + text("Calloway", 15) +
                  text("Jesse", 25) + text("Calloway", 25) + struct.pack("<hii", 0, 10 ** 6, 1) +
                  text("none", 30) + struct.pack("<iii", 45, 0, 50))
        with open(os.path.join(self.directory, "player.dat"), "wb") as out:
            out.write(record)

    def start(self):
        self.write_player()
        environment = dict(os.environ, TERM="xterm", DUSTMARROW_COM1=self.line)
        self.process = subprocess.Popen([self.program, self.info], cwd=self.directory,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, env=environment,
                                        start_new_session=True)
        self.wait_for(b"[ Enter To Start ]")
        self.send(b"\r")
        self.wait_for(b"to continue...")

    def stop(self):
        self.process.kill()
        self.process.wait()
        while select.select([self.master], [], [], 0.05)[0]:
            try:
                if not os.read(self.master, 65536):
                    break
            except OSError:
                break

    def send(self, data):
        os.write(self.master, data)

    def wait_for(self, text, timeout=30):
        read_until(self.master, text, timeout, self.program)

    def timed(self, data, text):
        started = time.perf_counter()
        self.send(data)
        self.wait_for(text)
        return time.perf_counter() - started


def measure(doors, times, args, round_):
    """Half of each count of samples, alternating between the two doors."""
    def in_turn(i):
        # Each pair of samples in the other order the next time, so that neither door always
        # goes first.
        kinds = list(doors.items())
        return kinds if (i + round_) % 2 == 0 else kinds[::-1]

    for i in range(args.logons // 2):
        for kind, door in in_turn(i):
            door.start()
            times[kind]["logon"].append(door.timed(b"\r", COMMAND))
            door.stop()

    for door in doors.values():
        door.start()
        door.send(b"\r")
        door.wait_for(COMMAND)
    for i in range(args.keys // 2):
        for kind, door in in_turn(i):
            times[kind]["echo"].append(door.timed(b"a", b"a"))
            if i % 200 == 199:  # a line of 200 keys is the command "A", which does nothing
                door.send(b"\r")
                door.wait_for(COMMAND)
    for door in doors.values():
        door.send(b"\rS\r")
        door.wait_for(BANK_PROMPT)
    for i in range(args.deposits // 2):
        for kind, door in in_turn(i):
            door.send(b"1\r")
            door.wait_for(b"Deposit how much gold: ")
            times[kind]["deposit"].append(door.timed(b"1\r", BANK_PROMPT))
    for door in doors.values():
        door.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--locked", required=True)
    parser.add_argument("--unlocked", required=True)
    parser.add_argument("--keys", type=int, default=2000)
    parser.add_argument("--deposits", type=int, default=1000)
    parser.add_argument("--logons", type=int, default=40)
    args = parser.parse_args()
    for program in (args.locked, args.unlocked):
        if not os.path.exists(program):
            raise SystemExit(f"{program} is missing")

    programs = {"locked": os.path.abspath(args.locked), "unlocked": os.path.abspath(args.unlocked)}
    times = {kind: {"echo": [], "deposit": [], "logon": []} for kind in programs}
    with tempfile.TemporaryDirectory() as work:
        slots = [Door(programs["locked"], work, "a"), Door(programs["unlocked"], work, "b")]
        # Two rounds, the programs changing places between them: a line or a directory that
        # happens to be quicker serves both programs alike.
        for round_ in range(2):
            kinds = ["locked", "unlocked"] if round_ == 0 else ["unlocked", "locked"]
            for slot, kind in zip(slots, kinds):
                slot.program = programs[kind]
            measure(dict(zip(kinds, slots)), times, args, round_)

    def ms(value):
        return f"{value * 1000:.3f} ms"

    ratios = {}
    for what, count in (("echo", args.keys), ("deposit", args.deposits), ("logon", args.logons)):
        locked, locked_99 = summary(times["locked"][what])
        unlocked, unlocked_99 = summary(times["unlocked"][what])
        ratios[what] = locked / unlocked
        print(f"{what}, {count} each: locked median {ms(locked)}, p99 {ms(locked_99)}; "
              f"unlocked median {ms(unlocked)}, p99 {ms(unlocked_99)}")
    verdict = "ok" if ratios["echo"] <= GOAL and ratios["deposit"] <= GOAL else "OVER THE GOAL"
    print(f"ratios locked to unlocked: echo {ratios['echo']:.3f}, deposit {ratios['deposit']:.3f} "
          f"(goal {GOAL}), log-on {ratios['logon']:.3f} {verdict}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
