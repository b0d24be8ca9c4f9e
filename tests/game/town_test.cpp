// The town played through the built door by a remote caller over a pseudo-terminal line: a gun
// bought, gold banked, a game in the casino, and the record the visit leaves behind.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/guns.h"
#include "common/player.h"
#include "tests/game/town_support.h"
#include "tests/support/door_process.h"

namespace dustmarrow {
namespace {

using testing::Answer;
using testing::Cowboy;
using testing::DateToday;
using testing::DoorProcess;
using testing::DropFile;
using testing::GunsFile;
using testing::VisitHarness;

::testing::AssertionResult Shown(DoorProcess& door, const std::string& text) {
  if (door.WaitForCaller(text)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "no '" << text << "' for the caller; it got '" << door.CallerBytes() << "'";
}

TEST(TownEndToEnd, ARemoteCallerBuysAGunBanksGoldAndPlaysTheCasino) {
  VisitHarness files;  // the game directory and the board's door files
  files.dir.Write("OPEN1.ASC", "  the opening picture\r\n");
  files.dir.Write(kPlayerFile, EncodePlayer(Cowboy("John", "Smith")));
  const std::string guns = GunsFile({
      {"Derringer", 40, 3},
      {"Colt .45", 60, 5},
      {"Winchester Rifle", 400, 9},
  });
  files.dir.Write(kGunsFile, guns);
  DropFile drop;
  drop.graphics = "MONO";
  DoorProcess::Options options;
  options.directory = files.dir.Path();
  options.arguments = {files.WriteDoorFiles(drop)};
  options.caller_line = true;

  const std::string first_day = DateToday();
  bool won = false;
  {
    DoorProcess door(options);
    ASSERT_TRUE(Answer(door, "[ Enter To Start ] ", ""));
    ASSERT_TRUE(Answer(door, "Press [ENTER] to continue...", ""));

    ASSERT_TRUE(Answer(door, " Command? ", "g"));
    ASSERT_TRUE(Answer(door, "         What would you like? ", "1"));
    ASSERT_TRUE(Answer(door,
                       "#     Gun                      Cost\r\n"
                       "-------------------------------------\r\n"
                       "1      Derringer                40\r\n"
                       "2      Colt .45                 60\r\n"
                       "3      Winchester Rifle         400\r\n"
                       "\r\n"
                       " Which Gun [1-3]: ",
                       "2"));
    ASSERT_TRUE(Answer(door,
                       "       That Colt .45 costs 60 Gold!!\r\n"
                       "\r\n"
                       "  You Have 100 Gold!!\r\n"
                       "\r\n"
                       "\r\n"
                       "   Purchase it? ",
                       "y"));
    ASSERT_TRUE(Answer(door,
                       " You purchase the Colt .45 for 60 Gold!\r\n \r\n"
                       "Press [ENTER] to continue...",
                       ""));

    ASSERT_TRUE(Answer(door, " Command? ", "s"));
    ASSERT_TRUE(Answer(door, "               -=> ", "1"));
    ASSERT_TRUE(Answer(door, " Deposit how much gold: ", "25.5"));
    ASSERT_TRUE(Answer(door,
                       "            You Have 75.5 Gold in the bank\r\n"
                       "            You Have 14.5 Gold on You\r\n"
                       "\r\n"
                       "               -=> ",
                       ""));

    ASSERT_TRUE(Answer(door, " Command? ", "c"));
    ASSERT_TRUE(Answer(door,
                       "                       You have 14.5 Gold \r\n"
                       "\r\n"
                       "                 How Much Gold Do you Wish to Spare? ",
                       "10"));
    ASSERT_TRUE(Answer(door, "                        Please enter a number? ", "25"));
    // The house number is the door's own draw: either ending may come. The wait goes on from the
    // prompt just answered, so a reply that comes before the test looks again is still seen.
    ASSERT_TRUE(Shown(door, "Press [ENTER] to continue..."));
    const std::string game = door.CallerBytes().substr(door.CallerBytes().rfind("number? 25"));
    won = game.find(
              "                   You Won.. Lets See now i owe you\r\n"
              "                         150 Gold!! \r\n") != std::string::npos;
    if (!won) {
      EXPECT_NE(game.find("                       It Looks Like You Lost!!\r\n"), std::string::npos)
          << game;
    }
    door.CallerTypes("\r");

    ASSERT_TRUE(Answer(door, " Command? ", "q"));
    ASSERT_TRUE(Answer(door, " Are you Sure [y/n] ", "y"));
    ASSERT_TRUE(Shown(door, " Closing Dustmarrow  C r e e k!!\r\n"));
    EXPECT_EQ(door.WaitForExit(), 0);
  }
  const std::string second_day = DateToday();

  // Saved at the end of the visit, the halves rounded to even: 14.5 - 10 = 4.5 carried is
  // stored as 4, 14.5 + 150 = 164.5 as 164, and 75.5 in the bank as 76.
  PlayerRecord expected = Cowboy("John", "Smith");
  expected.Gold = won ? 164 : 4;
  expected.GunName = "Colt .45";
  expected.GunStrength = 5;
  expected.Bank = 76;
  const std::string players = files.dir.Read(kPlayerFile);
  ASSERT_EQ(players.size(), kPlayerRecordLength);
  const std::string date = players.substr(0, 10);
  EXPECT_TRUE(date == first_day || date == second_day) << date;
  EXPECT_EQ(players.substr(10), EncodePlayer(expected).substr(10));
  EXPECT_EQ(files.dir.Read(kGunsFile), guns);
}

}  // namespace
}  // namespace dustmarrow
