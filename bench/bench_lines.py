"""What the benchmarks of the door share: the pseudo-terminals that stand for the caller's modem
and the sysop's screen, the game directory a board would prepare, the C baselines, the figures.

Imported by the scripts beside it (`python3 bench/<script>.py` finds it on the script's path).
"""
import os
import pty
import select
import shutil
import statistics
import subprocess
import time
import tty


class Line:
    """A pseudo-terminal: the master end held here, the slave's path for the program."""

    def __init__(self):
        self.master, self.slave = pty.openpty()
        self.path = os.ttyname(self.slave)
        tty.setraw(self.slave)
        # The programs open the line by its path; its end stays open here as well, so that the
        # line does not hang up between one program's end and the next one's start.

    def drain(self):
        while select.select([self.master], [], [], 0)[0]:
            if not os.read(self.master, 65536):
                break

    def close(self):
        os.close(self.master)
        os.close(self.slave)


def read_until(fd, text, timeout=30, what="the program"):
    """Reads `fd` until `text` has arrived; the number of bytes read. Only a short tail is kept,
    so that a long screen costs no more to watch than a short one."""
    tail = b""
    count = 0
    deadline = time.monotonic() + timeout
    while text not in tail:
        left = deadline - time.monotonic()
        chunk = os.read(fd, 65536) if left > 0 and select.select([fd], [], [], left)[0] else b""
        if not chunk:
            raise SystemExit(f"{text!r} never arrived from {what}: {tail[-200:]!r}")
        count += len(chunk)
        tail = (tail + chunk)[-max(len(text) * 2, 200):]
    return count


def summary(values):
    """The median and the 99th percentile."""
    ordered = sorted(values)
    p99 = ordered[min(len(ordered) - 1, int(len(ordered) * 0.99))]
    return statistics.median(ordered), p99


def build_c(work, name, source):
    """Compiles a baseline program from its source text; its path."""
    compiler = shutil.which("cc") or shutil.which("gcc") or shutil.which("clang")
    if compiler is None:
        raise SystemExit("a C compiler (cc) is needed for the baseline programs")
    path = os.path.join(work, name + ".c")
    with open(path, "w") as out:
        out.write(source)
    program = os.path.join(work, name)
    subprocess.run([compiler, "-O2", "-o", program, path], check=True)
    return program


def require_program(given, preset, target=None):
    """The absolute path of a built program, or the end with how to build it."""
    program = os.path.abspath(given)
    if not os.path.exists(program):
        build = f"cmake --build --preset {preset}" + (f" --target {target}" if target else "")
        raise SystemExit(f"{given} is missing: build it with cmake --preset {preset} && {build}")
    return program


def door_directory(work, picture, filler, name="game"):
    """A game directory `name` under `work` with a door-information file and a drop file for
    COM1, as a board leaves them: the example drop file's caller (colour, 9600 bits per second,
    code 3, 45 minutes left, 8 data bits), its other fields `filler`. The door-information file's
    path is returned too."""
    game = os.path.join(work, name)
    os.makedirs(game, exist_ok=True)
    drop = os.path.join(game, "drop-file.txt")
    fields = [filler] * 29
    fields[0] = "Jesse Calloway"
    fields[1] = "3"
    fields[4] = "45"
    fields[5] = "COLOR"
    fields[26] = "8"
    fields[28] = "COM1"
    with open(drop, "w") as out:
        out.write("\r\n".join(fields) + "\r\n")
    info = os.path.join(game, "door-info.txt")
    with open(info, "w") as out:
        out.write("\r\n".join(["Bench BBS", "0", "0", drop, "NO"]) + "\r\n")
    with open(os.path.join(game, "OPEN1.ANS"), "wb") as out:
        out.write(picture)
    return game, info


def spawn_on_sysop_screen(command, directory, environment, sysop):
    """Starts `command` in `directory` as a board does, the sysop's screen its standard input and
    output; the moment just before the spawn and the process id."""
    null = os.open(os.devnull, os.O_WRONLY)
    actions = [(os.POSIX_SPAWN_DUP2, sysop.slave, 0), (os.POSIX_SPAWN_DUP2, sysop.slave, 1),
               (os.POSIX_SPAWN_DUP2, null, 2)]
    here = os.getcwd()
    os.chdir(directory)
    try:
        started = time.perf_counter()
        pid = os.posix_spawn(command[0], command, environment, file_actions=actions, setsid=True)
    finally:
        os.chdir(here)
        os.close(null)
    return started, pid
