#!/usr/bin/env python3
"""Many callers at once on one game directory, and an account of everything they did.

Run:  python3 tests/soak/soak.py [--nodes 8] [--seconds 60] [--seed 1]
                                 [--night-every 20] [--bin build/bin] [--keep DIR]

With --keep, a failing run leaves its game directory and its log (events.txt, one event a line,
in the replay's order) in a new directory under DIR, for a look afterwards.

Each node is a thread that plays one built dustmarrow after another on a pseudo-terminal line of
its own, as a board's node would, for callers of its own: sixteen callers for fifteen places,
twelve of them cowboys already. A visit banks gold, fights duels with the others (one number
picked at random, so a cowboy who is in town is picked too), writes letters with a mark of their
own, robs the bank, bribes the Indians with all the gold he carries, and now and then a cowboy
takes his own life, freeing his place. A night runs every --night-every seconds (dustmaint
--wait, which visits meet at the door): it pays the interest, lets the Indians attack, and packs
the freed places away, so that newcomers find room again.

Everything a caller sees that changes the game is logged as it is seen; what another node may
meet before this caller's screen shows it (a letter, which its addressee may read on his own
line first) is logged just before the answer that does it. At the end the log is
replayed on a model of its own and held against the files:
- every cowboy's gold and bank (each stats card, bank screen and the final player file must show
  what the replay says),
- every letter (delivered to its addressee once, or still in the mail file), every notice of a
  fight (one per fight, delivered or waiting) and every notice of the Indians (one per order a
  night carried out),
- every place in the player file (every cowboy of the replay once, no stranger, no torn record).
A night takes the game exclusive for its whole run, and a visit holds it shared from its start to
its end, so the game's own lock puts each visit wholly before or wholly after each night. The log
follows that order: a night is logged by the first visit to log anything after the night's run
has finished (its report says so before it lets the game go), or else when dustmaint has ended.
Logged only when dustmaint has ended, a visit let in between the two would be put before the night
whose interest its bank screen already shows.

The lines before the last count the actions by kind and the conflicts; the last line: visits,
actions, conflicts refused, and the lost updates over the actions (must be 0). The exit status is
0 when nothing was lost, 1 otherwise.
"""
import argparse
import os
import pty
import shutil
import random
import select
import struct
import subprocess
import sys
import tempfile
import threading
import time
import tty

PLAYER_LENGTH = 142
MAIL_LENGTH = 540
PLACES = 15
CALLERS = 16
SEEDED = 12
GUN_COST = 10

COMMAND = b" Command? "
PRESS_ENTER = b"Press [ENTER] to continue..."
# dustmaint's last line, written (and flushed) before it lets the game go.
NIGHT_DONE = b"maintenance now complete"


def caller_name(k):
    return f"Hand{k:02d}", "Rider"


def player_record(first, last, gold, bank, gun, gun_strength):
    def text(value, width):
        return value.encode("cp437")[:width].ljust(width, b" ")

    return (text(time.strftime("%m-%d-%Y"), 10) + text(first, 15) + text(last, 15) +
            text(first, 25) + text(last, 25) + struct.pack("<hii", 0, gold, 2) +
            text(gun, 30) + struct.pack("<iii", 45, gun_strength, bank))


def decode_player(record):
    def text(offset, width):
        return record[offset:offset + width].decode("cp437")

    hired, gold, quickness = struct.unpack_from("<hii", record, 90)
    strength, gun_strength, bank = struct.unpack_from("<iii", record, 130)
    return {"user": (text(10, 15).strip(), text(25, 15).strip()),
            "cowboy": (text(40, 25).strip(), text(65, 25).strip()), "hired": hired, "gold": gold,
            "quickness": quickness, "gun": text(100, 30).strip(), "strength": strength,
            "gun_strength": gun_strength, "bank": bank, "raw": record}


def decode_mail(record):
    fields = [(0, 10), (10, 25), (35, 25), (60, 15), (75, 15), (90, 25), (115, 25),
              (140, 80), (220, 80), (300, 80), (380, 80), (460, 80)]
    values = [record[o:o + w].decode("cp437") for o, w in fields]
    return {"from": (values[1].strip(), values[2].strip()),
            "to": (values[3].strip(), values[4].strip()), "lines": values[7:], "free":
            all(v.strip() == "@" for v in values)}


class Log:
    """Everything the callers saw, in the order they saw it."""

    def __init__(self):
        self.lock = threading.Lock()
        self.events = []
        self.visits = 0
        self.actions = 0
        self.conflicts = 0
        self.kinds = {}
        self.done = {}
        self.nights = 0
        self.problems = []
        self.report = None      # the report of the night running now, until the night is logged
        self.nights_met = 0     # nights logged by a visit that came after them

    def add(self, *event):
        """What a visit saw, while it is in town: no night runs meanwhile."""
        with self.lock:
            self.settle_night()
            self.events.append(event)

    def settle_night(self):
        """The night now running logged first, when its run is over (the lock held)."""
        if self.report is None:
            return
        with open(self.report, "rb") as report:
            if NIGHT_DONE not in report.read():
                return
        self.nights_met += 1
        self.log_night()

    def log_night(self):
        self.report = None
        self.nights += 1
        self.events.append(("night",))

    def night_starts(self, report):
        with self.lock:
            self.report = report

    def count(self, what, n=1):
        with self.lock:
            setattr(self, what, getattr(self, what) + n)

    def did(self, kind):
        """One action of `kind` carried through to its end."""
        with self.lock:
            self.done[kind] = self.done.get(kind, 0) + 1

    def night(self):
        """dustmaint has ended well: its night is logged, unless a visit after it did so."""
        with self.lock:
            if self.report is not None:
                self.log_night()

    def conflict(self, kind):
        with self.lock:
            self.conflicts += 1
            self.kinds[kind] = self.kinds.get(kind, 0) + 1

    def problem(self, text):
        with self.lock:
            self.problems.append(text)


class Gone(Exception):
    """The door ended (or stopped answering) where the script did not expect it."""


class Door:
    """One visit: the built door on a node's line, read until what the caller waits for."""

    def __init__(self, node, program, directory, info):
        self.node = node
        environment = dict(os.environ, TERM="xterm", DUSTMARROW_COM1=node.path)
        self.process = subprocess.Popen([program, info], cwd=directory,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE, env=environment,
                                        start_new_session=True)
        self.seen = b""
        self.at = 0

    def send(self, text):
        os.write(self.node.master, text.encode("cp437") + b"\r")

    def expect(self, *patterns, timeout=60):
        """The index of the first of `patterns` to arrive, and the text before it."""
        deadline = time.monotonic() + timeout
        while True:
            found = [(self.seen.find(p, self.at), i) for i, p in enumerate(patterns)]
            found = [(where, i) for where, i in found if where >= 0]
            if found:
                where, i = min(found)
                before = self.seen[self.at:where]
                self.at = where + len(patterns[i])
                return i, before.decode("cp437")
            left = deadline - time.monotonic()
            if left <= 0:
                raise Gone(f"waited for {patterns!r}; after {self.seen[self.at - 600:self.at]!r} "
                           f"came {self.seen[self.at:]!r}")
            ready = select.select([self.node.master], [], [], min(left, 0.5))[0]
            if ready:
                try:
                    self.seen += os.read(self.node.master, 65536)
                except OSError:
                    pass
            elif self.process.poll() is not None:
                raise Gone(f"the door ended waiting for {patterns!r}: {self.seen[-300:]!r}")

    def finish(self, timeout=60):
        try:
            status = self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            raise Gone("the door did not end")
        errors = self.process.stderr.read().decode(errors="replace")
        self.process.stderr.close()
        self.node.drain()
        if status != 0 or errors:
            raise Gone(f"the door ended with {status}: {errors}")


class Node(threading.Thread):
    def __init__(self, soak, index, callers):
        super().__init__(daemon=True)
        self.soak = soak
        self.index = index
        self.callers = callers
        self.rng = random.Random(soak.seed * 1000 + index)
        self.master, slave = pty.openpty()
        tty.setraw(slave)
        self.slave = slave
        self.path = os.ttyname(slave)
        self.letters = 0

    def drain(self):
        while select.select([self.master], [], [], 0)[0]:
            try:
                if not os.read(self.master, 65536):
                    break
            except OSError:
                break

    def run(self):
        turn = 0
        while time.monotonic() < self.soak.deadline:
            caller = self.callers[turn % len(self.callers)]
            turn += 1
            try:
                self.visit(caller)
            except Exception as failure:  # noqa: BLE001 - any failure ends this node's run
                self.soak.kill_doors()
                self.soak.log.problem(f"node {self.index}, {' '.join(caller)}: {failure!r}")
                return
            time.sleep(self.rng.uniform(0, 0.05))

    def door_files(self, caller):
        drop = [""] * 35
        drop[0] = " ".join(caller)
        drop[1] = "0"
        drop[4] = "60"
        drop[5] = "MONO"
        drop[26] = "8"
        drop[28] = "COM1"
        directory = self.soak.directory
        drop_path = os.path.join(directory, f"DROP{self.index}.DAT")
        with open(drop_path, "w") as out:
            out.write("\r\n".join(drop) + "\r\n")
        info = os.path.join(directory, f"door{self.index}.inf")
        with open(info, "w") as out:
            out.write(f"Soak BBS\r\n\r\n\r\n{drop_path}\r\nNO\r\n")
        return info

    def visit(self, caller):
        log = self.soak.log
        name = " ".join(caller)
        door = Door(self, self.soak.door, self.soak.directory, self.door_files(caller))
        self.soak.doors.add(door)
        try:
            self.play(door, caller, name)
        finally:
            self.soak.doors.discard(door)

    def play(self, door, caller, name):
        log = self.soak.log
        log.count("visits")
        nights_at_start = log.nights
        enrolling = False
        busy_told = closed_told = False
        while True:
            i, text = door.expect(b"[ Enter To Start ] ", PRESS_ENTER, b"Use an Alias [y/n]? ",
                                  b"From The Dustmarrow Mail #", COMMAND,
                                  b"hold your horses!", b"hold on a spell.",
                                  b"too many players in the game", b"Ride back in a spell!",
                                  b"Try again later, partner!", b"More [y/n/c] ")
            if i in (0, 1):
                door.send("")
            elif i == 2:
                enrolling = True
                door.send("N")
            elif i == 3:
                self.read_letter(door, caller)
            elif i == 4:
                break
            elif i == 5 and not closed_told:
                closed_told = True
                log.conflict("waited for the nightly run")
            elif i == 6 and not busy_told:
                busy_told = True
                log.conflict("waited for his cowboy")
            elif i == 7:
                # The last place went to another newcomer, or there was none: he tries again
                # later.
                log.conflict("no place left")
                door.expect(PRESS_ENTER)
                door.send("")
                door.finish()
                time.sleep(1.5)
                return
            elif i in (8, 9):
                log.conflict("sent back after waiting")
                door.finish()
                return
            elif i == 10:
                door.send("C")
        # The log-on first: the replay puts a night before a visit logged after it, and a
        # newcomer's enrolment is part of his visit.
        log.add("logon", name)
        if closed_told and log.nights == nights_at_start:
            # He waited for a night that is not logged yet: the replay would put it after him.
            log.problem(f"{name} met a night the log does not yet hold")
        if enrolling:
            log.add("enrol", name)
        robbed = False
        for _ in range(self.rng.randint(1, 4)):
            log.count("actions")
            roll = self.rng.random()
            if roll < 0.25:
                self.bank(door, name)
                log.did("bank")
            elif roll < 0.55:
                if not self.fight(door, name):
                    door.finish()
                    return
            elif roll < 0.75:
                self.write_letter(door, name)
            elif roll < 0.84 and not robbed:
                robbed = True
                if not self.rob(door, name):
                    door.finish()
                    return
            elif roll < 0.93:
                self.bribe(door, name)
            elif roll < 0.95:
                door.send("K")
                door.expect(b"Are you VERY SURE [y/n] ")
                # Logged while he is still in town: once he has gone a night may come first.
                log.add("suicide", name)
                door.send("Y")
                log.did("suicide")
                door.finish()
                return
            else:
                # The paper, which may well need a second page by now.
                door.send("N")
                while door.expect(PRESS_ENTER, b"More [y/n/c] ")[0] == 1:
                    door.send("C")
                door.send("")
                log.did("paper")
            door.expect(COMMAND)
        door.send("Q")
        door.expect(b"] ")
        door.send("Y")
        door.finish()

    def read_letter(self, door, caller):
        door.expect(b" From : ")
        _, sender = door.expect(b"\r\n")
        door.expect(b" To    : ")
        door.expect(b"\r\n\r\n")
        lines = []
        for _ in range(5):
            _, line = door.expect(b"\r\n")
            lines.append(line)
        self.soak.log.add("delivered", " ".join(caller), sender.strip(), lines[0].strip())
        # The generic loop answers the one or two waits for Enter that follow.

    def bank(self, door, name):
        door.send("S")
        bank, gold = self.bank_screen(door)
        deposit = self.rng.random() < 0.7
        amount = self.rng.randint(1, gold) if deposit and gold >= 1 else \
            self.rng.randint(1, bank) if not deposit and bank >= 1 else 0
        if amount == 0:
            door.send("")
            self.soak.log.add("bank", name, bank, gold, 0)
            return
        door.send("1" if deposit else "2")
        door.expect(b"Deposit how much gold: " if deposit else b"Withdraw how much gold: ")
        door.send(str(amount))
        after_bank, after_gold = self.bank_screen(door)
        change = amount if deposit else -amount
        if (after_bank, after_gold) != (bank + change, gold - change):
            self.soak.log.problem(f"{name}: the bank did not move {change}")
        door.send("")
        self.soak.log.add("bank", name, bank, gold, change)

    @staticmethod
    def bank_screen(door):
        door.expect(b"            You Have")
        _, bank = door.expect(b" Gold in the bank")
        door.expect(b"            You Have")
        _, gold = door.expect(b" Gold on You")
        door.expect(b"-=> ")
        return int(bank), int(gold)

    def pick(self):
        count = os.path.getsize(os.path.join(self.soak.directory, "player.dat")) // PLAYER_LENGTH
        return self.rng.randint(1, max(count, 1))

    def fight(self, door, name):
        """A duel; false when the attacker lost and his visit is over."""
        log = self.soak.log
        door.send("F")
        i, _ = door.expect(b"-=> ", b"You need a gun", b"enough Strength", b"Crazy People")
        if i != 0:
            door.expect(PRESS_ENTER)
            door.send("")
            if i == 1:
                door.expect(COMMAND)
                self.buy_gun(door, name)
            return True
        door.send("D")
        door.expect(b"Enter Cowboy NUMBER to Attack? ")
        door.send(str(self.pick()))
        i, _ = door.expect(b"Attack This Cowboy [y/n]: ", b"in town right now!!",
                           b"doesn't exist!!", b"You can't attack yourself!!")
        if i == 1:
            log.conflict("opponent in town")
        if i != 0:
            door.expect(PRESS_ENTER)
            door.send("")
            if i == 3:
                door.expect(b"Enter Cowboy NUMBER to Attack? ")
                door.send("")
            return True
        card = door.seen[:door.at].decode("cp437")
        card = card[card.rfind("Cowboy's Stats"):]
        # Each row is the attacker's entry and then his opponent's, on one line or, when the
        # attacker's is too long for its column, on two.
        names = card.split(" Name........: ")
        golds = card.split(" Gold........: ")
        opponent = names[2].split("\r\n")[0].strip()
        my_gold, his_gold = int(golds[1].split()[0]), int(golds[2].split()[0])
        door.send("Y")
        door.expect(b"-=> ")
        door.send("F")
        i, _ = door.expect(b"Looks like you win", b"Looks Like You Loose")
        log.did("fight")
        if i == 0:
            log.add("won", name, opponent, my_gold, his_gold)
            door.expect(PRESS_ENTER)
            door.send("")
            door.expect(b"You Stole")
            door.expect(PRESS_ENTER)
            door.send("")
            return True
        log.add("lost", name, opponent, my_gold, his_gold)
        door.expect(PRESS_ENTER)
        door.send("")
        door.expect(PRESS_ENTER)
        door.send("")
        return False

    def buy_gun(self, door, name):
        """The cheapest gun of the shop, when he can pay for it."""
        door.send("G")
        door.expect(b"What would you like? ")
        door.send("1")
        door.expect(b"]: ")
        door.send("1")
        door.expect(b"  You Have")
        _, gold = door.expect(b" Gold!!")
        i, _ = door.expect(b"Purchase it? ", b"Enough Credits!!")
        if i == 0:
            door.send("Y")
            self.soak.log.add("bought", name, int(gold), GUN_COST)
            self.soak.log.did("gun bought")
        door.expect(PRESS_ENTER)
        door.send("")

    def write_letter(self, door, name):
        door.send("P")
        door.expect(b"ist Cowboys? ")
        door.send("S")
        door.expect(b"Cowboy Number to Send Mail To? ")
        door.send(str(self.pick()))
        i, _ = door.expect(b" To:   ", b"That Cowboy doesn't exist!!")
        if i == 1:
            door.expect(PRESS_ENTER)
            door.send("")
            door.expect(b"ist Cowboys? ")
            door.send("")
            return
        _, addressee = door.expect(b"\r\n")
        self.letters += 1
        mark = f"letter {self.index}-{self.letters}"
        for k in range(1, 6):
            door.expect(f"{k}: ".encode())
            door.send(mark if k == 1 else "")
        i, _ = door.expect(PRESS_ENTER, b"Send this message [y/n]? ")
        if i == 0:
            door.send("")
            door.expect(b"Send this message [y/n]? ")
        # Logged before the answer that sends it: the door stores the letter before it says so,
        # and the addressee, let in on another node meanwhile, may read it before this thread
        # has seen "Message Sent....".
        self.soak.log.add("sent", name, addressee.strip(), mark)
        door.send("Y")
        door.expect(b"Message Sent....")
        self.soak.log.did("letter")

    def rob(self, door, name):
        """The bank robbed; false when the sheriff took him and his visit is over."""
        log = self.soak.log
        door.send("R")
        i, _ = door.expect(b"rob it [y/n]? ", b"You Must have a gun", b"once every time in!!")
        if i != 0:
            door.expect(PRESS_ENTER)
            door.send("")
            return True
        door.send("Y")
        i, _ = door.expect(b"   You Stole", b"The sheriff comes in")
        if i == 1:
            door.expect(b"To Continue.. ")
            log.add("jailed", name)
            log.did("robbery, jailed")
            door.send("")
            return False
        _, loot = door.expect(b" gold!!")
        log.add("robbed", name, int(loot))
        log.did("robbery, got away")
        door.expect(PRESS_ENTER)
        door.send("")
        return True

    def bribe(self, door, name):
        """All the gold he carries offered to the Indians, against a cowboy picked at random."""
        log = self.soak.log
        door.send("S")
        bank, gold = self.bank_screen(door)
        door.send("")
        log.add("bank", name, bank, gold, 0)
        door.expect(COMMAND)
        door.send("B")
        door.expect(b"How much gold do you offer? ")
        # An offer is a 16-bit number; more than that is turned away without a word.
        offer = min(gold, 32767)
        door.send(str(offer))
        i, _ = door.expect(b" We Accept! ", b"We Need more than that!", b"Don't Have That Much")
        if i != 0:
            door.expect(PRESS_ENTER)
            door.send("")
            log.did("bribe refused")
            return
        door.expect(b"For Indians to Attack? ")
        target = self.pick()
        door.send(str(target))
        i, _ = door.expect(COMMAND, b"Not Yourself!!!", b"Doesn't Exist!!", b"in town right now!!")
        if i != 0:
            if i == 3:
                log.conflict("target in town")
            # Asked again: a number out of range ends the screen without paying.
            door.expect(b"For Indians to Attack? ")
            door.send("0")
            door.expect(COMMAND)
            log.did("bribe given up")
        door.at -= len(COMMAND)  # the menu's prompt is the caller's loop's to wait for
        if i != 0:
            return
        # Nobody writes the target's record between the order and this look: he is not in town.
        with open(os.path.join(self.soak.directory, "player.dat"), "rb") as players:
            players.seek((target - 1) * PLAYER_LENGTH)
            record = decode_player(players.read(PLAYER_LENGTH))
        if record["hired"] != 1:
            log.problem(f"{name}'s order against record {target} is not in it")
        log.add("bribe", name, offer, " ".join(record["user"]))
        log.did("bribe placed")


class Soak:
    def __init__(self, args, directory):
        self.seed = args.seed
        self.directory = directory
        self.door = os.path.join(args.bin, "dustmarrow")
        self.maint = os.path.join(args.bin, "dustmaint")
        self.log = Log()
        self.start = time.monotonic()
        self.deadline = self.start + args.seconds
        self.initial = {}
        rng = random.Random(args.seed)
        with open(os.path.join(directory, "player.dat"), "wb") as out:
            for k in range(SEEDED):
                first, last = caller_name(k)
                gold, bank = rng.randint(50, 500), rng.randint(0, 300)
                strength = rng.randint(1, 9)
                out.write(player_record(first, last, gold, bank, f"Gun {strength}", strength))
                self.initial[f"{first} {last}"] = (gold, bank)
        with open(os.path.join(directory, "guns.dat"), "wb") as out:
            for number, (cost, strength) in enumerate(((GUN_COST, 2), (40, 4), (90, 6)), 1):
                out.write(f"Six-Shooter {number}".encode().ljust(40, b" ") +
                          struct.pack("<ii", cost, strength))
        with open(os.path.join(directory, "OPEN1.ASC"), "w") as out:
            out.write("The plain picture\r\n")
        self.maint_status = None
        self.doors = set()

    def kill_doors(self):
        for door in list(self.doors):
            if door.process.poll() is None:
                door.process.kill()

    def nights(self, every):
        """A night every `every` seconds (one halfway through a shorter soak), logged as it ends."""
        times = []
        at = self.start + every
        while at < self.deadline - 0.5:
            times.append(at)
            at += every
        if not times:
            times = [self.start + (self.deadline - self.start) / 2]
        for at in times:
            time.sleep(max(0.0, at - time.monotonic()))
            # The report goes to a file of its own, beside (not in) the game directory, where a
            # visit can look whether the run is over.
            handle, report = tempfile.mkstemp(prefix="dustmaint-report-")
            try:
                self.log.night_starts(report)
                run = subprocess.run([self.maint, "--wait", "60"], cwd=self.directory,
                                     stdout=handle, stderr=subprocess.PIPE, text=True)
            finally:
                os.close(handle)
            if run.returncode != 0:
                self.maint_status = run.returncode
                self.log.problem(f"dustmaint ended with {run.returncode}: {run.stderr}")
            else:
                self.log.night()
            self.log.night_starts(None)
            os.unlink(report)
            if run.returncode != 0:
                return
        self.maint_status = 0


def replay(soak):
    """Lost updates: every difference between what the log says and what was seen or stored."""
    log = soak.log
    lost = []
    directory = soak.directory
    cowboys = {name: {"gold": g, "bank": b} for name, (g, b) in soak.initial.items()}

    def check(what, name, field, value):
        cowboy = cowboys.get(name)
        if cowboy is None:
            lost.append(f"{what}: {name} is no cowboy")
        elif cowboy[field] != value:
            lost.append(f"{what}: {name}'s {field} is {value}, the replay says {cowboy[field]}")

    letters = {}
    notices = {}
    orders = set()  # the cowboys the Indians are hired against, until a night attacks them
    raids = {}      # the Indians' notices: the nights' attacks less those delivered or waiting
    for event in log.events:
        kind = event[0]
        if kind == "night":
            for cowboy in cowboys.values():
                cowboy["bank"] += cowboy["bank"] // 20
            for name in orders:
                raids[name] = raids.get(name, 0) + 1
            orders.clear()
            continue
        name = event[1]
        if kind == "enrol":
            if name in cowboys:
                lost.append(f"{name} enrolled twice")
            cowboys[name] = {"gold": 100, "bank": 50}
        elif kind == "suicide":
            cowboys.pop(name, None)
            # His freed record keeps the order; the night's notice goes to the free mark.
            orders.discard(name)
        elif kind == "bank":
            _, _, bank, gold, change = event
            check("bank screen", name, "bank", bank)
            check("bank screen", name, "gold", gold)
            if name in cowboys:
                cowboys[name]["bank"] += change
                cowboys[name]["gold"] -= change
        elif kind in ("won", "lost"):
            _, _, opponent, my_gold, his_gold = event
            check("stats card", name, "gold", my_gold)
            check("stats card", opponent, "gold", his_gold)
            if name in cowboys and opponent in cowboys:
                winner, loser = (name, opponent) if kind == "won" else (opponent, name)
                cowboys[winner]["gold"] += cowboys[loser]["gold"]
                cowboys[loser]["gold"] = 15
            notices[opponent] = notices.get(opponent, 0) + 1
        elif kind == "robbed":
            if name in cowboys:
                cowboys[name]["gold"] += event[2]
        elif kind == "jailed":
            if name in cowboys:
                cowboys[name]["gold"] = 0
        elif kind == "bribe":
            _, _, offer, target = event
            if name in cowboys:
                cowboys[name]["gold"] -= offer
            if target not in cowboys:
                lost.append(f"{name} hired the Indians against {target}, who is no cowboy")
            orders.add(target)
        elif kind == "bought":
            _, _, gold, cost = event
            check("gun shop", name, "gold", gold)
            if name in cowboys:
                cowboys[name]["gold"] -= cost
        elif kind == "sent":
            _, _, addressee, mark = event
            letters[mark] = {"to": addressee, "delivered": 0}
        elif kind == "delivered":
            _, _, sender, first_line = event
            if sender == "Dustmarrow Central":
                notices[name] = notices.get(name, 0) - 1
            elif sender == "Chief Indian":
                raids[name] = raids.get(name, 0) - 1
            elif first_line in letters:
                letter = letters[first_line]
                letter["delivered"] += 1
                if letter["to"] != name:
                    lost.append(f"{first_line} for {letter['to']} went to {name}")
            else:
                lost.append(f"{name} got a letter nobody sent: {first_line!r}")

    players = open(os.path.join(directory, "player.dat"), "rb").read()
    mail = open(os.path.join(directory, "mess.dat"), "rb").read()
    if len(players) % PLAYER_LENGTH or len(mail) % MAIL_LENGTH:
        lost.append("a file is not a whole number of records")
    records = [decode_player(players[at:at + PLAYER_LENGTH])
               for at in range(0, len(players) - PLAYER_LENGTH + 1, PLAYER_LENGTH)]
    if len(records) > PLACES:
        lost.append(f"{len(records)} records in the player file")
    in_file = {}
    for number, record in enumerate(records, 1):
        user = " ".join(record["user"])
        if user == "@ @":
            continue
        text = record["raw"][:90] + record["raw"][100:130]
        if record["user"] != record["cowboy"] or not all(32 <= b < 127 for b in text):
            lost.append(f"record {number} is torn: {record['raw']!r}")
        if user in in_file:
            lost.append(f"{user} holds records {in_file[user]} and {number}")
        in_file[user] = number
        check("player file", user, "gold", record["gold"])
        check("player file", user, "bank", record["bank"])
    for name in cowboys:
        if name not in in_file:
            lost.append(f"{name} is missing from the player file")

    for at in range(0, len(mail) - MAIL_LENGTH + 1, MAIL_LENGTH):
        letter = decode_mail(mail[at:at + MAIL_LENGTH])
        if letter["free"]:
            continue
        to = " ".join(letter["to"])
        if letter["from"] == ("Dustmarrow", "Central"):
            notices[to] = notices.get(to, 0) - 1
            continue
        if letter["from"] == ("Chief", "Indian"):
            if to != "@ @":
                raids[to] = raids.get(to, 0) - 1
            continue
        mark = letter["lines"][0].strip()
        if mark not in letters:
            lost.append(f"the mail file holds a letter nobody sent: {mark!r}")
            continue
        letters[mark]["delivered"] += 1
    for mark, letter in letters.items():
        if letter["delivered"] != 1:
            lost.append(f"{mark} for {letter['to']} is there {letter['delivered']} times")
    for name, left in notices.items():
        if left != 0:
            lost.append(f"{name}'s fight notices are {-left:+d} against his fights")
    for name, left in raids.items():
        if left != 0:
            lost.append(f"{name}'s notices of the Indians are {-left:+d} against the attacks")
    return lost


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--nodes", type=int, default=8)
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--night-every", type=float, default=20,
                        help="seconds between two nights (one halfway through a shorter soak)")
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    parser.add_argument("--bin", default=os.path.join(root, "build", "bin"))
    parser.add_argument("--keep", metavar="DIR",
                        help="keep a failing run's game directory and log in a new directory here")
    args = parser.parse_args()
    args.bin = os.path.abspath(args.bin)
    with tempfile.TemporaryDirectory(prefix="dustmarrow-soak-") as directory:
        soak = Soak(args, directory)
        nodes = [Node(soak, i, [caller_name(k) for k in range(i, CALLERS, args.nodes)])
                 for i in range(args.nodes)]
        night = threading.Thread(target=soak.nights, args=(args.night_every,))
        for node in nodes:
            node.start()
        night.start()
        night.join()
        for node in nodes:
            node.join()
        lost = replay(soak)
        log = soak.log
        done = log.done
        print(f"actions {log.actions}: " +
              ", ".join(f"{kind} {n}" for kind, n in sorted(done.items())) +
              f"; nights {log.nights}")
        kinds = {}
        for event in log.events:
            kinds[event[0]] = kinds.get(event[0], 0) + 1
        print(f"enrolments {kinds.get('enrol', 0)}, letters delivered {kinds.get('delivered', 0)}"
              f", nights logged by the first visit after them {log.nights_met}")
        print("conflicts: " + ", ".join(f"{kind} {n}" for kind, n in sorted(log.kinds.items())))
        if done.get("fight", 0) == 0 or done.get("letter", 0) == 0:
            log.problem("the soak was too short to fight and write: it showed nothing")
        for problem in log.problems + lost:
            print(problem)
        print(f"visits {log.visits}, actions {log.actions}, conflicts refused {log.conflicts}, "
              f"lost updates {len(lost)} over {log.actions} actions")
        failed = lost or log.problems or soak.maint_status != 0
        if failed and args.keep:
            os.makedirs(args.keep, exist_ok=True)
            kept = tempfile.mkdtemp(prefix="soak-", dir=args.keep)
            shutil.copytree(directory, os.path.join(kept, "game"))
            with open(os.path.join(kept, "events.txt"), "w") as out:
                out.writelines(f"{event!r}\n" for event in log.events)
            print(f"kept in {kept}")
        return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
