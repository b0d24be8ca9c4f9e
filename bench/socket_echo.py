#!/usr/bin/env python3
"""Keystroke echo round trip over a socket line: the door's platform against a minimal C loop.

Run:  python3 bench/socket_echo.py [--keys 5000] [--telnet]
                                   [--driver build-bench/bench/socket_echo_driver]

A loopback TCP connection is made here for each program; the program inherits the accepted end
as descriptor 3, as a board hands a door its caller's socket. This script is the caller: it
sends one key and waits for its echo, again and again. The door's side is socket_echo_driver,
which opens the line through the platform (OpenCallerLine, kSocket) and echoes as ReadLine does;
the baseline is a C loop of poll, read and write on the same kind of socket. Keys alternate
between the two, so that a busy moment of the machine falls on both.

The last line gives the ratio of the medians; the goal is 1.2.
"""
import argparse
import os
import select
import socket
import subprocess
import sys
import tempfile
import time

from bench_lines import build_c, require_program, summary

GOAL = 1.2

ECHO_C = r"""
#include <poll.h>
#include <unistd.h>
int main(void) {
  write(3, "ready", 5);
  for (;;) {
    struct pollfd line = {3, POLLIN, 0};
    if (poll(&line, 1, 1000) < 0) return 1;
    char key;
    ssize_t count = read(3, &key, 1);
    if (count == 0) return 0;
    if (count == 1) write(3, &key, 1);
  }
}
"""


class Caller:
    """One program on one loopback connection, this script at the caller's end."""

    def __init__(self, command):
        listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        listener.bind(("127.0.0.1", 0))
        listener.listen(1)
        self.sock = socket.create_connection(listener.getsockname())
        self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        accepted, _ = listener.accept()
        listener.close()
        os.dup2(accepted.fileno(), 3, inheritable=True)
        self.process = subprocess.Popen(command, pass_fds=(3,))
        os.close(3)
        accepted.close()
        self.read_until(b"ready")

    def read_until(self, text):
        seen = b""
        while text not in seen:
            if not select.select([self.sock], [], [], 10)[0]:
                raise SystemExit(f"{text!r} never arrived")
            chunk = self.sock.recv(4096)
            if not chunk:
                raise SystemExit("the program closed the connection")
            seen += chunk

    def round_trip(self, key):
        started = time.perf_counter()
        self.sock.send(key)
        self.read_until(key)
        return time.perf_counter() - started

    def close(self):
        self.sock.close()
        self.process.wait(timeout=10)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--keys", type=int, default=5000)
    parser.add_argument("--telnet", action="store_true", help="the door's line filters telnet")
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    default = os.path.join(root, "build-bench", "bin", "socket_echo_driver")
    parser.add_argument("--driver", default=default)
    args = parser.parse_args()
    driver = require_program(args.driver, "bench", "socket_echo_driver")

    with tempfile.TemporaryDirectory() as work:
        echo_c = build_c(work, "echo", ECHO_C)
        door = Caller([driver, "3"] + (["--telnet"] if args.telnet else []))
        baseline = Caller([echo_c])
        keys = [bytes([ord("a") + i % 26]) for i in range(args.keys)]
        for key in keys[:200]:  # warm both up
            door.round_trip(key)
            baseline.round_trip(key)
        door_times, c_times = [], []
        for key in keys:
            door_times.append(door.round_trip(key))
            c_times.append(baseline.round_trip(key))
        door.close()
        baseline.close()

    door_median, door_p99 = summary(door_times)
    c_median, c_p99 = summary(c_times)
    kind = "telnet socket" if args.telnet else "socket"
    print(f"echo over a {kind}, {args.keys} keys:")
    print(f"  door platform  median {door_median * 1e6:8.1f} us   p99 {door_p99 * 1e6:8.1f} us")
    print(f"  C echo loop    median {c_median * 1e6:8.1f} us   p99 {c_p99 * 1e6:8.1f} us")
    ratio = door_median / c_median
    print(f"echo ratio {ratio:.2f} (p99 {door_p99 / c_p99:.2f}), goal <= {GOAL}")
    return 0 if ratio <= GOAL else 1


if __name__ == "__main__":
    sys.exit(main())
