#!/usr/bin/env python3
"""How quickly the door answers a caller: start to first byte, and the echo of a key.

Run:  python3 bench/door_start_echo.py [--starts 200] [--keys 2000]
                                       [--program build-release/bin/dustmarrow]

Both figures are measured side by side against minimal C programs built here with the system's C
compiler, on the same kind of line: a pseudo-terminal whose far end this script holds as the
caller's modem, with another pseudo-terminal as the sysop's screen.

The sysop's screen is read by a process of its own, as a terminal program would.

- Start: from the spawn of the program to the first byte on the caller's line. The door is
  started as a board starts it, with a door-information file and a drop file for COM1; the C
  program opens the line, makes it raw and writes the clear-screen sequence.
- Echo: from a key written on the caller's line to its echo arriving back. The door waits at its
  title prompt; the C program is a loop of read and write on a raw line.

The runs alternate between the two programs, so that a busy moment of the machine falls on both.
The last line gives the ratios of the medians; the goals are 1.5 for the start and 1.1 for the
echo. The door's CPU while idle is measured by bench/door_idle_cpu.py.
"""
import argparse
import os
import select
import signal
import subprocess
import sys
import tempfile
import time

from bench_lines import (Line, build_c, door_directory, read_until, require_program,
                         spawn_on_sysop_screen, summary)

START_GOAL = 1.5
ECHO_GOAL = 1.1

def raw_line_c(body):
    """A C program that opens the line named by its argument, makes it raw, then runs `body`."""
    return r"""
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
int main(int argc, char** argv) {
  int line = open(argv[1], O_RDWR | O_NOCTTY);
  if (line < 0) return 1;
  struct termios settings;
  tcgetattr(line, &settings);
  cfmakeraw(&settings);
  tcsetattr(line, TCSANOW, &settings);
""" + body + r"""
  return 0;
}
"""


# The door's first byte is its clear-screen sequence.
FIRST_BYTE_C = raw_line_c(r"""
  write(line, "\x1b[2J", 4);
  close(line);
""")

ECHO_C = raw_line_c(r"""
  write(line, "ready", 5);
  char key;
  while (read(line, &key, 1) == 1) write(line, &key, 1);
""")


def first_byte(line, sysop, command, directory, environment):
    """Seconds from the spawn to the first byte on the line, and the process id."""
    started, pid = spawn_on_sysop_screen(command, directory, environment, sysop)
    if not select.select([line.master], [], [], 10)[0]:
        raise SystemExit(f"{command[0]} sent nothing")
    return time.perf_counter() - started, pid


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--starts", type=int, default=200)
    parser.add_argument("--keys", type=int, default=2000)
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    default = os.path.join(root, "build-release", "bin", "dustmarrow")
    parser.add_argument("--program", default=default)
    args = parser.parse_args()
    program = require_program(args.program, "release")

    with tempfile.TemporaryDirectory() as work:
        first_byte_c = build_c(work, "first_byte", FIRST_BYTE_C)
        echo_c = build_c(work, "echo", ECHO_C)
        door_line, c_line, sysop = Line(), Line(), Line()
        game, info = door_directory(work, b"picture\r\n", "0")
        # The sysop's terminal program: a process of its own that reads all the door shows him.
        terminal = subprocess.Popen(["cat"], stdin=sysop.master, stdout=subprocess.DEVNULL)
        environment = dict(os.environ, TERM="xterm", DUSTMARROW_COM1=door_line.path)

        # Start to first byte.
        door_starts, c_starts = [], []
        for _ in range(args.starts):
            seconds, pid = first_byte(door_line, sysop, [program, info], game, environment)
            door_starts.append(seconds)
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
            door_line.drain()
            seconds, pid = first_byte(c_line, sysop, [first_byte_c, c_line.path], work,
                                      environment)
            c_starts.append(seconds)
            os.waitpid(pid, 0)
            c_line.drain()

        # Echo of a key: the door at its title prompt, the C loop at its read.
        door = subprocess.Popen([program, info], cwd=game, stdin=sysop.slave, stdout=sysop.slave,
                                stderr=subprocess.DEVNULL, env=environment,
                                start_new_session=True)
        echo = subprocess.Popen([echo_c, c_line.path], stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, start_new_session=True)
        read_until(door_line.master, b"[ Enter To Start ]", 30, "the door")
        read_until(c_line.master, b"ready", 30, "the echo loop")
        time.sleep(0.2)
        door_echoes, c_echoes = [], []
        for _ in range(args.keys):
            for line, times in ((door_line, door_echoes), (c_line, c_echoes)):
                started = time.perf_counter()
                os.write(line.master, b"a")
                if not select.select([line.master], [], [], 10)[0]:
                    raise SystemExit("a key was never echoed")
                times.append(time.perf_counter() - started)
                os.read(line.master, 65536)
        door.kill()
        echo.kill()
        door.wait()
        echo.wait()
        terminal.kill()
        terminal.wait()
        for line in (door_line, c_line, sysop):
            line.close()

    def ms(value):
        return f"{value * 1000:.3f} ms"

    door_start, door_start_99 = summary(door_starts)
    c_start, c_start_99 = summary(c_starts)
    door_echo, door_echo_99 = summary(door_echoes)
    c_echo, c_echo_99 = summary(c_echoes)
    print(f"start to first byte, {args.starts} runs each: door median {ms(door_start)}, "
          f"p99 {ms(door_start_99)}; C median {ms(c_start)}, p99 {ms(c_start_99)}")
    print(f"echo of a key, {args.keys} keys each: door median {ms(door_echo)}, "
          f"p99 {ms(door_echo_99)}; C median {ms(c_echo)}, p99 {ms(c_echo_99)}")
    start_ratio = door_start / c_start
    echo_ratio = door_echo / c_echo
    verdict = "ok" if start_ratio <= START_GOAL and echo_ratio <= ECHO_GOAL else "OVER THE GOAL"
    print(f"ratios to C: start {start_ratio:.2f} (p99 {door_start_99 / c_start_99:.2f}, goal "
          f"{START_GOAL}), echo {echo_ratio:.2f} (p99 {door_echo_99 / c_echo_99:.2f}, goal "
          f"{ECHO_GOAL}) {verdict}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
