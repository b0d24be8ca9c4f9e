// Whole visits played with garbage: damaged data files and a caller who types anything at all.
// Whatever happens, the visit must end in order, through one of the door's exits, without a
// crash, a hang, a sanitizer report or a fault caught by the error trap, and the player file must
// not shrink.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/guns.h"
#include "common/player.h"
#include "game/sequence.h"
#include "tests/support/game_harness.h"

namespace dustmarrow {
namespace {

using testing::Cowboy;
using testing::DropFile;
using testing::FreeSlot;
using testing::GameHarness;

// What a careless or hostile caller might type, one answer at a time.
std::string RandomAnswer(std::mt19937& random) {
  static const std::vector<std::string> kWords = {
      "",
      "b",
      "c",
      "d",
      "f",
      "g",
      "h",
      "k",
      "l",
      "n",
      "o",
      "p",
      "q",
      "r",
      "s",
      "x",
      "?",
      "!",
      "y",
      "n",
      "yes",
      "1",
      "2",
      "3",
      "0",
      "-1",
      "2.5",
      "3.5",
      "15",
      "16",
      "50",
      "51",
      "32767",
      "32768",
      "40000",
      "-70000",
      "99999999999",
      "1e12",
      "1e40",
      "-1e40",
      "1e400",
      "abc",
      "xb",
      "fd",
      "gr",
      ";",
      "s;1;100",
      "f;1;f;f;r",
      "1;2;3;4;5",
      "@",
      " @ ",
      std::string(255, '9'),
      std::string(300, 'z'),
      "\x1b[A",
      "\x1b"
      "d",
      "\x08\x08\x7f",
      "\xdb\xb0\xae",
      "\x01\x02\x1b",
  };
  std::uniform_int_distribution<std::size_t> pick(0, kWords.size() - 1);
  return kWords[pick(random)];
}

std::string RandomBytes(std::mt19937& random, std::size_t size) {
  std::uniform_int_distribution<int> byte(0, 255);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(byte(random));
  return bytes;
}

// A player file of real cowboys, free slots and records of pure garbage, often with a torn end.
std::string DamagedPlayers(std::mt19937& random) {
  std::string bytes;
  std::uniform_int_distribution<int> kind(0, 3);
  const int records = std::uniform_int_distribution<int>(0, 16)(random);
  for (int i = 0; i < records; ++i) {
    switch (kind(random)) {
      case 0: {
        PlayerRecord r = Cowboy("John", "Smith");
        r.Gold = static_cast<std::int32_t>(random());
        r.Quickness = std::uniform_int_distribution<int>(-3, 3)(random);
        r.GunName = "Rusty Colt";
        r.GunStrength = std::uniform_int_distribution<int>(-3, 20)(random);
        r.Strength = static_cast<std::int32_t>(random());
        bytes += EncodePlayer(r);
        break;
      }
      case 1:
        bytes += EncodePlayer(FreeSlot());
        break;
      case 2:
        bytes += EncodePlayer(Cowboy("Cowboy" + std::to_string(i), "Rider"));
        break;
      default:
        bytes += RandomBytes(random, kPlayerRecordLength);
        break;
    }
  }
  if (kind(random) == 0) bytes += RandomBytes(random, 100);  // torn last record
  return bytes;
}

TEST(RandomVisits, GarbageInGivesAnOrderlyEnd) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::mt19937 random(seed);
    GameHarness h;
    h.dir.Write("OPEN1.ANS", "\x1b[1;33mpicture\r\n");
    h.dir.Write("OPEN1.ASC", "picture\r\n");
    h.dir.Write("DUSTM.TXT", "How to play\r\n");
    h.dir.Write(kPlayerFile, DamagedPlayers(random));
    h.dir.Write(kMailFile,
                RandomBytes(random, std::uniform_int_distribution<int>(0, 3000)(random)));
    std::string guns = EncodeGun({"Peacemaker", 75, 12}) + EncodeGun({"Derringer", -5, -1});
    guns += RandomBytes(random, std::uniform_int_distribution<int>(0, 200)(random));
    h.dir.Write(kGunsFile, guns);
    const std::size_t players_before = h.dir.Read(kPlayerFile).size();

    DropFile drop;
    drop.caller = seed % 3 == 0 ? "John Smith" : "Mary Ann Smith";
    drop.graphics = seed % 2 == 0 ? "COLOR" : "MONO";
    const std::string command_line = seed % 5 == 0 ? "LOCAL" : h.WriteDoorFiles(drop);

    std::string keys = "\r\r";
    for (int answer = 0; answer < 400; ++answer) keys += RandomAnswer(random) + "\r";
    if (command_line == "LOCAL") {
      h.platform.terminal.Type(keys);
    } else {
      h.platform.CallerTypes(keys);
    }

    const int status = RunDoor(h.platform, command_line, h.dir.Path(),
                               [](dustmarrow::Visit& v) { GameSequence(v); });
    // Damaged records and odd answers are the game's own business: none of them is a failure
    // for the error trap, which would end with status 1 and a line in the log.
    EXPECT_EQ(status, 0) << "seed " << seed;
    EXPECT_FALSE(h.dir.Exists("dustm.err")) << "seed " << seed << ": " << h.dir.Read("dustm.err");
    EXPECT_GE(h.dir.Read(kPlayerFile).size(), players_before) << "seed " << seed;
  }
}

}  // namespace
}  // namespace dustmarrow
