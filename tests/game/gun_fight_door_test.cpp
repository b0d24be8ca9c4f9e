// A drawn gun fight fought by a remote caller through the built door over a pseudo-terminal line,
// and the notice his opponent finds when she next logs on.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "common/mail.h"
#include "common/news.h"
#include "common/player.h"
#include "common/text.h"
#include "tests/support/door_process.h"
#include "tests/support/game_harness.h"

namespace dustmarrow {
namespace {

using testing::Answer;
using testing::Cowboy;
using testing::DoorProcess;
using testing::DropFile;
using testing::VisitHarness;

class GunFightDoorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    files.dir.Write("OPEN1.ASC", "The plain picture\r\n");
    // The door seeds its random source from the clock, so the fight is set up to end one way
    // only: every hit of his (Q 1, G 5 against Qo 1, Go 0) does at least INT(10 / 1) = 10 and
    // brings her down, while hers do at most 2 x (2 - 0) and his strength lasts for hundreds of
    // rounds.
    PlayerRecord bill = Cowboy("John", "Smith", "Wild", "Bill");
    bill.GunName = "Colt";
    bill.GunStrength = 5;
    bill.Strength = 1000;
    files.dir.Write(kPlayerFile, EncodePlayer(bill) + EncodePlayer(Jane()));
  }

  static PlayerRecord Jane() {
    PlayerRecord jane = Cowboy("Mary", "Ann", "Calamity", "Jane");
    jane.LastOn = "12-01-1989";
    jane.Gold = 80;
    jane.GunName = "Derringer";
    jane.Strength = 1;
    jane.Bank = 70;
    return jane;
  }

  // A plain-text caller of the board with the given name.
  DoorProcess::Options Caller(const std::string& name) {
    DropFile drop;
    drop.caller = name;
    drop.graphics = "MONO";
    DoorProcess::Options options;
    options.directory = files.dir.Path();
    options.arguments = {files.WriteDoorFiles(drop)};
    options.caller_line = true;
    return options;
  }

  // Through the title and the picture to the log-on of a known cowboy.
  static ::testing::AssertionResult PastTheTitle(DoorProcess& door) {
    ::testing::AssertionResult shown = Answer(door, "[ Enter To Start ] ", "");
    if (!shown) return shown;
    return Answer(door, "The plain picture\r\n\r\nPress [ENTER] to continue...", "");
  }

  static void Quit(DoorProcess& door) {
    ASSERT_TRUE(Answer(door, " Command? ", "q"));
    ASSERT_TRUE(Answer(door, " Are you Sure [y/n] ", "y"));
    EXPECT_EQ(door.WaitForExit(), 0);
  }

  VisitHarness files;  // the game directory and the board's door files
};

TEST_F(GunFightDoorTest, ADrawnFightOverTheLineAndTheNoticeAtTheNextLogOn) {
  int rounds = 0;
  {
    DoorProcess door(Caller("John Smith"));
    ASSERT_TRUE(PastTheTitle(door));
    ASSERT_TRUE(Answer(door, " Command? ", "f"));
    ASSERT_TRUE(Answer(door, "                     -=> ", "f"));
    ASSERT_TRUE(Answer(door, "Enter Cowboy NUMBER to Attack? ", "2"));
    ASSERT_TRUE(door.WaitForCaller(" Name........: Wild Bill  Name........: Calamity Jane\r\n"));
    ASSERT_TRUE(Answer(door, "Attack This Cowboy [y/n]: ", "y"));
    ASSERT_TRUE(Answer(door, "                          -=> ", "f"));

    // Fight on at every question between rounds until she falls.
    const std::string defeated = "You Defeated Calamity Jane in ";
    int questions = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
      const std::string& bytes = door.CallerBytes();
      if (bytes.find(defeated) != std::string::npos) break;
      int asked = 0;
      for (std::size_t at = bytes.find("un away? "); at != std::string::npos;
           at = bytes.find("un away? ", at + 1)) {
        ++asked;
      }
      if (asked > questions) {
        door.CallerTypes("f\r");
        questions = asked;
      }
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << bytes;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(door.WaitForCaller(" Rounds!! \r\n"));
    const std::string& bytes = door.CallerBytes();
    rounds = std::stoi(bytes.substr(bytes.find(defeated) + defeated.size()));
    EXPECT_EQ(rounds, questions + 1);
    ASSERT_TRUE(Answer(door, "Press [ENTER] to continue...", ""));
    Quit(door);
  }

  // Both records as the fight left them: her gold is his; she keeps 15 gold, her bank, her own
  // gun (his was the stronger), 8 strength, a Quickness of 1 and her date of last log-on.
  const std::string players = files.dir.Read(kPlayerFile);
  ASSERT_EQ(players.size(), 2 * kPlayerRecordLength);
  const PlayerRecord bill = DecodePlayer(players.substr(0, kPlayerRecordLength));
  EXPECT_EQ(bill.Gold, 180);
  EXPECT_EQ(bill.Quickness, 2);
  EXPECT_EQ(TrimRight(bill.GunName), "Colt");
  EXPECT_NE(bill.LastOn, "12-20-1989");
  PlayerRecord beaten = Jane();
  beaten.Gold = 15;
  beaten.Strength = 8;
  EXPECT_EQ(players.substr(kPlayerRecordLength), EncodePlayer(beaten));
  EXPECT_NE(files.dir.Read(kNewsFile).find("Wild Bill Wasted Calamity Jane in gunfight! \r\n"),
            std::string::npos);

  const std::string mail = files.dir.Read(kMailFile);
  ASSERT_EQ(mail.size(), kMailRecordLength);
  const std::string sent_on = mail.substr(0, 10);
  const std::vector<std::string> lines = {
      PadCut("Wild Bill Wasted you in " + std::to_string(rounds) + " Rounds of Combat", 80),
      PadCut("        He Stole 80 Gold and your gun!", 80), PadCut(" ", 80),
      PadCut("                   REVENGE TIME, heh?", 80), PadCut(" ", 80)};
  std::string notice = sent_on + PadCut("Dustmarrow", 25) + PadCut("Central", 25) +
                       PadCut("Mary", 15) + PadCut("Ann", 15) + PadCut("Calamity", 25) +
                       PadCut("Jane", 25);
  for (const std::string& line : lines) notice += line;
  EXPECT_EQ(mail, notice);

  {
    DoorProcess door(Caller("Mary Ann"));
    ASSERT_TRUE(PastTheTitle(door));
    std::string letter =
        "\x0c\r\n"
        "\r\n"
        "           From The Dustmarrow Mail # 1\r\n"
        "\r\n"
        " Date : " +
        sent_on +
        "\r\n"
        " From : Dustmarrow Central\r\n"
        " To    : Calamity Jane\r\n"
        "\r\n";
    for (const std::string& line : lines) letter += line + "\r\n";
    ASSERT_TRUE(Answer(door, letter + "\r\nPress [ENTER] to continue...", ""));
    Quit(door);
  }
  // Shown once: the record is free now.
  EXPECT_TRUE(IsFreeMail(DecodeMail(files.dir.Read(kMailFile))));
}

}  // namespace
}  // namespace dustmarrow
