// same_results OUTDIR: plays a fixed series of visits on the fake machine (a fixed clock, the
// game's unseeded random source, scripted answers) and then two nightly runs on the same game
// directory, and writes what came of it into OUTDIR: every byte each caller and the sysop's
// screen received, the files after the visits, and player.dat, mess.dat, news.txt and the
// screen output after each night.
//
// Built for every machine the programs are built for; compare_machines.py runs it from two
// builds (the ARM one under qemu) and holds the outputs byte for byte. What differs between
// machines (char signedness, float formatting and rounding, record layout) shows up here as a
// differing file.
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/guns.h"
#include "common/mail.h"
#include "common/player.h"
#include "common/random.h"
#include "door/door_program.h"
#include "door/visit.h"
#include "game/sequence.h"
#include "maint/console.h"
#include "maint/run.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_platform.h"
#include "tests/support/record_bytes.h"
#include "tests/support/temp_dir.h"

namespace dustmarrow {
namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Answers that reach every screen: menu keys, numbers the game reads as single-precision reals
// (fractions, halves, exponents, past the range of a float), bytes above 127 (signed on x86-64,
// unsigned on ARM as a plain char) and escape sequences.
const std::vector<std::string> kAnswers = {"",          "b",         "c",        "d",
                                           "f",         "g",         "h",        "k",
                                           "l",         "n",         "o",        "p",
                                           "q",         "r",         "s",        "x",
                                           "?",         "!",         "y",        "yes",
                                           "1",         "2",         "3",        "0",
                                           "-1",        "2.5",       "3.5",      "0.1",
                                           "1.0000001", "15",        "16",       "50",
                                           "99.99",     "1e3",       "1e12",     "1e40",
                                           "-1e40",     "32768",     "-70000",   "4e9",
                                           "abc",       "f;1;f;f;r", "s;2;100",  "\xdb\xb0\xae",
                                           "\x80\xff",  "\x1b[A",    "d;50",     "w",
                                           "t",         "Howdy",     "1;2",      "7.75",
                                           "12.5",      "1000",      "b;d;25.5", "g;1"};

// The same picks on every machine: mt19937's output is fixed by the standard, and only its raw
// numbers are used (the distributions of the standard library are not fixed).
std::string Keys(std::uint32_t seed, int answers) {
  std::mt19937 random(seed);
  std::string keys = "\r\r";
  for (int i = 0; i < answers; ++i) keys += kAnswers[random() % kAnswers.size()] + "\r";
  return keys;
}

PlayerRecord Rider(const std::string& first, const std::string& last, std::int32_t gold,
                   std::int32_t bank, std::int32_t strength, std::int32_t quickness,
                   const std::string& last_on) {
  PlayerRecord r = testing::Cowboy(first, last);
  r.LastOn = last_on;
  r.Gold = gold;
  r.Bank = bank;
  r.Strength = strength;
  r.Quickness = quickness;
  r.GunName = "Navy Revolver";
  r.GunStrength = 6;
  return r;
}

// A town of six cowboys, a free slot and three letters, with amounts whose interest and
// halves round differently when a machine computes in another precision.
void SetUpGame(const testing::TempDir& dir) {
  dir.Write("OPEN1.ANS", "\x1b[1;33mDust\xdb\xb2\xb1\xb0marrow\x1b[0m\r\n");
  dir.Write("OPEN1.ASC", "Dustmarrow\r\n");
  dir.Write("DUSTM.TXT", "How to play\r\nShoot straight.\r\n");
  dir.Write(kGunsFile, EncodeGun({"Derringer", 50, 2}) + EncodeGun({"Navy Revolver", 150, 6}) +
                           EncodeGun({"Peacemaker", 275, 9}) +
                           EncodeGun({"Buffalo Rifle", 1337, 14}));
  dir.Write(kPlayerFile, testing::PlayerBytes({
                             Rider("John", "Smith", 100, 50, 45, 1, "12-20-1989"),
                             Rider("Mary", "Ann", 16777217, 2147483000, 99, 7, "12-01-1989"),
                             testing::FreeSlot(),
                             Rider("Jesse", "Calloway", 333, 1001, 3, 2, "12-19-1989"),
                             Rider("Belle", "Starr", 0, 7, 1, -2, "11-01-1989"),
                             Rider("\xc7uy", "L\xe9on", 12345, 67891, 60, 4, "12-21-1989"),
                             Rider("Doc", "Holliday", 999999, 3, 45, 12, "12-18-1989"),
                             Rider("Wyatt", "Earp", 7777, 123457, 77, 9, "12-20-1989"),
                         }));
  // Wyatt, who never calls, has the Indians set on him: the night's attack and its notice.
  PlayerRecord earp = testing::PlayersIn(dir.Read(kPlayerFile)).back();
  earp.IndiansHired = 1;
  std::string players = dir.Read(kPlayerFile);
  players.replace(players.size() - kPlayerRecordLength, kPlayerRecordLength, EncodePlayer(earp));
  dir.Write(kPlayerFile, players);
  MailRecord letter;
  letter.SentOn = "12-19-1989";
  letter.FromFirst = "Mary";
  letter.FromLast = "Ann";
  letter.ToUserFirst = letter.ToCowboyFirst = "John";
  letter.ToUserLast = letter.ToCowboyLast = "Smith";
  letter.Line1 = "Meet me at noon.";
  MailRecord old = letter;
  old.SentOn = "11-20-1989";
  old.Line1 = "\xb0\xb1\xb2 stale \xff";
  MailRecord waiting = letter;
  waiting.SentOn = "12-21-1989";
  waiting.ToUserFirst = waiting.ToCowboyFirst = "Wyatt";
  waiting.ToUserLast = waiting.ToCowboyLast = "Earp";
  waiting.Line1 = "Gold: 12.5 and \x80\x9a\xe1";
  dir.Write(kMailFile, EncodeMail(letter) + EncodeMail(old) + EncodeMail(waiting));
}

// The door files of a remote caller (the door-information file and the drop file it names);
// returns the command line.
std::string DoorFiles(const testing::TempDir& dir, const std::string& caller, bool colour) {
  std::vector<std::string> lines(35, "0");
  lines[0] = caller;
  lines[1] = "3";
  lines[4] = "45";
  lines[5] = colour ? "COLOR" : "MONO";
  lines[26] = "8";
  lines[28] = "COM1";
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  dir.Write("DROP.DAT", text);
  dir.Write("door.inf", "Dry Gulch BBS\r\n0\r\n0\r\n" + (dir / "DROP.DAT").string() + "\r\nNO\r\n");
  return (dir / "door.inf").string();
}

void SaveFiles(const testing::TempDir& dir, const fs::path& to) {
  fs::create_directories(to);
  for (std::string_view name : {kPlayerFile, kMailFile, std::string_view("news.txt")}) {
    WriteFile(to / std::string(name), dir.Exists(name) ? dir.Read(name) : std::string());
  }
}

void PlayVisits(const testing::TempDir& dir, const fs::path& out) {
  const std::vector<std::string> callers = {"John Smith",   "Mary Ann",        "Jesse Calloway",
                                            "Newcomer Kid", "\xc7uy L\xe9on",  "Belle Starr",
                                            "Doc Holliday", "Another Stranger"};
  for (std::uint32_t n = 0; n < 16; ++n) {
    FakePlatform platform;
    platform.clock.Set({1989, 12, 21, static_cast<int>(8 + n % 12), static_cast<int>(n * 7 % 60),
                        static_cast<int>(n * 13 % 60)});
    const bool local = n % 8 == 7;
    const std::string command_line =
        local ? "LOCAL" : DoorFiles(dir, callers[n % callers.size()], n % 2 == 0);
    const std::string keys = Keys(n + 1, 300);
    if (local) {
      platform.terminal.Type(keys);
    } else {
      platform.CallerTypes(keys);
    }
    const int status =
        RunDoor(platform, OwnStart(command_line), dir.Path(), [](Visit& v) { GameSequence(v); });
    const std::string name = "visit-" + std::to_string(n);
    WriteFile(out / (name + ".caller"), platform.line.sent);
    WriteFile(out / (name + ".sysop"), platform.terminal.output);
    WriteFile(out / (name + ".status"), std::to_string(status) + "\n");
  }
  SaveFiles(dir, out / "after-visits");
}

// A night as dustmaint runs it, on the fake clock and the game's unseeded random source.
void PlayNight(const testing::TempDir& dir, const CivilTime& when, const fs::path& out) {
  FakeClock clock(when);
  BasicRandom random;
  std::ostringstream screen;
  maint::Console console(screen, true);
  maint::RunMaintenance(dir.Path(), clock, random, console);
  console.Finish();
  SaveFiles(dir, out);
  WriteFile(out / "screen", screen.str());
}

}  // namespace
}  // namespace dustmarrow

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: same_results OUTDIR\n";
    return 2;
  }
  try {
    const std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out);
    dustmarrow::testing::TempDir dir;
    dustmarrow::SetUpGame(dir);
    dustmarrow::PlayVisits(dir, out);
    dustmarrow::PlayNight(dir, {1989, 12, 22, 4, 15, 0}, out / "night-1");
    // Ten days on: the cowboys and letters of November and early December expire, the rest
    // stay, with a night's interest and strength more.
    dustmarrow::PlayNight(dir, {1989, 12, 31, 4, 15, 0}, out / "night-2");
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "same_results: " << error.what() << '\n';
    return 1;
  }
}
