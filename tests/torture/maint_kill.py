#!/usr/bin/env python3
"""Kill torture of the nightly run: dustmaint killed at every write and rename, and at random.

Run:  python3 tests/torture/maint_kill.py [--random 40] [--seed N]
                                          [--build build]   (dustmaint and the interposer)

A small town (cowboys old and recent, some with the Indians hired against them, letters old,
recent and freed, a newspaper) is run through dustmaint once, uninterrupted: the reference. Then,
on a fresh copy of the town each time, dustmaint is
- killed with SIGKILL just before, and just after, each call that changes a file (every write,
  truncate, sync, rename and unlink; an interposer preloaded into it counts them and kills), and
  made to fail with EIO at each of them instead;
- killed with SIGKILL at a random moment of its run;
and then run again to its end. The result must hold the reference's cowboys and letters, none
lost and none twice, with the files whole and no scratch file left. The one difference allowed
is a repeated Indian notice: a run killed between storing a victim's notice and clearing the
order against him leaves the order standing, and the next run attacks and writes again. Those
are counted, not failed. A cowboy's numbers are not compared: the attack repeated hits him
twice, and a run killed after its last rename has done the whole night, so that the next one is
a second night.

The last line is "kills N, failures N, lost N, duplicated N, repeated notices N"; the exit status
is 1 when anything was lost or duplicated.
"""
import argparse
import collections
import datetime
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
PLAYER_LENGTH = 142
MAIL_LENGTH = 540


def text(value, width):
    return value.encode("latin-1").ljust(width, b" ")[:width]


def date_text(day):
    return day.strftime("%m-%d-%Y")


def cowboy(last_on, first, last, hired=0, gold=100, bank=50, strength=45):
    return (text(last_on, 10) + text(first, 15) + text(last, 15) + text(first, 25) +
            text(last, 25) + struct.pack("<hii", hired, gold, 2) + text("Colt", 30) +
            struct.pack("<iii", strength, 5, bank))


def free_cowboy(last_on):
    return (text(last_on, 10) + text("@", 15) + text("@", 15) + text("@", 25) + text("@", 25) +
            struct.pack("<hii", 0, 0, 0) + text("@", 30) + struct.pack("<iii", 0, 0, 0))


def letter(sent_on, sender, to, line):
    record = text(sent_on, 10) + text(sender, 25) + text("Kid", 25) + text(to, 15) + \
        text("Rider", 15) + text(to, 25) + text("Rider", 25)
    for body in (line, " ", " ", " ", " "):
        record += text(body, 80)
    return record


def make_town(directory):
    today = datetime.date.today()
    recent = date_text(today - datetime.timedelta(days=3))
    old = date_text(today - datetime.timedelta(days=20))
    players = b""
    for n in range(12):
        hired = 1 if n % 3 == 0 else 0
        last_on = old if n % 4 == 1 else recent
        players += cowboy(last_on, f"Rider{n}", "Rider", hired=hired, bank=100 * n + 7,
                          strength=30 + n)
    players += free_cowboy(recent)
    letters = b""
    for n in range(40):
        sent_on = old if n % 5 == 0 else recent
        letters += letter(sent_on, f"Sender{n}", f"Rider{n % 12}", f"Letter number {n}")
        if n % 7 == 0:
            letters += b"@".ljust(10) + b"@".ljust(530)  # a freed record, packed out
    with open(os.path.join(directory, "player.dat"), "wb") as out:
        out.write(players)
    with open(os.path.join(directory, "mess.dat"), "wb") as out:
        out.write(letters)
    with open(os.path.join(directory, "news.txt"), "w") as out:
        out.write("12-20-1989 10:00:00 Rider0 Rider Logged On.... \r\n")


def records(path, length):
    data = open(path, "rb").read() if os.path.exists(path) else b""
    return [data[at:at + length] for at in range(0, len(data), length)], len(data) % length


def town_state(directory):
    """The cowboys by their names, the letters other than the Indians' as they are, and the
    Indians' notices by addressee; with what is wrong with the files."""
    problems = []
    players, torn_players = records(os.path.join(directory, "player.dat"), PLAYER_LENGTH)
    letters, torn_letters = records(os.path.join(directory, "mess.dat"), MAIL_LENGTH)
    if torn_players or torn_letters:
        problems.append("a file is not whole records")
    for scratch in ("temp.dat", "temper.dat"):
        if os.path.exists(os.path.join(directory, scratch)):
            problems.append(f"{scratch} was left behind")
    cowboys = collections.Counter(record[10:90] for record in players)
    plain = collections.Counter()
    indians = collections.Counter()
    for record in letters:
        if record[10:35].rstrip() == b"Chief" and record[35:60].rstrip() == b"Indian":
            indians[record[60:90]] += 1
        else:
            plain[record] += 1
    return cowboys, plain, indians, problems


def run(build, directory, environment=None, kill_after=None):
    """Runs dustmaint in `directory`; with `kill_after`, sends SIGKILL that many seconds after
    the start. Returns (the exit status, whether it was killed while running)."""
    program = os.path.join(build, "bin", "dustmaint")
    process = subprocess.Popen([program], cwd=directory, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, env=environment)
    killed = False
    if kill_after is not None:
        time.sleep(kill_after)
        if process.poll() is None:
            process.send_signal(signal.SIGKILL)
            killed = True
    _, stderr = process.communicate(timeout=60)
    if b"Sanitizer" in stderr or b"runtime error" in stderr:
        sys.exit("dustmaint reported:\n" + stderr.decode(errors="replace"))
    return process.returncode, killed


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--random", type=int, default=40, help="kills at random moments")
    parser.add_argument("--seed", type=int, default=int(time.time()))
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    interposer = os.path.join(build, "lib", "libdustmarrow_kill_at.so")
    for needed in (os.path.join(build, "bin", "dustmaint"), interposer):
        if not os.path.exists(needed):
            sys.exit(f"{needed} is missing: build the test preset first")
    random.seed(args.seed)
    print(f"seed {args.seed}", flush=True)

    kills = failures = lost = duplicated = repeated = 0
    with tempfile.TemporaryDirectory() as work:
        town = os.path.join(work, "town")
        os.makedirs(town)
        make_town(town)

        def fresh(name):
            directory = os.path.join(work, name)
            shutil.rmtree(directory, ignore_errors=True)
            shutil.copytree(town, directory)
            return directory

        # The reference night, counting the calls that change files on the way.
        reference = fresh("reference")
        count_file = os.path.join(work, "calls")
        environment = dict(os.environ, LD_PRELOAD=interposer, DUSTMARROW_KILL_COUNT=count_file,
                           ASAN_OPTIONS="verify_asan_link_order=0")
        started = time.monotonic()
        status, _ = run(build, reference, environment)
        duration = time.monotonic() - started
        if status != 0:
            sys.exit(f"the uninterrupted run ended with status {status}")
        calls = int(open(count_file).read())
        want_cowboys, want_plain, want_indians, problems = town_state(reference)
        if problems:
            sys.exit("the uninterrupted run left: " + ", ".join(problems))
        print(f"the uninterrupted run: {calls} calls that change files, "
              f"{sum(want_indians.values())} Indian notices, {duration:.3f} s", flush=True)

        cases = [("at", k, how) for k in range(1, calls + 1) for how in ("before", "after", "fail")]
        cases += [("random", random.uniform(0, duration * 1.2), None) for _ in range(args.random)]
        for kind, where, how in cases:
            directory = fresh("night")
            if kind == "at":
                environment = dict(os.environ, LD_PRELOAD=interposer, DUSTMARROW_KILL_AT=str(where),
                                   DUSTMARROW_KILL_HOW=how, ASAN_OPTIONS="verify_asan_link_order=0")
                status, _ = run(build, directory, environment)
                if how == "fail":
                    failures += 1
                    if status not in (0, 1):
                        print(f"call {where} failing: dustmaint ended with status {status}")
                        lost += 1
                else:
                    kills += status == -signal.SIGKILL
                label = f"call {where} ({how})"
            else:
                _, killed = run(build, directory, kill_after=where)
                kills += killed
                label = f"{where * 1000:.1f} ms in"
            status, _ = run(build, directory)
            if status != 0:
                print(f"{label}: the run after it ended with status {status}")
                lost += 1
                continue
            cowboys, plain, indians, problems = town_state(directory)
            missing = (want_cowboys - cowboys) + (want_plain - plain) + (want_indians - indians)
            extra = (cowboys - want_cowboys) + (plain - want_plain)
            if problems or missing or extra:
                print(f"{label}: {', '.join(problems)} {len(missing)} missing, {len(extra)} twice "
                      f"or new", flush=True)
            lost += bool(problems) or bool(missing)
            duplicated += bool(extra)
            repeated += sum((indians - want_indians).values())

    print(f"kills {kills}, failures {failures}, lost {lost}, duplicated {duplicated}, "
          f"repeated notices {repeated}")
    return 1 if lost or duplicated else 0


if __name__ == "__main__":
    sys.exit(main())
