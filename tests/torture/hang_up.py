#!/usr/bin/env python3
"""Hang-up torture: scripted visits of the built door, each cut off at a random moment.

Run:  python3 tests/torture/hang_up.py [--visits 40] [--seed N] [--line KIND] [--cut HOW]
                                       [--program build/bin/dustmarrow]

Every visit is a caller of a small town (some returning, some new) who logs on, goes to the bank
and moves gold between his pocket and his account, and quits. The door runs as a board starts
it, in a game directory shared by all the visits, in its own session with a pseudo-terminal as
its controlling terminal, on one of four lines: a local game at the sysop's terminal; a remote
caller on a pseudo-terminal named as COM1, mirrored on the sysop's terminal; a caller on standard
input and output (--stdio), the terminal being his; or a caller on a connected socket handed
down as descriptor 3 (--socket 3, telnet). At a random point, after a random answer and a random
pause, the visit is cut off: the line hangs up (the caller's end of the line or socket closes; in
a local game or on standard I/O the controlling terminal does), or the door is sent SIGHUP,
SIGTERM or SIGQUIT. A few visits run to their end.

Afterwards, for each visit:
- lost: the caller's cowboy is not on disk as of his last completed action (the one in flight
  when the cut came may be there or not), or another cowboy changed;
- torn: the player or mail file is not whole records, or the door died of a signal other than
  the one it was sent, reported a sanitizer error or left an error log;
- slow: the door took more than a second to end after the cut;
- and the sysop's terminal must be left in the mode it was in (counted as torn when not).
The line before the last gives the longest time a door took to end; the last line is
"visits N, hang-ups N, lost N, torn N, slow N", and the exit status is 1 when any of the last
three is not 0. The door is the test build's (AddressSanitizer and UndefinedBehaviorSanitizer),
so a memory error on the way out counts too.
"""
import argparse
import fcntl
import os
import pty
import random
import re
import select
import signal
import socket
import struct
import sys
import tempfile
import termios
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PLAYER_LENGTH = 142
MAIL_LENGTH = 540
CALLERS = ["Jesse Calloway", "Belle Starr", "Doc Holliday", "Sam Bass", "Pearl Hart"]
ESCAPES = re.compile(rb"\x1b\[[0-9;?]*[A-Za-z]")
ENDED_WITHIN = 1.0
CUTS = ["hang-up", "SIGHUP", "SIGTERM", "SIGQUIT"]
LINES = ["local", "serial", "stdio", "socket"]


def read_players(game):
    """The cowboys on disk by board name: (gold, bank, record bytes)."""
    path = os.path.join(game, "player.dat")
    data = open(path, "rb").read() if os.path.exists(path) else b""
    players = {}
    for at in range(0, len(data) - len(data) % PLAYER_LENGTH, PLAYER_LENGTH):
        record = data[at:at + PLAYER_LENGTH]
        name = (record[10:25].decode("latin-1").strip() + " " +
                record[25:40].decode("latin-1").strip())
        gold, = struct.unpack_from("<i", record, 92)
        bank, = struct.unpack_from("<i", record, 138)
        players[name] = (gold, bank, record)
    return players, len(data)


def write_door_files(game, caller, minutes=60):
    fields = [""] * 35
    fields[0] = caller
    fields[1] = "3"
    fields[4] = str(minutes)
    fields[5] = random.choice(["COLOR", "MONO"])
    fields[26] = "8"
    fields[28] = "COM1"
    drop = os.path.join(game, "DROP.DAT")
    with open(drop, "w") as out:
        out.write("\r\n".join(fields) + "\r\n")
    info = os.path.join(game, "door.inf")
    with open(info, "w") as out:
        out.write("\r\n".join(["Torture BBS", "line 2", "line 3", drop, "NO"]) + "\r\n")
    return info


class Visit:
    """One run of the door, its terminals, and the answers it is given. `line` is where the
    caller is: "local" (a local game at the sysop's terminal), "serial" (a pseudo-terminal named
    as COM1), "stdio" (standard input and output are the caller's terminal, as a board that
    forks a terminal for the door gives them) or "socket" (a connected socket handed down)."""

    def __init__(self, program, game, caller, line):
        self.line = line
        # The door's controlling terminal: the sysop's, or with "stdio" the caller's own.
        self.sysop_master, self.sysop_slave = pty.openpty()
        fcntl.ioctl(self.sysop_slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.sysop_mode = termios.tcgetattr(self.sysop_slave)
        os.set_blocking(self.sysop_master, False)
        self.line_master = None
        handed_down = None
        # LeakSanitizer's scan at the end stops the door with ptrace and, on a busy machine, can
        # take longer than the second the door has to end in; leaks are the tests' to find.
        sanitizer = os.environ.get("ASAN_OPTIONS", "")
        environment = dict(os.environ, TERM="xterm",
                           ASAN_OPTIONS=(sanitizer + ":" if sanitizer else "") + "detect_leaks=0")
        if line == "local":
            arguments = [program, "LOCAL"]
        elif line == "serial":
            self.line_master, line_slave = pty.openpty()
            environment["DUSTMARROW_COM1"] = os.ttyname(line_slave)
            # The door opens the line by its name; this end must not hold it open.
            os.close(line_slave)
            arguments = [program, write_door_files(game, caller)]
        elif line == "stdio":
            arguments = [program, "--stdio", write_door_files(game, caller)]
        else:
            ours, handed_down = socket.socketpair()
            self.line_master = ours.detach()
            arguments = [program, "--socket", "3", write_door_files(game, caller)]
        if self.line_master is not None:
            os.set_blocking(self.line_master, False)
        self.stderr_path = os.path.join(game, "..", "stderr")
        stderr = os.open(self.stderr_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
        self.pid = os.fork()
        if self.pid == 0:
            # As a board starts a door: a session of its own whose controlling terminal is the
            # sysop's (or the caller's), so that closing that terminal sends it SIGHUP.
            try:
                os.setsid()
                fcntl.ioctl(self.sysop_slave, termios.TIOCSCTTY, 0)
                os.dup2(self.sysop_slave, 0)
                os.dup2(self.sysop_slave, 1)
                os.dup2(stderr, 2)
                if handed_down is not None:
                    os.dup2(handed_down.fileno(), 3)
                os.chdir(game)
                os.execve(program, arguments, environment)
            finally:
                os._exit(127)
        os.close(stderr)
        if handed_down is not None:
            handed_down.close()
        self.status = None
        self.text = b""  # what the player sees, without escape sequences, since the last answer

    def terminal_closes(self):
        """A hang-up closes the door's controlling terminal, rather than a line of its own."""
        return self.line in ("local", "stdio")

    def player_fd(self):
        return self.sysop_master if self.terminal_closes() else self.line_master

    def pump(self, seconds):
        """Reads both terminals for up to `seconds`; the player's text is kept."""
        deadline = time.monotonic() + seconds
        while True:
            fds = [fd for fd in (self.sysop_master, self.line_master) if fd is not None]
            left = deadline - time.monotonic()
            ready = select.select(fds, [], [], max(0.0, left))[0] if fds else []
            for fd in ready:
                try:
                    data = os.read(fd, 65536)
                except (BlockingIOError, OSError):
                    data = b""
                if fd == self.player_fd():
                    self.text += ESCAPES.sub(b"", data)
            if self.poll() or left <= 0 or (ready and self.prompt()):
                return

    def prompt(self):
        return any(self.text.rstrip().endswith(p) for p in PROMPTS)

    def answer(self, keys):
        self.text = b""
        os.write(self.player_fd(), keys)

    def poll(self):
        if self.status is None:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.status = status
        return self.status is not None

    def cut(self, how):
        if how == "hang-up":
            if self.terminal_closes():
                os.close(self.sysop_master)
                self.sysop_master = None
            else:
                os.close(self.line_master)
                self.line_master = None
        else:
            os.kill(self.pid, getattr(signal, how))

    def wait_end(self, seconds):
        deadline = time.monotonic() + seconds
        while not self.poll() and time.monotonic() < deadline:
            self.pump(0.01)
        return self.poll()

    def close(self):
        if not self.poll():
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
        for fd in (self.sysop_master, self.sysop_slave, self.line_master):
            if fd is not None:
                os.close(fd)
        stderr = open(self.stderr_path, "rb").read()
        os.remove(self.stderr_path)
        return stderr


# The prompts the door waits at, without the blanks around them.
PROMPTS = [b"[ Enter To Start ]", b"to continue...", b"[y/n]?", b"Command?", b"-=>",
           b"how much gold:", b"Are you Sure [y/n]", b"[y/n/c]"]


def play(visit, players, caller, cut_at, pause, how, problems):
    """Plays the visit; returns (completed actions, the action in flight, cut) where an action
    is a change (gold, bank)."""
    gold, bank = players.get(caller, (100, 50, b""))[:2]
    plan = []
    for _ in range(random.randint(1, 4)):
        if random.random() < 0.5 and gold > 0:
            amount = random.randint(0, gold)
            plan.append(("1", amount, (-amount, amount)))
            gold, bank = gold - amount, bank + amount
        elif bank > 0:
            amount = random.randint(0, bank)
            plan.append(("2", amount, (amount, -amount)))
            gold, bank = gold + amount, bank - amount
    # The answers a visit takes: start, continue, perhaps the alias question, the menu, two for
    # each bank action, leaving the bank, quit and its confirmation.
    cut_after = max(1, round(cut_at * (8 + 2 * len(plan)))) if cut_at is not None else None
    completed, in_flight = [], None
    answers = 0
    in_bank = False
    choosing = None  # the bank action chosen, whose amount is asked next
    while True:
        visit.pump(5.0)
        if visit.poll():
            problems.append("the door ended by itself before it was cut off")
            return completed, in_flight, False
        text = visit.text.rstrip()
        if not visit.prompt():
            problems.append("no prompt came: %r" % text[-80:])
            return completed, in_flight, False
        if in_flight is not None and text.endswith(b"-=>"):
            completed.append(in_flight)
            in_flight = None
        if text.endswith(b"-=>"):
            in_bank = True
            if plan:
                choosing = plan.pop(0)
                keys = choosing[0].encode() + b"\r"
            else:
                keys = b"\r"
                in_bank = False
        elif text.endswith(b"gold:"):
            keys = b"%d\r" % choosing[1]
            in_flight = choosing[2]
        elif text.endswith(b"Command?"):
            keys = b"s\r" if plan else b"q\r"
        elif text.endswith(b"[y/n]?") and not in_bank:
            keys = b"n\r"  # no alias: the cowboy takes the caller's name
        elif text.endswith(b"Are you Sure [y/n]"):
            keys = b"y\r"
        else:
            keys = b"\r"
        visit.answer(keys)
        answers += 1
        if answers == cut_after:
            visit.pump(pause)
            if visit.poll():
                return completed, in_flight, False
            visit.cut(how)
            return completed, in_flight, True
        if keys == b"y\r" and text.endswith(b"Are you Sure [y/n]"):
            return completed, in_flight, False


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--visits", type=int, default=40)
    parser.add_argument("--seed", type=int, default=int(time.time()))
    parser.add_argument("--cut", choices=CUTS, action="append",
                        help="only this way of cutting a visit off (may be repeated)")
    parser.add_argument("--line", choices=LINES, action="append",
                        help="only visits on this kind of line (may be repeated)")
    parser.add_argument("--program", default=os.path.join(ROOT, "build", "bin", "dustmarrow"))
    args = parser.parse_args()
    program = os.path.abspath(args.program)
    if not os.path.exists(program):
        sys.exit(f"{args.program} is missing: build it first (cmake --workflow --preset test)")
    random.seed(args.seed)
    print(f"seed {args.seed}", flush=True)

    visits = hang_ups = lost = torn = slow = 0
    slowest = 0.0
    with tempfile.TemporaryDirectory() as work:
        game = os.path.join(work, "game")
        os.makedirs(game)
        with open(os.path.join(game, "OPEN1.ANS"), "wb") as out:
            out.write(b"\x1b[1;33mDustmarrow\r\n")
        with open(os.path.join(game, "OPEN1.ASC"), "wb") as out:
            out.write(b"Dustmarrow\r\n")
        for number in range(1, args.visits + 1):
            line = random.choice(args.line or LINES)
            local = line == "local"
            caller = "Sysop" if local else random.choice(CALLERS)
            players, _ = read_players(game)
            # The local game's caller is "Sysop", stored with a blank last name.
            key = "Sysop " if local else caller
            cut_at = random.random() if random.random() < 0.9 else None
            pause = random.choice([0.0, 0.0, 0.001, 0.01, 0.05, 0.2])
            how = random.choice(args.cut or CUTS)
            problems = []
            visit = Visit(program, game, caller, line)
            completed, in_flight, cut = play(visit, players, key, cut_at, pause, how, problems)
            cut_moment = time.monotonic()
            ended = visit.wait_end(ENDED_WITHIN if cut else 5.0)
            took = time.monotonic() - cut_moment
            if cut:
                slowest = max(slowest, took)
            if not ended:
                problems.append("still running, in " + open(f"/proc/{visit.pid}/wchan").read() +
                                ", after showing %r" % visit.text[-80:])
                if visit.wait_end(10.0):
                    problems.append(f"ended {time.monotonic() - cut_moment:.3f} s after the cut")
            restored = visit.terminal_closes() and cut and how == "hang-up" or \
                termios.tcgetattr(visit.sysop_slave) == visit.sysop_mode
            stderr = visit.close()
            visits += 1
            hang_ups += cut

            after, size = read_players(game)
            mail = os.path.getsize(os.path.join(game, "mess.dat")) \
                if os.path.exists(os.path.join(game, "mess.dat")) else 0
            is_torn = size % PLAYER_LENGTH != 0 or mail % MAIL_LENGTH != 0
            if is_torn:
                problems.append(f"the files are not whole records ({size}, {mail} bytes)")
            # The signal it was sent may still end the door by its default action once the door
            # has put the dispositions back on its way out; what matters then is what it left,
            # which the checks here look at. Any other signal is a crash.
            sent = {signal.SIGHUP} if how == "hang-up" else {getattr(signal, how)}
            if visit.status is not None and os.WIFSIGNALED(visit.status) and \
                    not (cut and os.WTERMSIG(visit.status) in sent):
                problems.append(f"the door died of signal {os.WTERMSIG(visit.status)}")
                is_torn = True
            if b"Sanitizer" in stderr or b"runtime error" in stderr:
                problems.append("the door reported: " + stderr.decode(errors="replace")[:2000])
                is_torn = True
            if os.path.exists(os.path.join(game, "dustm.err")):
                problems.append("the error log: " + open(os.path.join(game, "dustm.err")).read())
                os.remove(os.path.join(game, "dustm.err"))
                is_torn = True
            if not restored:
                problems.append("the sysop's terminal was left in another mode")
                is_torn = True
            torn += is_torn
            if not ended:
                problems.append(f"the door had not ended {took:.2f} s after the {how}")
            slow += cut and not ended

            # The caller as of his last completed action, or with the one in flight done too.
            is_lost = False
            gold, bank = players.get(key, (100, 50, b""))[:2]
            for change in completed:
                gold, bank = gold + change[0], bank + change[1]
            allowed = {(gold, bank)}
            if in_flight is not None:
                allowed.add((gold + in_flight[0], bank + in_flight[1]))
            if key in after:
                if after[key][:2] not in allowed:
                    problems.append(f"{key} has {after[key][:2]} on disk, not one of {allowed}")
                    is_lost = True
            elif key in players or completed:
                problems.append(f"{key} is gone from the player file")
                is_lost = True
            for name, (_, _, record) in players.items():
                if name != key and after.get(name, (0, 0, b""))[2] != record:
                    problems.append(f"{name}, who was not on line, changed")
                    is_lost = True
            lost += is_lost

            if problems:
                where = f"{how} {cut_at:.2f} of the way" if cut_at is not None else "no cut"
                print(f"visit {number} ({line}, {key}, {where}, pause {pause}):", flush=True)
                for problem in problems:
                    print("  " + problem, flush=True)

    print(f"the slowest door ended {slowest:.3f} s after its cut")
    print(f"visits {visits}, hang-ups {hang_ups}, lost {lost}, torn {torn}, slow {slow}")
    return 1 if lost or torn or slow else 0


if __name__ == "__main__":
    sys.exit(main())
