// The stage of the gun-fight tests: Wild Bill (record 1, the caller, a remote plain-text caller
// so that every byte he receives can be compared) and Calamity Jane (record 2) in the player
// file, a random source whose every draw the test scripts, and the files read back.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/mail.h"
#include "common/news.h"
#include "common/player.h"
#include "common/text.h"
#include "game/gun_fight.h"
#include "game/gun_fight_steps.h"
#include "tests/support/game_harness.h"
#include "tests/support/screen_texts.h"
#include "tests/support/scripted_random.h"

namespace dustmarrow::testing {

// One visit's stage; a table whose cases each need a visit of their own makes one per case.
class FightStage {
 public:
  FightStage() {
    attacker = Cowboy("John", "Smith", "Wild", "Bill");
    attacker.Quickness = 2;
    attacker.GunName = "Colt";
    attacker.GunStrength = 3;
    opponent = Cowboy("Mary", "Ann", "Calamity", "Jane");
    opponent.LastOn = "12-01-1989";
    opponent.Gold = 80;
    opponent.Quickness = 2;
    opponent.GunName = "Winchester";
    opponent.Strength = 20;
    opponent.GunStrength = 8;
    opponent.Bank = 70;
  }

  // Writes the two cowboys (and any more after them) and logs the attacker on, a plain-text caller
  // unless `graphics` says otherwise.
  void Start(const std::vector<PlayerRecord>& more = {}, DropFile drop = {},
             const std::string& graphics = "MONO") {
    std::vector<PlayerRecord> records = {attacker, opponent};
    records.insert(records.end(), more.begin(), more.end());
    h.AddPlayers(records);
    drop.graphics = graphics;
    ASSERT_TRUE(h.StartAs(1, h.WriteDoorFiles(drop)));
    h.platform.random = &random;
    players_at_start = h.dir.Read(kPlayerFile);
  }

  // Types `keys` and plays the F command; false when the visit ended inside it.
  bool Play(const std::string& keys) {
    h.Type(keys);
    return h.Play([](Visit& v) { GunFight(v); });
  }

  // The draw that makes INT(RND x n) give `whole`.
  void Draw(int whole, int n) { random.AddWhole(whole, n); }

  // A record as the file holds it now, byte for byte.
  std::string StoredBytes(std::int64_t n) const {
    return h.dir.Read(kPlayerFile)
        .substr(static_cast<std::size_t>(n - 1) * kPlayerRecordLength, kPlayerRecordLength);
  }
  std::string BytesAtStart(std::int64_t n) const {
    return players_at_start.substr(static_cast<std::size_t>(n - 1) * kPlayerRecordLength,
                                   kPlayerRecordLength);
  }
  std::string News() const { return h.dir.Read(kNewsFile); }

  GameHarness h;
  ScriptedRandom random;
  PlayerRecord attacker;
  PlayerRecord opponent;
  std::string players_at_start;
};

class GunFightTest : public ::testing::Test, public FightStage {};

// The caller's screen pieces in plain text.
inline const std::string kGunFightScreen = kClear +
                                           "\r\n"
                                           "                              Gun Fight \r\n"
                                           "\r\n"
                                           "                        [F]ight A Cowboy\r\n"
                                           "                        [L]ist Players\r\n"
                                           "                        [D]uel a Cowboy\r\n"
                                           "\r\n"
                                           "                     -=> ";
// The stats card of the usual two fighters, up to the confirmation's answer.
inline const std::string kCard = kClear + "\r\n" + kClear +
                                 "                         Cowboy's Stats\r\n" +
                                 std::string(78, '-') +
                                 "\r\n"
                                 " Name........: Wild Bill  Name........: Calamity Jane\r\n"
                                 " Gold........: 100        Gold........: 80\r\n"
                                 " Quickness...: 2          Quickness...: 2\r\n"
                                 " Gun.........: Colt       Gun.........: Winchester\r\n"
                                 " Strength....: 45         Strength....: 20\r\n"
                                 " Gun Strength: 3          Gun Strength: Unknown!\r\n"
                                 " \r\n"
                                 " \r\n"
                                 "                      Attack This Cowboy [y/n]: ";
inline const std::string kAskNumber = "\r\n\r\n       Enter Cowboy NUMBER to Attack? ";
inline const std::string kDrawScreenTop =
    kClear + "                       You Get to Draw Now!\r\n";

// A player record written out by hand, field by field at its offsets, little-endian.
inline std::string RecordBytes(const std::string& last_on, const std::string& user_first,
                               const std::string& user_last, const std::string& cowboy_first,
                               const std::string& cowboy_last, std::int16_t indians,
                               std::int32_t gold, std::int32_t quickness,
                               const std::string& gun_name, std::int32_t strength,
                               std::int32_t gun_strength, std::int32_t bank) {
  const auto le = [](std::int64_t value, int width) {
    std::string bytes;
    for (int i = 0; i < width; ++i) {
      bytes += static_cast<char>(static_cast<std::uint64_t>(value) >> (8 * i) & 0xFF);
    }
    return bytes;
  };
  return PadCut(last_on, 10) + PadCut(user_first, 15) + PadCut(user_last, 15) +
         PadCut(cowboy_first, 25) + PadCut(cowboy_last, 25) + le(indians, 2) + le(gold, 4) +
         le(quickness, 4) + PadCut(gun_name, 30) + le(strength, 4) + le(gun_strength, 4) +
         le(bank, 4);
}

// A notice to Calamity Jane (Mary Ann on the board) as the mail file holds it.
inline std::string NoticeBytes(const std::vector<std::string>& lines) {
  std::string bytes = PadCut("12-21-1989", 10) + PadCut("Dustmarrow", 25) + PadCut("Central", 25) +
                      PadCut("Mary", 15) + PadCut("Ann", 15) + PadCut("Calamity", 25) +
                      PadCut("Jane", 25);
  for (const std::string& line : lines) bytes += PadCut(line, 80);
  return bytes;
}

}  // namespace dustmarrow::testing
