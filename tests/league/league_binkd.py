#!/usr/bin/env python3
"""Days and nights of a league of three towns: real visits, carried by real binkd mailers.

Run:  python3 tests/league/league_binkd.py [--build build]

Three game directories (Tombstone 1:100/1, the coordinator; Deadwood 1:100/2; Yuma 1:100/3), each
with its own binkd configuration, inbound and outbound, and a session password per link. Only the
coordinator's binkd listens (on a free port of 127.0.0.1); the towns poll it one-shot
(`binkd -p -P 1:100/1@league`), which both sends what they have for it and takes what it has for
them. Every cowboy is made and played by the built door, started as a board starts it: a
DOOR32.SYS saying the caller is local, and the caller on a pseudo-terminal as its standard I/O.
A night is the cron order on every town (dustmaint, dustleague import and export, the polls in
between) and dustadmin scores.

The first day the cowboys enrol, and the first night carries the standings, so that the post
office can offer the other towns' cowboys. The second day a newcomer enrols, cowboys duel, one
robs the bank, Deadwood's Wild Bill writes to Yuma's Pearl Hart and Tom Horn and to Tombstone's
Ike Clanton; Ike takes his own life and the sysop removes Tom. The second night carries it all,
the third the letter Yuma sends back; on the fourth day the letters are read in the door.

Checked, against the files and what the callers saw (the duels and the robbery end as chance has
it): each town's league.txt, and the league screen of Yuma's door, rank every cowboy of the three
player files with his town, quickness and power, and no one else; each paper has the other towns'
notable news and nothing they did not print, and none of their log-ons; Wild Bill's letter is in
Pearl Hart's mail in Yuma once, and the ones to Ike and Tom come back to him from their towns'
post offices; nothing is refused.
Exits 77 (skipped) when binkd is not installed.
"""
import argparse
import fcntl
import json
import os
import re
import select
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import termios
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TOWNS = [("Tombstone", "1:100/1"), ("Deadwood", "1:100/2"), ("Yuma", "1:100/3")]
BINKD = shutil.which("binkd") or ("/usr/sbin/binkd" if os.path.exists("/usr/sbin/binkd") else None)


def emulator(build):
    """The words that run a program of the build on this machine (qemu for an ARM build), none for
    a build for this machine."""
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as cache:
        for line in cache:
            found = re.match(r"CMAKE_CROSSCOMPILING_EMULATOR:[A-Z]*=(.*)$", line.rstrip("\n"))
            if found:
                return [word for word in found.group(1).split(";") if word]
    return []


COMMAND = b" Command? "
PRESS_ENTER = b"Press [ENTER] to continue..."
# Long enough for a door under the sanitizers on a busy machine; a prompt that never comes ends
# the test with what the caller saw instead.
PROMPT_SECONDS = 20


class Failed(Exception):
    """The scripted night went other than it must; the message says where and what was seen."""


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class League:
    def __init__(self, build, root):
        self.bin = os.path.join(build, "bin")
        self.emulator = emulator(build)
        self.root = root
        self.hub_port = free_port()
        self.towns = []
        for name, address in TOWNS:
            base = os.path.join(root, name)
            town = {"name": name, "address": address, "dir": os.path.join(base, "game"),
                    "in": os.path.join(base, "in"), "out": os.path.join(base, "outbound"),
                    "config": os.path.join(base, "binkd.conf"), "base": base}
            # The game directory is dustadmin new-game's to make.
            for folder in ("in", "out"):
                os.makedirs(town[folder])
            os.makedirs(os.path.join(base, "in-insecure"))
            self.towns.append(town)
        self.server = None

    def write_binkd(self):
        hub = self.towns[0]
        for i, town in enumerate(self.towns):
            lines = [
                f"domain league {town['out']} 1",
                f"address {town['address']}@league",
                f'sysname "{town["name"]}"', 'sysop "Sysop"', 'location "Test"',
                "nodeinfo 115200,TCP,BINKP",
                f"inbound {town['in']}",
                f"inbound-nonsecure {os.path.join(town['base'], 'in-insecure')}",
                f"log {os.path.join(town['base'], 'binkd.log')}", "loglevel 4", "conlog 0",
                f"pid-file {os.path.join(town['base'], 'binkd.pid')}",
                "try 1", "hold 0", "call-delay 1", "rescan-delay 1", "timeout 10",
            ]
            if i == 0:
                lines += ["bindaddr 127.0.0.1", f"iport {self.hub_port}"]
                for n, other in enumerate(self.towns[1:], start=2):
                    lines.append(f"node {other['address']}@league - secret{n}")
            else:
                lines.append(f"node {hub['address']}@league 127.0.0.1:{self.hub_port} secret{i + 1}")
            with open(town["config"], "w") as f:
                f.write("\n".join(lines) + "\n")

    def run(self, town, *arguments, ok=(0,), where="dir"):
        result = subprocess.run([*self.emulator, os.path.join(self.bin, arguments[0]),
                                 *arguments[1:]],
                                cwd=town[where], capture_output=True, text=True, timeout=60)
        if result.returncode not in ok:
            sys.exit(f"{town['name']}: {' '.join(arguments)} ended {result.returncode}:\n"
                     f"{result.stdout}{result.stderr}")
        return result.stdout

    def league(self, town, *arguments):
        return self.run(town, "dustleague", *arguments)

    def start_hub(self):
        self.server = subprocess.Popen([BINKD, "-s", "-q", self.towns[0]["config"]],
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            try:
                with socket.create_connection(("127.0.0.1", self.hub_port), timeout=0.5):
                    return
            except OSError:
                time.sleep(0.05)
        sys.exit("the coordinator's binkd did not listen within 10 seconds")

    def stop_hub(self):
        if self.server and self.server.poll() is None:
            self.server.send_signal(signal.SIGTERM)
            try:
                self.server.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.server.kill()
                self.server.wait()

    def poll(self, town):
        result = subprocess.run([BINKD, "-p", "-q", "-P", "1:100/1@league", town["config"]],
                                capture_output=True, text=True, timeout=30)
        if result.returncode != 0:
            log = open(os.path.join(town["base"], "binkd.log")).read()
            sys.exit(f"{town['name']}: binkd poll ended {result.returncode}\n{log[-2000:]}")

    def import_(self, town):
        return self.league(town, "import", "--inbound", town["in"])

    def export(self, town):
        return self.league(town, "export", "--outbound", town["out"])


class Visit:
    """One caller in the built door, started as a board starts it, read until what he waits for."""

    def __init__(self, league, town, user, name):
        self.where = f"{town['name']}, {name}"
        node = os.path.join(town["base"], "node1")
        os.makedirs(node, exist_ok=True)
        drop = os.path.join(node, "DOOR32.SYS")
        # Comm type 0, local: the caller is on the door's standard I/O. Line 5 is the caller's
        # user number on the board, which tells him apart from the other callers.
        lines = ["0", "-1", "38400", town["name"] + " BBS", str(user), name, name, "100", "60",
                 "0", "1"]
        with open(drop, "w") as f:
            f.write("\r\n".join(lines) + "\r\n")
        self.master, line = os.openpty()
        fcntl.ioctl(line, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.process = subprocess.Popen(
            [*league.emulator, os.path.join(league.bin, "dustmarrow"), drop], cwd=town["dir"],
            stdin=line,
            stdout=line, stderr=subprocess.PIPE, env=dict(os.environ, TERM="xterm"),
            start_new_session=True)
        os.close(line)
        self.seen = b""
        self.at = 0

    def send(self, text):
        os.write(self.master, text.encode("cp437") + b"\r")

    def expect(self, *patterns):
        """The index of the first of `patterns` to arrive, and the text before it."""
        deadline = time.monotonic() + PROMPT_SECONDS
        while True:
            found = [(self.seen.find(p, self.at), i) for i, p in enumerate(patterns)]
            found = [(where, i) for where, i in found if where >= 0]
            if found:
                where, i = min(found)
                before = self.seen[self.at:where]
                self.at = where + len(patterns[i])
                return i, before.decode("cp437")
            left = deadline - time.monotonic()
            if left <= 0 or (self.process.poll() is not None and not self.read(0)):
                why = "the door ended" if self.process.poll() is not None else \
                    f"nothing came in {PROMPT_SECONDS} s"
                raise Failed(f"{self.where}: waited for {patterns!r}, but {why}; the screen ended "
                             f"{self.seen[max(0, self.at - 300):]!r}")
            self.read(min(left, 0.2))

    def read(self, seconds):
        if not select.select([self.master], [], [], seconds)[0]:
            return False
        try:
            data = os.read(self.master, 65536)
        except OSError:  # the door has gone and the line with it
            return False
        self.seen += data
        return bool(data)

    def finish(self):
        try:
            status = self.process.wait(PROMPT_SECONDS)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            raise Failed(f"{self.where}: the door did not end")
        errors = self.process.stderr.read().decode(errors="replace")
        self.process.stderr.close()
        os.close(self.master)
        if status != 0:
            raise Failed(f"{self.where}: the door ended with {status}: {errors}")

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()

    # What a caller does.

    def log_on(self):
        """Through the title, an alias refused and the letters waiting, to the main menu; the
        letters read, each as (from, first line)."""
        letters = []
        while True:
            i, _ = self.expect(b"[ Enter To Start ] ", PRESS_ENTER, b"Use an Alias [y/n]? ",
                               b"From The Dustmarrow Mail #", b"More [y/n/c] ", COMMAND)
            if i in (0, 1):
                self.send("")
            elif i == 2:
                self.send("N")
            elif i == 3:
                self.expect(b" From : ")
                _, sender = self.expect(b"\r\n")
                self.expect(b"\r\n\r\n")
                _, first = self.expect(b"\r\n")
                letters.append((sender.strip(), first.strip()))
            elif i == 4:
                self.send("C")
            else:
                return letters

    def quit(self):
        self.send("Q")
        self.expect(b"] ")
        self.send("Y")
        self.finish()

    def buy_gun(self):
        self.send("G")
        self.expect(b"What would you like? ")
        self.send("1")
        self.expect(b"]: ")
        self.send("1")
        if self.expect(b"Purchase it? ", b"Enough Credits!!")[0] != 0:
            raise Failed(f"{self.where}: a newcomer cannot pay for the cheapest gun")
        self.send("Y")
        self.expect(PRESS_ENTER)
        self.send("")
        self.expect(COMMAND)

    def duel(self, number):
        """A duel with cowboy `number`; true when he won (and is still in town)."""
        self.send("F")
        if self.expect(b"-=> ", b"You need a gun", b"enough Strength", b"Crazy People")[0] != 0:
            raise Failed(f"{self.where}: the gun fight was refused")
        self.send("D")
        self.expect(b"Enter Cowboy NUMBER to Attack? ")
        self.send(str(number))
        if self.expect(b"Attack This Cowboy [y/n]: ", b"in town right now!!", b"doesn't exist!!",
                       b"You can't attack yourself!!")[0] != 0:
            raise Failed(f"{self.where}: cowboy {number} could not be attacked")
        self.send("Y")
        self.expect(b"-=> ")
        self.send("F")
        won = self.expect(b"Looks like you win", b"Looks Like You Loose")[0] == 0
        self.expect(PRESS_ENTER)
        self.send("")
        self.expect(PRESS_ENTER)
        self.send("")
        if won:
            self.expect(COMMAND)
        else:
            self.finish()
        return won

    def rob(self):
        """The bank robbed; true when he got away (and is still in town)."""
        self.send("R")
        if self.expect(b"rob it [y/n]? ", b"You Must have a gun", b"once every time in!!")[0]:
            raise Failed(f"{self.where}: the robbery was refused")
        self.send("Y")
        if self.expect(b"   You Stole", b"The sheriff comes in")[0] == 1:
            self.expect(b"To Continue.. ")
            self.send("")
            self.finish()
            return False
        self.expect(PRESS_ENTER)
        self.send("")
        self.expect(COMMAND)
        return True

    def kill_himself(self):
        self.send("K")
        self.expect(b"Are you VERY SURE [y/n] ")
        self.send("Y")
        self.finish()

    def league_standings(self):
        """The menu's standings of the league: {(name, town): (quickness, power)}."""
        self.send("T")
        self.expect(b"Town                Quick  Power")
        _, table = self.expect(PRESS_ENTER)
        self.send("")
        self.expect(COMMAND)
        shown = {}
        for row in table.split("\r\n"):
            rank = row[:8].strip()
            if rank.endswith(".") and rank[:-1].isdigit():
                shown[(row[8:36].strip(), row[36:54].strip())] = (int(row[54:61]), int(row[61:68]))
        return shown

    @staticmethod
    def choose(listing, wanted, what):
        """The number a listing of '   N. Name' rows gives `wanted`."""
        for row in listing.split("\r\n"):
            number, _, name = row.strip().partition(". ")
            if name.strip() == wanted and number.isdigit():
                return number
        raise Failed(f"{what}: {wanted} is not offered in {listing!r}")

    def write_to_town(self, town, cowboy, line):
        """A letter from the post office to `cowboy` of `town`; the addressee the door shows."""
        self.send("P")
        self.expect(b"o Another Town? ")
        self.send("T")
        _, towns = self.expect(b"Town Number to Send Mail To? ")
        self.send(self.choose(towns, town, f"{self.where}'s post office"))
        _, cowboys = self.expect(b"Cowboy Number to Send Mail To? ")
        self.send(self.choose(cowboys, cowboy, f"{self.where}'s post office, {town}"))
        self.expect(b" To:   ")
        _, addressee = self.expect(b"\r\n")
        for k in range(1, 6):
            self.expect(f"{k}: ".encode())
            self.send(line if k == 1 else "")
        self.expect(b"Send this message [y/n]? ")
        self.send("Y")
        self.expect(b"Message Sent....")
        self.expect(COMMAND)
        return addressee.strip()


def read(path, mode="r"):
    with open(path, mode) as f:
        return f.read()


def admin(league, town, *arguments):
    return json.loads(league.run(town, "dustadmin", *arguments, "--json"))


def cowboys(league, town):
    """The cowboys of the town's player file: name, quickness, power, record number."""
    return {f"{c['CowboyFirst'].strip()} {c['CowboyLast'].strip()}":
            (c["Quickness"], c["Strength"], c["Number"])
            for c in admin(league, town, "list") if not c["FreeSlot"]}


def letters(league, town):
    """The letters waiting in the town's mail file, but the game's own notices of fights."""
    return [m for m in admin(league, town, "mail")
            if not m["Free"] and (m["FromFirst"].strip(), m["FromLast"].strip()) !=
            ("Dustmarrow", "Central")]


def paper_lines(town):
    return read(os.path.join(town["dir"], "news.txt"), "rb").decode("cp437").split("\r\n")


def league_rows(town):
    """The ranked rows of the town's league.txt: (rank, name, town, quickness, power)."""
    rows = []
    for row in read(os.path.join(town["dir"], "league.txt")).splitlines():
        rank = row[:8].strip()
        if rank.endswith(".") and rank[:-1].isdigit():
            rows.append((int(rank[:-1]), row[8:36].strip(), row[36:52].strip(),
                         int(row[52:62]), int(row[62:69])))
    return rows


def riding_cowboys(league):
    """{(name, town): (quickness, power)} of the three towns' player files."""
    return {(name, town["name"]): (quickness, power) for town in league.towns
            for name, (quickness, power, _) in cowboys(league, town).items()}


def fight_line(attacker, defender, won):
    return (f"{attacker} Wasted {defender} in gunfight! " if won else
            f"{attacker} Was Wasted By {defender} in gunfight!")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    args = parser.parse_args()
    if BINKD is None:
        print("binkd is not installed: skipped")
        return 77
    root = tempfile.mkdtemp(prefix="dustmarrow-league-")
    league = League(os.path.abspath(args.build), root)
    hub, deadwood, yuma = league.towns
    by_name = {town["name"]: town for town in league.towns}
    failures = []
    visits = []

    def check(holds, what):
        if not holds:
            failures.append(what)

    def visit(town, user, name):
        v = Visit(league, town, user, name)
        visits.append(v)
        return v, v.log_on()

    def night():
        started = time.monotonic()
        for town in league.towns:
            league.run(town, "dustmaint")
        for town in (deadwood, yuma):
            league.import_(town)
            league.export(town)
            league.poll(town)
        league.import_(hub)
        league.export(hub)
        for town in (deadwood, yuma):
            league.poll(town)
            league.import_(town)
        for town in league.towns:
            league.run(town, "dustadmin", "scores")
        return time.monotonic() - started

    try:
        for town in league.towns:
            league.run(town, "dustadmin", "new-game", town["dir"], where="base")
        league.league(hub, "init", "--league", "Frontier", "--address", hub["address"], "--town",
                      "Tombstone", "--board", "Tombstone BBS")
        hub_key = league.league(hub, "key").strip()
        for town in (deadwood, yuma):
            league.league(town, "init", "--league", "Frontier", "--address", town["address"],
                          "--town", town["name"], "--board", town["name"] + " BBS",
                          "--coordinator", hub["address"], "--coordinator-key", hub_key)
            key = league.league(town, "key").strip()
            league.league(hub, "nodes", "add", town["address"], "--town", town["name"],
                          "--board", town["name"] + " BBS", "--key", key)
        league.write_binkd()
        league.start_hub()
        # The coordinator sends the node list at once.
        league.export(hub)
        for town in (deadwood, yuma):
            league.poll(town)
            league.import_(town)

        # The first day: the cowboys enrol, each with a gun from the shop.
        started = time.monotonic()
        callers = {"Tombstone": ["Wyatt Earp", "Doc Holliday", "Ike Clanton"],
                   "Deadwood": ["Wild Bill Hickok", "Calamity Jane"],
                   "Yuma": ["Pearl Hart", "Tom Horn"]}
        users = {}
        for town_name, names in callers.items():
            for user, name in enumerate(names, start=1):
                users[name] = user
                v, _ = visit(by_name[town_name], user, name)
                v.buy_gun()
                v.quit()
        seconds = time.monotonic() - started
        # The first night carries the standings the post office offers.
        seconds += night()

        # The second day.
        started = time.monotonic()
        seen = {town["name"]: [] for town in league.towns}  # the notable news the callers made
        v, _ = visit(deadwood, users["Wild Bill Hickok"], "Wild Bill Hickok")
        shown = v.write_to_town("Yuma", "Pearl Hart", "Meet me at the Bird Cage.")
        check(shown == "Pearl Hart of Yuma", f"the letter is addressed to {shown!r}")
        v.write_to_town("Tombstone", "Ike Clanton", "Are you in Tombstone?")
        v.write_to_town("Yuma", "Tom Horn", "Are you in Yuma?")
        v.quit()
        v, _ = visit(deadwood, users["Calamity Jane"], "Calamity Jane")
        won = v.duel(cowboys(league, deadwood)["Wild Bill Hickok"][2])
        seen["Deadwood"].append(fight_line("Calamity Jane", "Wild Bill Hickok", won))
        if won:
            v.quit()

        v, _ = visit(hub, users["Ike Clanton"], "Ike Clanton")
        v.kill_himself()
        seen["Tombstone"].append("Ike Clanton Committed Suicide")
        v, _ = visit(hub, users["Wyatt Earp"], "Wyatt Earp")
        won = v.duel(cowboys(league, hub)["Doc Holliday"][2])
        seen["Tombstone"].append(fight_line("Wyatt Earp", "Doc Holliday", won))
        if won:
            v.quit()

        # A newcomer in Yuma, seen by the other towns only after the second night.
        users["Joe Boot"] = 2
        v, _ = visit(yuma, 2, "Joe Boot")
        v.buy_gun()
        won = v.duel(cowboys(league, yuma)["Pearl Hart"][2])
        seen["Yuma"].append(fight_line("Joe Boot", "Pearl Hart", won))
        if won:
            v.quit()
        v, _ = visit(yuma, users["Pearl Hart"], "Pearl Hart")
        if v.rob():
            v.quit()
        else:
            seen["Yuma"].append("Got Caught Robbing The Bank!!")
        # Tom Horn is taken out of the game by the sysop.
        league.run(yuma, "dustadmin", "remove", str(cowboys(league, yuma)["Tom Horn"][2]))
        seconds += time.monotonic() - started

        day = {town["name"]: paper_lines(town) for town in league.towns}
        for name, lines in seen.items():
            for line in lines:
                check(line in day[name], f"{name}'s own paper has {line!r}")
        seconds += night()

        # The standings: every town ranks the cowboys of all three player files, as the files
        # hold them after the night, and no one else (Ike and Tom have left).
        riding = riding_cowboys(league)
        check(len(riding) == 6 and ("Ike Clanton", "Tombstone") not in riding and
              ("Tom Horn", "Yuma") not in riding and
              ("Joe Boot", "Yuma") in riding, f"the player files hold {sorted(riding)}")
        for town in league.towns:
            rows = league_rows(town)
            listed = {(name, town_name): (q, p) for _, name, town_name, q, p in rows}
            check(len(rows) == len(listed) and listed == riding,
                  f"{town['name']}'s league.txt lists {rows}, the files hold {riding}")
            check([r[0] for r in rows] == list(range(1, len(rows) + 1)) and
                  [r[3] for r in rows] == sorted((r[3] for r in rows), reverse=True),
                  f"{town['name']}'s league.txt is ranked by quickness: {rows}")
            table = read(os.path.join(town["dir"], "league.txt"))
            for other in league.towns:
                count = sum(1 for _, t in riding if t == other["name"])
                standing = f"{count} cowboy" + ("" if count == 1 else "s")
                check(any(row.strip().startswith(other["name"]) and row.rstrip().endswith(standing)
                          for row in table.splitlines()),
                      f"{town['name']}'s league.txt gives {other['name']} {standing}")

        # The papers: the other towns' notable news under its heading, each line as that town
        # printed it, and nothing of their log-ons.
        for town in league.towns:
            paper = read(os.path.join(town["dir"], "news.txt"), "rb").decode("cp437")
            check(paper.startswith("From other towns\r\n") and "\r\n\r\n" in paper,
                  f"{town['name']}'s paper has the part")
            part = paper.split("\r\n\r\n")[0].split("\r\n")[1:]
            for other, lines in seen.items():
                for line in lines:
                    if other != town["name"]:
                        check(f"{other}: {line}" in part,
                              f"{town['name']}'s paper has {other}'s {line!r}")
            for line in part:
                other, _, news = line.partition(": ")
                check(other in day and other != town["name"] and news in day[other],
                      f"{town['name']}'s paper has {line!r}, which no other town printed")
            check(not any("Logged On" in line for line in part),
                  f"{town['name']}'s paper has no other town's log-on line")

        # The letters: Pearl Hart's in Yuma, marked with Deadwood; the one to Ike back with its
        # writer; nothing anywhere else.
        pearl = [m for m in letters(league, yuma) if m["Line1"].strip()]
        check(len(pearl) == 1 and pearl[0]["ToCowboyFirst"].strip() == "Pearl" and
              pearl[0]["ToUserFirst"].strip() == "Pearl" and
              pearl[0]["FromFirst"].strip() == "Wild Bill Hickok" and
              pearl[0]["FromLast"].strip() == "of Deadwood" and
              pearl[0]["Line1"].strip() == "Meet me at the Bird Cage.",
              f"Yuma's mail holds {pearl}")
        def came_back(town_name, line):
            back = [m for m in letters(league, deadwood)
                    if m["FromFirst"].strip() == "The Post Office" and
                    m["FromLast"].strip() == "of " + town_name and
                    line in " ".join(m[f"Line{k}"] for k in range(1, 6))]
            return len(back) == 1 and all(
                f"{m['ToCowboyFirst'].strip()} {m['ToCowboyLast'].strip()}" == "Wild Bill Hickok"
                for m in back)

        # Ike's letter came back from the coordinator within the night; Tom's was told in Yuma,
        # at the night's end, and comes back with Yuma's packets of the next night.
        check(came_back("Tombstone", "Are you in Tombstone?") and
              len(letters(league, deadwood)) == 1,
              f"the letter to Ike came back to Deadwood: {letters(league, deadwood)}")
        seconds += night()
        check(came_back("Yuma", "Are you in Yuma?") and len(letters(league, deadwood)) == 2,
              f"the letter to Tom came back to Deadwood the next night: "
              f"{letters(league, deadwood)}")
        check(len(letters(league, yuma)) == 1,
              f"nothing was delivered twice: {letters(league, yuma)}")
        check(letters(league, hub) == [], f"Tombstone's mail holds {letters(league, hub)}")
        for town in league.towns:
            bad = os.path.join(town["in"], "bad")
            check(not os.path.exists(bad) or not os.listdir(bad), f"{town['name']} refused nothing")

        # The fourth day: both read theirs in the door.
        started = time.monotonic()
        riding = riding_cowboys(league)
        v, read_letters = visit(yuma, users["Pearl Hart"], "Pearl Hart")
        check(("Wild Bill Hickok of Deadwood", "Meet me at the Bird Cage.") in read_letters,
              f"Pearl Hart read {read_letters}")
        # The menu's league standings: Yuma's own cowboys as "(here)", the others with their towns.
        shown = v.league_standings()
        here = {(name, "(here)" if town == "Yuma" else town): numbers
                for (name, town), numbers in riding.items()}
        check(shown == here, f"Yuma's door shows the league as {shown}, the files hold {here}")
        v.quit()
        v, read_letters = visit(deadwood, users["Wild Bill Hickok"], "Wild Bill Hickok")
        check(sorted(letter for letter in read_letters if letter[0] != "Dustmarrow Central") ==
              [("The Post Office of Tombstone",
                "Your letter to Ike Clanton came back from Tombstone:"),
               ("The Post Office of Yuma", "Your letter to Tom Horn came back from Yuma:")],
              f"Wild Bill Hickok read {read_letters}")
        v.quit()
        seconds += time.monotonic() - started
        for name, lines in seen.items():
            print(f"{name}: " + "; ".join(line.strip() for line in lines))
        print(f"four days and three nights of three towns in {seconds:.1f} s")
    except Failed as failure:
        failures.append(str(failure))
    finally:
        for v in visits:
            v.kill()
        league.stop_hub()
        shutil.rmtree(root, ignore_errors=True)
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
