#!/usr/bin/env python3
"""Runs the README's first command as a newcomer would: ./play on a fresh clone of this
repository, which builds the release preset and starts a local game, played here with scripted
keys on a pseudo-terminal of 80 by 25 (the title, the opening picture, enrolment without an
alias, quit). The build must print no compiler warning. Every wait has a deadline; at one, the game and its build are killed.

    python3 tests/install/play_from_fresh_clone.py

Clones what is committed (HEAD), not the work tree. Ends with status 0 when the game was played
and left a cowboy in the clone's game-dir/.
"""

import fcntl
import os
import pty
import select
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

BUILD_SECONDS = 2400  # a release build on a machine of two cores, with room to spare
STEP_SECONDS = 60

# What the sysop's screen shows, and what is typed when it has.
SCRIPT = [
    ("[ Enter To Start ]", b"\r", BUILD_SECONDS),
    ("[ENTER]", b"\r", STEP_SECONDS),
    ("Use an Alias [y/n]? ", b"n\r", STEP_SECONDS),
    (" Command? ", b"q\r", STEP_SECONDS),
    (" Are you Sure [", b"y\r", STEP_SECONDS),
]


class Game:
    def __init__(self, directory):
        self.pid, self.terminal = pty.fork()
        if self.pid == 0:
            os.chdir(directory)
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
            os.environ["TERM"] = "xterm"
            os.execv("./play", ["./play"])
        self.screen = b""
        self.seen = 0
        self.status = None

    def pump(self, seconds):
        ready, _, _ = select.select([self.terminal], [], [], seconds)
        if not ready:
            return
        try:
            chunk = os.read(self.terminal, 65536)
        except OSError:  # the game has ended and closed the terminal
            chunk = b""
        if chunk:
            self.screen += chunk
        else:
            time.sleep(seconds)

    def wait_for(self, text, seconds):
        wanted = text.encode("ascii")
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            found = self.screen.find(wanted, self.seen)
            if found >= 0:
                self.seen = found + len(wanted)
                return True
            if self.ended():
                return False
            self.pump(0.05)
        return False

    def ended(self):
        if self.status is None:
            done, status = os.waitpid(self.pid, os.WNOHANG)
            if done == self.pid:
                self.status = os.waitstatus_to_exitcode(status)
        return self.status is not None

    def wait_for_end(self, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if self.ended():
                return True
            self.pump(0.05)
        return False

    def kill(self):
        if not self.ended():
            os.killpg(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)


def fail(game, reason):
    tail = game.screen[-3000:].decode("utf-8", errors="replace")
    print("play: " + reason + "\n--- the end of what the terminal showed ---\n" + tail)
    print("play: 0 passed, 1 failed")
    game.kill()
    return 1


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    repository = subprocess.run(["git", "-C", here, "rev-parse", "--show-toplevel"], check=True,
                                capture_output=True, text=True).stdout.strip()
    with tempfile.TemporaryDirectory(prefix="dustmarrow-play-") as scratch:
        clone = os.path.join(scratch, "clone")
        subprocess.run(["git", "-c", "advice.detachedHead=false", "clone", "--quiet",
                        repository, clone], check=True)
        started = time.monotonic()
        game = Game(clone)
        try:
            for text, keys, seconds in SCRIPT:
                if not game.wait_for(text, seconds):
                    return fail(game, "no '%s' on the screen" % text)
                os.write(game.terminal, keys)
            if not game.wait_for_end(STEP_SECONDS):
                return fail(game, "the game did not end after the quit")
            if game.status != 0:
                return fail(game, "the play command ended with status %d" % game.status)
            # The build's output is a newcomer's first impression of the project.
            if b"warning:" in game.screen:
                return fail(game, "the release build printed compiler warnings")
            players = os.path.join(clone, "game-dir", "player.dat")
            if not os.path.exists(players) or os.path.getsize(players) != 142:
                return fail(game, "no cowboy in game-dir/player.dat")
        finally:
            game.kill()
        print("play: built and played a local game from a fresh clone in %d seconds"
              % (time.monotonic() - started))
        print("play: 1 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
