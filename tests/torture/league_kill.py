#!/usr/bin/env python3
"""Kill torture of dustleague import: killed at every write and rename, and at random.

Run:  python3 tests/torture/league_kill.py [--random 40] [--seed N]
                                           [--build build]   (dustleague and the interposer)

A coordinator with a night's packets in its inbound (two towns' standings and news, letters for
its cowboys and for a cowboy it does not have, packets to pass on to the other town) imports them
once, uninterrupted: the reference. Then, on a fresh copy each time, the import is
- killed with SIGKILL just before, and just after, each call that changes a file (the interposer
  of the nightly run's torture counts them), and made to fail with EIO at each of them instead;
- killed with SIGKILL at a random moment of its run;
and then run again to its end. The result must be the reference's: the same mail file (every
letter once), standings, paper, sequence numbers, letters to send back and packets passed on,
every packet in done/, no journal left.

The last line is "kills N, failures N, lost N, duplicated N"; the exit status is 1 when anything
was lost or duplicated.
"""
import argparse
import json
import os
import random
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def text(value, width):
    return value.encode("cp437").ljust(width, b" ")[:width]


def cowboy(user, first, last, quickness):
    return (text("01-01-2027", 10) + text(user, 15) + text("Caller", 15) + text(first, 25) +
            text(last, 25) + struct.pack("<hii", 0, 100, quickness) + text("Colt", 30) +
            struct.pack("<iii", 40, 5, 50))


def letter(address, first, last, line):
    return (text(address, 24) + text("01-01-2027", 10) + text("Wild Bill", 25) +
            text("Hickok", 25) + text("", 30) + text(first, 25) + text(last, 25) +
            text(line, 80) + text("", 320))


def tool(build, directory, *arguments, environment=None, kill_after=None):
    process = subprocess.Popen([os.path.join(build, "bin", "dustleague"), "-d", directory,
                                *arguments], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               env=environment)
    killed = False
    if kill_after is not None:
        try:
            process.wait(timeout=kill_after)
        except subprocess.TimeoutExpired:
            process.send_signal(signal.SIGKILL)
            killed = True
    out, err = process.communicate(timeout=60)
    return process.returncode, out.decode() + err.decode(), killed


def make_league(build, work):
    towns = {name: os.path.join(work, name) for name in ("hub", "deadwood", "yuma")}
    for directory in towns.values():
        os.makedirs(os.path.join(directory, "in"))
        os.makedirs(os.path.join(directory, "out"))

    def must(directory, *arguments):
        status, output, _ = tool(build, directory, *arguments)
        if status != 0:
            sys.exit(f"dustleague {' '.join(arguments)}: {status}\n{output}")
        return output

    must(towns["hub"], "init", "--league", "Frontier", "--address", "1:100/1", "--town",
         "Tombstone", "--board", "Dry Gulch BBS")
    hub_key = must(towns["hub"], "key").strip()
    for n, name in ((2, "deadwood"), (3, "yuma")):
        must(towns[name], "init", "--league", "Frontier", "--address", f"1:100/{n}", "--town",
             name.title(), "--board", name.title() + " BBS", "--coordinator", "1:100/1",
             "--coordinator-key", hub_key)
        key = must(towns[name], "key").strip()
        must(towns["hub"], "nodes", "add", f"1:100/{n}", "--town", name.title(), "--board",
             name.title() + " BBS", "--key", key)
    with open(os.path.join(towns["hub"], "player.dat"), "wb") as f:
        f.write(cowboy("Ann", "Wyatt", "Earp", 9) + cowboy("Bo", "Doc", "Holliday", 7))
    with open(os.path.join(towns["hub"], "mess.dat"), "wb") as f:
        f.write(text("@", 10) + text("@", 25) * 2 + text("", 480))  # a freed record to reuse
    # The node list first, so that the towns know each other.
    must(towns["hub"], "export", "--outbound", os.path.join(towns["hub"], "out"))
    carry(towns["hub"], {"1-100-2-0": towns["deadwood"], "1-100-3-0": towns["yuma"]})
    for name in ("deadwood", "yuma"):
        must(towns[name], "import", "--inbound", os.path.join(towns[name], "in"))
        with open(os.path.join(towns[name], "player.dat"), "wb") as f:
            f.write(cowboy("Cy", name.title(), "Kid", 12))
        with open(os.path.join(towns[name], "league-news.txt"), "wb") as f:
            f.write(f"{name.title()} Kid Wasted Jack McCall in gunfight! \r\n".encode())
        with open(os.path.join(towns[name], "league-letters.dat"), "wb") as f:
            f.write(letter("1:100/1", "Wyatt", "Earp", f"From {name}."))
            f.write(letter("1:100/1", "Doc", "Holliday", f"Also from {name}."))
            f.write(letter("1:100/1", "Nobody", "Here", "Hello?"))
        must(towns[name], "export", "--outbound", os.path.join(towns[name], "out"))
        carry(towns[name], {"1-100-1-0": towns["hub"]})
    return towns["hub"]


def carry(town, inbounds):
    out = os.path.join(town, "league-out")
    for link in os.listdir(out):
        for name in os.listdir(os.path.join(out, link)):
            shutil.move(os.path.join(out, link, name), os.path.join(inbounds[link], "in", name))


def outcome(directory):
    def read(name):
        path = os.path.join(directory, name)
        return open(path, "rb").read() if os.path.exists(path) else b""

    mail = read("mess.dat")
    letters = sorted(mail[i:i + 540] for i in range(0, len(mail), 540))
    state = json.loads(read("league-state.json") or b"{}")
    state.pop("log", None)
    done_folder = os.path.join(directory, "in", "done")
    done = sorted(os.listdir(done_folder)) if os.path.isdir(done_folder) else []
    passed = []
    for root, _, files in os.walk(os.path.join(directory, "league-out")):
        passed += [(name, open(os.path.join(root, name), "rb").read()) for name in files]
    return {"letters": letters, "league.dat": read("league.dat"), "news.txt": read("news.txt"),
            "state": state, "done": done, "passed": sorted(passed),
            "inbound": sorted(n for n in os.listdir(os.path.join(directory, "in"))
                              if n.endswith(".dlp")),
            "journal": os.path.exists(os.path.join(directory, "league-journal.json"))}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--random", type=int, default=40, help="kills at random moments")
    parser.add_argument("--seed", type=int, default=int(time.time()))
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    interposer = os.path.join(build, "lib", "libdustmarrow_kill_at.so")
    for needed in (os.path.join(build, "bin", "dustleague"), interposer):
        if not os.path.exists(needed):
            sys.exit(f"{needed} is missing: build the test preset first")
    random.seed(args.seed)
    print(f"seed {args.seed}", flush=True)

    kills = failures = lost = duplicated = 0
    with tempfile.TemporaryDirectory() as work:
        hub = make_league(build, work)

        def fresh(name):
            directory = os.path.join(work, name)
            shutil.rmtree(directory, ignore_errors=True)
            shutil.copytree(hub, directory, symlinks=True)
            return directory

        def import_(directory, **options):
            return tool(build, directory, "import", "--inbound", os.path.join(directory, "in"),
                        **options)

        reference = fresh("reference")
        count_file = os.path.join(work, "calls")
        environment = dict(os.environ, LD_PRELOAD=interposer, DUSTMARROW_KILL_COUNT=count_file,
                           ASAN_OPTIONS="verify_asan_link_order=0")
        started = time.monotonic()
        status, output, _ = import_(reference, environment=environment)
        duration = time.monotonic() - started
        if status != 0:
            sys.exit(f"the uninterrupted import ended with status {status}\n{output}")
        calls = int(open(count_file).read())
        want = outcome(reference)
        if len(want["letters"]) != 4 or not want["passed"] or want["inbound"]:
            sys.exit(f"the uninterrupted import did not do the night's work: {want}")
        print(f"the uninterrupted import: {calls} calls that change files, {duration:.3f} s",
              flush=True)

        cases = [("at", k, how) for k in range(1, calls + 1) for how in ("before", "after", "fail")]
        cases += [("random", random.uniform(0, duration * 1.2), None) for _ in range(args.random)]
        for kind, where, how in cases:
            directory = fresh("night")
            if kind == "at":
                environment = dict(os.environ, LD_PRELOAD=interposer, DUSTMARROW_KILL_AT=str(where),
                                   DUSTMARROW_KILL_HOW=how, ASAN_OPTIONS="verify_asan_link_order=0")
                status, _, _ = import_(directory, environment=environment)
                if how == "fail":
                    failures += 1
                else:
                    kills += status == -signal.SIGKILL
                label = f"call {where} ({how})"
            else:
                _, _, killed = import_(directory, kill_after=where)
                kills += killed
                label = f"{where * 1000:.1f} ms in"
            status, output, _ = import_(directory)
            if status != 0:
                print(f"{label}: the import after it ended with status {status}: {output}")
                lost += 1
                continue
            got = outcome(directory)
            if got != want:
                differ = [key for key in want if got[key] != want[key]]
                fewer = len(got["letters"]) < len(want["letters"])
                more = len(got["letters"]) > len(want["letters"])
                print(f"{label}: differs in {', '.join(differ)}", flush=True)
                lost += not more
                duplicated += more and not fewer

    print(f"kills {kills}, failures {failures}, lost {lost}, duplicated {duplicated}")
    return 1 if lost or duplicated else 0


if __name__ == "__main__":
    sys.exit(main())
