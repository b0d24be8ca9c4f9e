// A whole visit on the fake machine, played from a script the input decodes into: which caller
// comes to a small town, what he types and when, the sysop's keys, and the signals and the lost
// carrier at chosen moments, with the clock moved on between them.
//
// The first byte chooses the visit: bits 0-1 the caller (a returning cowboy, a newcomer, the
// sysop's local game, a cowboy whose name holds a blank), bit 2 a colour caller, bit 3 a player
// file already full, bit 4 damaged files (a record of garbage in the player file and in the mail
// file, a torn record at the end of each and of the guns file). Every later byte is a step of the
// script:
//
//   0x00-0xEF  a byte typed (on the caller's line; at the keyboard in a local game)
//   0xF0 n     a word of the game's answers from kWords, and Enter
//   0xF1 n     a key the sysop presses, from kSysopKeys
//   0xF2       the line hangs up (SIGHUP)      0xF3  the door is asked to stop (SIGTERM)
//   0xF4       the carrier drops               0xF7  the sysop's terminal is resized
//   0xF5 n     the script waits n quarter seconds before its next step
//   0xF6 n     the script waits n times 15 seconds
//   0xF8-0xFF  a byte typed, as with the first range
//
// Steps up to a wait reach the door together; the door takes them when it next looks, and the
// clock moves on only while it waits with nothing to read. An hour after the last step the board
// stops the door (SIGTERM): the sysop's credits box (F2) waits for his Enter alone, as it always
// has, and a script may never give it.
//
// After the visit: the visit ended through one of its exits, never the error trap (a damaged
// record is the game's own business); the port was closed with DTR raised; the data files are
// whole records (a torn end stays as it was or is written over whole); the caller's cowboy is on
// disk as the
// door last held him; and nobody else changed but by what the caller did to him (a fight's
// opponent, who gets the notice of it; a bribe's target) or sent (a letter from him, a notice).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/guns.h"
#include "common/mail.h"
#include "common/player.h"
#include "common/text.h"
#include "door/visit.h"
#include "fuzz/require.h"
#include "game/sequence.h"
#include "tests/support/game_harness.h"

using dustmarrow::fuzzing::Require;

namespace dustmarrow {
namespace {

using testing::Cowboy;
using testing::FreeSlot;
using testing::GameHarness;

constexpr const char* kWords[] = {
    "",    "f",   "b",     "d",    "g",     "p",     "r",     "c",   "h",   "i",
    "n",   "l",   "o",     "q",    "x",     "y",     "s",     "k",   "w",   "e",
    "a",   "t",   "1",     "2",    "3",     "4",     "5",     "6",   "0",   "-1",
    "10",  "50",  "100",   "1000", "32768", "1e9",   "2.5",   "all", "@",   "Ringo",
    "s;1", "f;3", "b;100", "d;3",  "g;1",   "p;s;3", "c;1;h", ";;",  "yes", "Johnny",
};
constexpr const char* kSysopKeys[] = {
    "\033d",     // Alt+D: the shell
    "\x1bOQ",    // F2: the credits box
    "\x1b[18~",  // F7: a chat
    "\x1b[21~",  // F10: the caller back to the board
    "\x1b[A",    // up: five more minutes
    "\x1b[B",    // down: five minutes fewer
    "\x1b",      // ESC, which ends a chat
    "Howdy\r",
};

struct Town {
  std::vector<PlayerRecord> players;
  std::vector<MailRecord> letters;
};

MailRecord Letter(const PlayerRecord& from, const PlayerRecord& to, const std::string& text) {
  MailRecord letter;
  letter.SentOn = "12-20-1989";
  letter.FromFirst = from.CowboyFirst;
  letter.FromLast = from.CowboyLast;
  letter.ToUserFirst = to.UserFirst;
  letter.ToUserLast = to.UserLast;
  letter.ToCowboyFirst = to.CowboyFirst;
  letter.ToCowboyLast = to.CowboyLast;
  letter.Line1 = text;
  letter.Line2 = letter.Line3 = letter.Line4 = letter.Line5 = " ";
  return letter;
}

Town MakeTown(bool full) {
  Town town;
  PlayerRecord john = Cowboy("John", "Smith", "Johnny", "Ringo");
  john.Gold = 500;
  john.GunName = "Colt Peacemaker";
  john.GunStrength = 12;
  john.Quickness = 3;
  PlayerRecord mary = Cowboy("Mary", "Ann", "Calamity", "Jane");
  mary.Gold = 20000001;  // beyond what a single-precision real holds exactly
  mary.Strength = 60;
  mary.GunName = "Derringer";
  mary.GunStrength = 2;
  PlayerRecord sysop = Cowboy("Sysop", " ", "Sheriff", "Bart");
  PlayerRecord bill = Cowboy("Bill", "Hickok", "Wild", "Bill");
  bill.Strength = 3;
  bill.Bank = 9000;
  town.players = {john, FreeSlot(), mary, sysop, bill};
  for (int i = 6; full && i <= MaxPlayers; ++i) {
    town.players.push_back(Cowboy("Rider" + std::to_string(i), "Kid"));
  }
  town.letters = {Letter(mary, john, "Meet me at noon"), FreedMail(),
                  Letter(john, mary, "I will be there")};
  return town;
}

// Bytes of no meaning, the same every time, so that an input replays as it was found.
std::string Garbage(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 151 + 77) % 256);
  return bytes;
}

// Record `number` of a file written over with garbage.
void DamageRecord(GameHarness& h, std::string_view file, std::size_t length, std::size_t number) {
  std::string bytes = h.dir.Read(file);
  bytes.replace((number - 1) * length, length, Garbage(length));
  h.dir.Write(file, bytes);
}

void Schedule(GameHarness& h, std::int64_t at_ms, std::function<void()> action) {
  if (at_ms == 0) return action();
  h.platform.After(static_cast<double>(at_ms) / 1000.0, std::move(action));
}

// Reads the script's steps and hands them to the fake machine.
void PlayScript(GameHarness& h, bool local, std::string_view steps) {
  std::int64_t at_ms = 0;
  std::string typed;
  std::string sysop;
  const auto flush = [&] {
    if (!typed.empty()) {
      Schedule(h, at_ms, [&h, local, bytes = typed] {
        if (local) {
          h.platform.terminal.Type(bytes);
        } else {
          h.platform.CallerTypes(bytes);
        }
      });
    }
    if (!sysop.empty()) {
      Schedule(h, at_ms, [&h, bytes = sysop] { h.platform.terminal.Type(bytes); });
    }
    typed.clear();
    sysop.clear();
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const auto step = static_cast<unsigned char>(steps[i]);
    const bool has_argument = i + 1 < steps.size();
    const auto argument = has_argument ? static_cast<unsigned char>(steps[i + 1]) : 0;
    switch (step) {
      case 0xF0:
        typed += std::string(kWords[argument % std::size(kWords)]) + "\r";
        i += has_argument;
        break;
      case 0xF1:
        sysop += kSysopKeys[argument % std::size(kSysopKeys)];
        i += has_argument;
        break;
      case 0xF2:
        flush();
        Schedule(h, at_ms, [&h] {
          h.platform.hang_up = true;
          h.platform.line.carrier = false;
        });
        break;
      case 0xF3:
        flush();
        Schedule(h, at_ms, [&h] { h.platform.terminate = true; });
        break;
      case 0xF4:
        flush();
        Schedule(h, at_ms, [&h] { h.platform.line.carrier = false; });
        break;
      case 0xF7:
        flush();
        Schedule(h, at_ms, [&h] { h.platform.resize = true; });
        break;
      case 0xF5:
      case 0xF6:
        flush();
        at_ms += (step == 0xF5 ? 250 : 15000) * static_cast<std::int64_t>(argument);
        i += has_argument;
        break;
      default:
        typed += static_cast<char>(step);
        break;
    }
  }
  flush();
  Schedule(h, at_ms + 3600 * 1000, [&h] { h.platform.terminate = true; });
}

std::vector<std::string> Records(const std::string& bytes, std::size_t length) {
  std::vector<std::string> records;
  for (std::size_t at = 0; at + length <= bytes.size(); at += length) {
    records.push_back(bytes.substr(at, length));
  }
  return records;
}

bool SameText(std::string_view stored, std::string_view wanted, std::size_t width) {
  return stored == PadCut(wanted, width);
}

// A notice of a fight to the cowboy of record `to`.
bool FightNoticeTo(const MailRecord& letter, const PlayerRecord& to) {
  return Trim(letter.FromFirst) == "Dustmarrow" && Trim(letter.FromLast) == "Central" &&
         letter.ToUserFirst == to.UserFirst && letter.ToUserLast == to.UserLast;
}

void CheckTown(GameHarness& h, const std::string& players_before, const std::string& mail_before) {
  Visit& v = *h.visit;
  const std::string players_after = h.dir.Read(kPlayerFile);
  const std::string mail_after = h.dir.Read(kMailFile);
  Require(players_after.size() % kPlayerRecordLength == 0 ||
              players_after.size() == players_before.size(),
          "the player file is whole records");
  Require(mail_after.size() % kMailRecordLength == 0 || mail_after.size() == mail_before.size(),
          "the mail file is whole records");
  Require(players_after.size() >= players_before.size(), "the player file never shrinks");
  Require(mail_after.size() >= mail_before.size(), "the mail file never shrinks");

  const std::vector<std::string> before = Records(players_before, kPlayerRecordLength);
  const std::vector<std::string> after = Records(players_after, kPlayerRecordLength);
  const std::vector<std::string> letters_before = Records(mail_before, kMailRecordLength);
  const std::vector<std::string> letters_after = Records(mail_after, kMailRecordLength);

  // The caller as he logged on: suicide leaves only free marks in the working copy.
  WorkingPlayer caller = v.CurrentPlayer;
  if (v.CurrentRecord != 0 && v.CurrentRecord <= static_cast<std::int64_t>(before.size())) {
    const PlayerRecord was = DecodePlayer(before[static_cast<std::size_t>(v.CurrentRecord - 1)]);
    if (!IsFreeSlot(was)) caller = ToWorking(was);
  }

  // New letters: from the caller's cowboy, or the game's notices of his fights.
  std::vector<MailRecord> sent;
  for (std::size_t i = 0; i < letters_after.size(); ++i) {
    if (i < letters_before.size() && letters_after[i] == letters_before[i]) continue;
    const MailRecord letter = DecodeMail(letters_after[i]);
    if (i < letters_before.size()) {
      // A letter to the caller is delivered and freed, and the record may take a new letter at
      // once.
      const MailRecord old = DecodeMail(letters_before[i]);
      const bool to_caller = Trim(old.ToUserFirst) == Trim(caller.UserFirst) &&
                             Trim(old.ToUserLast) == Trim(caller.UserLast);
      Require(IsFreeMail(old) || to_caller, "a letter is written only over a free record");
      if (letters_after[i] == EncodeMail(FreedMail())) {
        Require(to_caller, "only the caller's letters are delivered");
        continue;
      }
    }
    const bool from_caller = v.CurrentRecord != 0 &&
                             SameText(letter.FromFirst, caller.CowboyFirst, 25) &&
                             SameText(letter.FromLast, caller.CowboyLast, 25);
    const bool notice = Trim(letter.FromFirst) == "Dustmarrow";
    Require(from_caller || notice, "a new letter is the caller's or a notice of his fight");
    sent.push_back(letter);
  }

  for (std::size_t i = 0; i < after.size(); ++i) {
    const auto number = static_cast<std::int64_t>(i) + 1;
    if (number == v.CurrentRecord) continue;
    Require(i < before.size(), "no cowboy but the caller's is added");
    if (after[i] == before[i]) continue;
    const PlayerRecord was = DecodePlayer(before[i]);
    PlayerRecord now = DecodePlayer(after[i]);
    Require(now.UserFirst == was.UserFirst && now.UserLast == was.UserLast &&
                now.CowboyFirst == was.CowboyFirst && now.CowboyLast == was.CowboyLast,
            "another cowboy keeps his names");
    // A bribe: the order and the date, the rest as it was read.
    PlayerRecord bribed = was;
    bribed.IndiansHired = 1;
    bribed.LastOn = v.Today();
    if (EncodePlayer(bribed) == after[i]) continue;
    bool noticed = false;
    for (const MailRecord& letter : sent) noticed = noticed || FightNoticeTo(letter, was);
    Require(noticed, "a cowboy changed by a fight gets its notice");
    Require(now.LastOn == was.LastOn, "a fight is not a visit of the opponent's");
  }

  if (v.CurrentRecord != 0) {
    Require(v.CurrentRecord <= static_cast<std::int64_t>(after.size()), "the caller is on disk");
    Require(after[static_cast<std::size_t>(v.CurrentRecord - 1)] ==
                EncodePlayer(ToRecord(v.CurrentPlayer, h.visit->Today())),
            "the caller's cowboy is on disk as the door held him");
  }
}

}  // namespace
}  // namespace dustmarrow

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dustmarrow;
  if (size == 0) return 0;
  const unsigned char choice = data[0];
  const std::string_view steps(reinterpret_cast<const char*>(data) + 1, size - 1);

  GameHarness h;
  const Town town = MakeTown((choice & 8) != 0);
  h.AddPlayers(town.players);
  h.AddMail(town.letters);
  std::string guns = EncodeGun({"Derringer", 60, 2}) + EncodeGun({"Colt Peacemaker", 400, 12}) +
                     EncodeGun({"Buffalo Rifle", 900, 20});
  if ((choice & 16) != 0) {
    DamageRecord(h, kPlayerFile, kPlayerRecordLength, 5);
    DamageRecord(h, kMailFile, kMailRecordLength, 2);
    h.dir.Write(kPlayerFile, h.dir.Read(kPlayerFile) + Garbage(37));
    h.dir.Write(kMailFile, h.dir.Read(kMailFile) + Garbage(100));
    guns += EncodeGun({"Bent Pistol", -5, -1}) + Garbage(20);
  }
  h.dir.Write(kGunsFile, guns);
  h.dir.Write("OPEN1.ANS", "\x1b[1;33mDustmarrow\r\n");
  h.dir.Write("OPEN1.ASC", "Dustmarrow\r\n");
  h.dir.Write("DUSTM.TXT", "How to play\r\nShoot straight.\r\n");
  h.dir.Write("news.txt", "12-20-1989 Wild Bill Logged On.... \r\n");
  const std::string players_before = h.dir.Read(kPlayerFile);
  const std::string mail_before = h.dir.Read(kMailFile);
  const std::string news_before = h.dir.Read("news.txt");

  testing::DropFile drop;
  drop.graphics = (choice & 4) != 0 ? "COLOR" : "MONO";
  const char* const kCallers[] = {"John Smith", "New Kid", "", "Mary Ann"};
  drop.caller = kCallers[choice & 3];
  const bool local = (choice & 3) == 2;
  const std::string command_line = local ? "LOCAL" : h.WriteDoorFiles(drop);

  Require(h.Start(command_line), "the visit starts");
  PlayScript(h, local, steps);
  const bool went_on = h.Play([](Visit& v) {
    GameSequence(v);
    v.ExitToBBS();
  });
  Require(!went_on, "the visit ends through one of its exits");
  Require(!h.dir.Exists("dustm.err"), "a visit never ends in the error trap");
  if (!local) {
    Require(h.platform.line.closed && h.platform.line.dtr_raised,
            "the port is closed with DTR raised");
  }
  Require(h.dir.Read("news.txt").starts_with(news_before), "the newspaper is only added to");
  CheckTown(h, players_before, mail_before);
  return 0;
}
