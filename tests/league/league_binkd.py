#!/usr/bin/env python3
"""A night of a league of three towns carried by real binkd mailers on 127.0.0.1.

Run:  python3 tests/league/league_binkd.py [--build build]

Three game directories (Tombstone 1:100/1, the coordinator; Deadwood 1:100/2; Yuma 1:100/3), each
with its own binkd configuration, inbound and outbound, and a session password per link. Only the
coordinator's binkd listens (on a free port of 127.0.0.1); the towns poll it one-shot
(`binkd -p -P 1:100/1@league`), which both sends what they have for it and takes what it has for
them. The day's data is written as the door writes it (player.dat records, news.txt lines and a
letter for another town in league-letters.dat), then the cron order runs: dustmaint, dustleague
import, dustleague export, and the polls in between.

Checked afterwards: each town's league.txt (from dustadmin scores) lists the three towns'
cowboys, each paper has the other towns' news, the letter to Yuma's cowboy is in Yuma's mess.dat,
and the one to a cowboy who is not there comes back to Deadwood the next night.
Exits 77 (skipped) when binkd is not installed.
"""
import argparse
import os
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TOWNS = [("Tombstone", "1:100/1"), ("Deadwood", "1:100/2"), ("Yuma", "1:100/3")]
BINKD = shutil.which("binkd") or ("/usr/sbin/binkd" if os.path.exists("/usr/sbin/binkd") else None)


def text(value, width):
    return value.encode("cp437").ljust(width, b" ")[:width]


def cowboy(user, first, last, quickness, strength):
    return (text("01-01-2027", 10) + text(user, 15) + text("Caller", 15) + text(first, 25) +
            text(last, 25) + struct.pack("<hii", 0, 100, quickness) + text("Colt", 30) +
            struct.pack("<iii", strength, 5, 50))


def letter(address, to_first, to_last, line):
    mail = (text("01-01-2027", 10) + text("Wild Bill", 25) + text("Hickok", 25) + text("", 15) +
            text("", 15) + text(to_first, 25) + text(to_last, 25) + text(line, 80) +
            text("", 80) * 4)
    return text(address, 24) + mail


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class League:
    def __init__(self, build, root):
        self.bin = os.path.join(build, "bin")
        self.root = root
        self.hub_port = free_port()
        self.towns = []
        for name, address in TOWNS:
            base = os.path.join(root, name)
            town = {"name": name, "address": address, "dir": os.path.join(base, "game"),
                    "in": os.path.join(base, "in"), "out": os.path.join(base, "outbound"),
                    "config": os.path.join(base, "binkd.conf"), "base": base}
            for folder in ("dir", "in", "out"):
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

    def run(self, town, *arguments, ok=(0,)):
        result = subprocess.run([os.path.join(self.bin, arguments[0]), *arguments[1:]],
                                cwd=town["dir"], capture_output=True, text=True, timeout=60)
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


def read(path, mode="r"):
    with open(path, mode) as f:
        return f.read()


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
    failures = []

    def check(holds, what):
        if not holds:
            failures.append(what)

    try:
        league.league(hub, "init", "--league", "Frontier", "--address", hub["address"], "--town",
                      "Tombstone", "--board", "Dry Gulch BBS")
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

        # The day: cowboys, what the door writes into the paper, a letter to another town.
        day = {
            0: ([cowboy("Ann", "Wyatt", "Earp", 9, 60), cowboy("Bo", "Doc", "Holliday", 7, 40)],
                "Wyatt Earp Wasted Doc Holliday in gunfight! \r\n"),
            1: ([cowboy("Cy", "Wild Bill", "Hickok", 12, 55)],
                "01-01-2027 21:00:00 Wild Bill Hickok Logged On.... \r\n"),
            2: ([cowboy("Di", "Pearl", "Hart", 3, 30)], "Got Caught Robbing The Bank!!\r\n"),
        }
        for i, (players, news) in day.items():
            town = league.towns[i]
            with open(os.path.join(town["dir"], "player.dat"), "wb") as f:
                f.write(b"".join(players))
            with open(os.path.join(town["dir"], "news.txt"), "wb") as f:
                f.write(news.encode("cp437"))
        with open(os.path.join(deadwood["dir"], "league-letters.dat"), "wb") as f:
            f.write(letter("1:100/3", "Pearl", "Hart", "Meet me at the Bird Cage."))
            f.write(letter("1:100/3", "Jesse", "James", "Are you in Yuma?"))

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

        seconds = night()
        for town in league.towns:
            table = read(os.path.join(town["dir"], "league.txt"))
            for name in ("Wyatt Earp", "Doc Holliday", "Wild Bill Hickok", "Pearl Hart"):
                check(name in table, f"{town['name']}'s league.txt lists {name}")
            paper = read(os.path.join(town["dir"], "news.txt"), "rb").decode("cp437")
            check(paper.startswith("From other towns\r\n"), f"{town['name']}'s paper has the part")
            others = {"Tombstone": "Tombstone: Wyatt Earp Wasted Doc Holliday in gunfight! ",
                      "Yuma": "Yuma: Got Caught Robbing The Bank!!"}
            for name, line in others.items():
                if name != town["name"]:
                    check(line in paper, f"{town['name']}'s paper has {name}'s news")
            check("Logged On" not in paper.split("\r\n\r\n")[0],
                  f"{town['name']}'s paper has no other town's log-on line")
        mail = read(os.path.join(yuma["dir"], "mess.dat"), "rb")
        check(len(mail) == 540, f"Yuma has one letter ({len(mail)} bytes)")
        check(b"Meet me at the Bird Cage." in mail and b"of Deadwood" in mail and
              mail[60:62] == b"Di", "the letter is Pearl Hart's, from Deadwood")

        seconds += night()
        back = read(os.path.join(deadwood["dir"], "mess.dat"), "rb")
        check(len(back) == 540 and b"The Post Office" in back and b"Are you in Yuma?" in back,
              "the letter to a cowboy who is not in Yuma came back to Deadwood")
        check(len(read(os.path.join(yuma["dir"], "mess.dat"), "rb")) == 540,
              "nothing was delivered twice")
        for town in league.towns:
            bad = os.path.join(town["in"], "bad")
            check(not os.path.exists(bad) or not os.listdir(bad), f"{town['name']} refused nothing")
        print(f"two nights of three towns in {seconds:.1f} s")
    finally:
        league.stop_hub()
        shutil.rmtree(root, ignore_errors=True)
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
