// Several built doors (and dustmaint) at once on one game directory, each caller on a line of
// his own, as a board with several nodes runs them.
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "common/game_lock.h"
#include "common/mail.h"
#include "common/player.h"
#include "tests/support/door_process.h"
#include "tests/support/record_bytes.h"
#include "tests/support/temp_dir.h"

namespace dustmarrow {
namespace {

using testing::Answer;
using testing::DoorProcess;
using testing::TempDir;

const char kInTown[] = " That Cowboy is in town right now!! ";
const char kBusy[] = " Your cowboy's busy in town right now... hold on a spell. ";
const char kClosed[] = " The town's closed for the night's tally... hold your horses! ";
const char kCommand[] = " Command? ";

// A cowboy who was on today, armed for a fight.
PlayerRecord Cowboy(const std::string& first, const std::string& last, const std::string& alias,
                    int gold) {
  PlayerRecord r = testing::Cowboy(first, last, alias, last);
  r.LastOn = testing::DateToday();
  r.Gold = gold;
  r.GunName = "Colt";
  r.GunStrength = 3;
  return r;
}

class ManyCallersTest : public ::testing::Test {
 protected:
  ManyCallersTest() {
    dir.Write("OPEN1.ASC", "The plain picture\r\n");
    dir.Write("OPEN1.ANS", "The picture\r\n");
  }

  void WritePlayers(const std::vector<PlayerRecord>& records) {
    dir.Write(kPlayerFile, testing::PlayerBytes(records));
  }
  std::vector<PlayerRecord> Players() const { return testing::PlayersIn(dir.Read(kPlayerFile)); }

  // A remote plain-text caller of his own node: his drop file and door-information file.
  std::unique_ptr<DoorProcess> Caller(const std::string& name) {
    const std::string node = std::to_string(++nodes_);
    std::string drop;
    for (int line = 1; line <= 35; ++line) {
      if (line == 1) drop += name;
      if (line == 2) drop += "0";
      if (line == 5) drop += "60";
      if (line == 6) drop += "MONO";
      if (line == 27) drop += "8";
      if (line == 29) drop += "COM1";
      drop += "\r\n";
    }
    dir.Write("DROP" + node + ".DAT", drop);
    dir.Write("door" + node + ".inf",
              "Boothollow\r\n\r\n\r\n" + (dir / ("DROP" + node + ".DAT")).string() + "\r\nNO\r\n");
    DoorProcess::Options options;
    options.directory = dir.Path();
    options.arguments = {(dir / ("door" + node + ".inf")).string()};
    options.caller_line = true;
    return std::make_unique<DoorProcess>(options);
  }

  // Through the title and the picture.
  static ::testing::AssertionResult PastTheTitle(DoorProcess& door) {
    if (auto result = Answer(door, "[ Enter To Start ] ", ""); !result) return result;
    return Answer(door, "Press [ENTER] to continue...", "");
  }
  static ::testing::AssertionResult ToTheMenu(DoorProcess& door) {
    if (auto result = PastTheTitle(door); !result) return result;
    if (!door.WaitForCaller(kCommand)) {
      return ::testing::AssertionFailure() << "no menu; the caller got " << door.CallerBytes();
    }
    return ::testing::AssertionSuccess();
  }
  static ::testing::AssertionResult Quit(DoorProcess& door) {
    door.CallerTypes("Q\rY\r");
    const std::optional<int> status = door.WaitForExit();
    if (status == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "the door did not end; the caller got " << door.CallerBytes();
  }

  TempDir dir;

 private:
  int nodes_ = 0;
};

// Without the locks the opponent's visit would load him before the fight and save him over its
// outcome when he leaves.
TEST_F(ManyCallersTest, AnOpponentLoggingOnMidFightWaitsAndFindsTheOutcome) {
  WritePlayers({Cowboy("John", "Smith", "Bill", 500), Cowboy("Mary", "Ann", "Jane", 80)});
  auto bill = Caller("John Smith");
  ASSERT_TRUE(ToTheMenu(*bill));
  bill->CallerTypes("F\r");  // at the menu already
  ASSERT_TRUE(Answer(*bill, "-=> ", "D"));
  ASSERT_TRUE(Answer(*bill, "Enter Cowboy NUMBER to Attack? ", "2"));
  ASSERT_TRUE(Answer(*bill, "Attack This Cowboy [y/n]: ", "Y"));
  ASSERT_TRUE(bill->WaitForCaller("Fire When Ready!"));

  auto jane = Caller("Mary Ann");
  ASSERT_TRUE(PastTheTitle(*jane));
  ASSERT_TRUE(jane->WaitForCaller(kBusy)) << jane->CallerBytes();

  ASSERT_TRUE(Answer(*bill, "-=> ", "F"));
  bool bill_won = false;
  for (int tries = 0; tries < 200; ++tries) {
    if (bill->WaitForCaller("Looks like you win", 0.05)) {
      bill_won = true;
      break;
    }
    if (bill->WaitForCaller("Looks Like You Loose", 0.05)) break;
  }
  bill->CallerTypes("\r\r");
  if (bill_won) {
    ASSERT_TRUE(bill->WaitForCaller(kCommand));
    ASSERT_TRUE(Quit(*bill));
  } else {
    ASSERT_EQ(bill->WaitForExit(), 0);
  }

  // She finds the fight's notice first, and then the menu.
  ASSERT_TRUE(jane->WaitForCaller("From The Dustmarrow Mail # 1"));
  ASSERT_TRUE(Answer(*jane, "to continue...", ""));
  ASSERT_TRUE(jane->WaitForCaller(kCommand)) << jane->CallerBytes();
  ASSERT_TRUE(Quit(*jane));
  const std::vector<PlayerRecord> players = Players();
  ASSERT_EQ(players.size(), 2u);
  // The winner took the loser's gold, and the loser kept 15: saved by both visits in turn.
  EXPECT_EQ(players[0].Gold, bill_won ? 580 : 15);
  EXPECT_EQ(players[1].Gold, bill_won ? 15 : 580);
}

TEST_F(ManyCallersTest, ACowboyInTownCannotBeAttackedOrBribedUntilHeLeaves) {
  PlayerRecord rich = Cowboy("John", "Smith", "Bill", 20000);
  WritePlayers({rich, Cowboy("Mary", "Ann", "Jane", 80)});
  auto jane = Caller("Mary Ann");
  ASSERT_TRUE(ToTheMenu(*jane));
  auto bill = Caller("John Smith");
  ASSERT_TRUE(ToTheMenu(*bill));

  bill->CallerTypes("F\r");  // at the menu already
  ASSERT_TRUE(Answer(*bill, "-=> ", "F"));
  ASSERT_TRUE(Answer(*bill, "Enter Cowboy NUMBER to Attack? ", "2"));
  ASSERT_TRUE(bill->WaitForCaller(kInTown)) << bill->CallerBytes();
  ASSERT_TRUE(Answer(*bill, "Press [ENTER] to continue...", ""));
  // No price is above 10000: the offer is always accepted.
  ASSERT_TRUE(Answer(*bill, kCommand, "B"));
  ASSERT_TRUE(Answer(*bill, "How much gold do you offer? ", "10000"));
  ASSERT_TRUE(Answer(*bill, "Player Number For Indians to Attack? ", "2"));
  ASSERT_TRUE(bill->WaitForCaller(" That Cowboy is in town right now!! ")) << bill->CallerBytes();
  ASSERT_TRUE(Answer(*bill, "Player Number For Indians to Attack? ", ""));
  // A letter still gets to him.
  ASSERT_TRUE(Answer(*bill, kCommand, "P"));
  ASSERT_TRUE(Answer(*bill, "ist Cowboys? ", "S"));
  ASSERT_TRUE(Answer(*bill, "Cowboy Number to Send Mail To? ", "2"));
  for (int line = 1; line <= 5; ++line) {
    ASSERT_TRUE(Answer(*bill, std::to_string(line) + ": ", line == 1 ? "Howdy" : ""));
  }
  ASSERT_TRUE(Answer(*bill, "Send this message [y/n]? ", "Y"));
  ASSERT_TRUE(bill->WaitForCaller("Message Sent...."));

  ASSERT_TRUE(Quit(*jane));
  ASSERT_TRUE(Answer(*bill, kCommand, "F"));
  ASSERT_TRUE(Answer(*bill, "-=> ", "F"));
  ASSERT_TRUE(Answer(*bill, "Enter Cowboy NUMBER to Attack? ", "2"));
  ASSERT_TRUE(Answer(*bill, "Attack This Cowboy [y/n]: ", "N"));
  ASSERT_TRUE(Quit(*bill));
  EXPECT_EQ(Players()[0].Gold, 20000);
  EXPECT_EQ(Players()[1].IndiansHired, 0);
  EXPECT_EQ(dir.Read(kMailFile).substr(140, 5), "Howdy");
}

TEST_F(ManyCallersTest, ALocalGameHoldsItsCowboyAsARemoteVisitDoes) {
  WritePlayers({Cowboy("John", "Smith", "Bill", 100), Cowboy("Sysop", " ", "Boss", 100)});
  DoorProcess::Options local;
  local.directory = dir.Path();
  local.arguments = {"LOCAL"};
  DoorProcess sysop(local);
  ASSERT_TRUE(sysop.WaitForSysop("[ Enter To Start ]"));
  sysop.SysopTypes("\r");
  ASSERT_TRUE(sysop.WaitForSysop("to continue..."));
  sysop.SysopTypes("\r");
  ASSERT_TRUE(sysop.WaitForSysop("Command?"));

  auto bill = Caller("John Smith");
  ASSERT_TRUE(ToTheMenu(*bill));
  bill->CallerTypes("F\r");  // at the menu already
  ASSERT_TRUE(Answer(*bill, "-=> ", "F"));
  ASSERT_TRUE(Answer(*bill, "Enter Cowboy NUMBER to Attack? ", "2"));
  EXPECT_TRUE(bill->WaitForCaller(kInTown)) << bill->CallerBytes();
  sysop.Signal(SIGTERM);
  EXPECT_EQ(sysop.WaitForExit(), 0);
  bill->Signal(SIGTERM);
  EXPECT_EQ(bill->WaitForExit(), 0);
}

TEST_F(ManyCallersTest, ADoorKilledOutrightLeavesNobodyInTown) {
  WritePlayers({Cowboy("John", "Smith", "Bill", 100), Cowboy("Mary", "Ann", "Jane", 80)});
  auto jane = Caller("Mary Ann");
  ASSERT_TRUE(ToTheMenu(*jane));
  jane->Signal(SIGKILL);
  ASSERT_TRUE(jane->WaitForExit());
  auto bill = Caller("John Smith");
  ASSERT_TRUE(ToTheMenu(*bill));
  bill->CallerTypes("F\r");  // at the menu already
  ASSERT_TRUE(Answer(*bill, "-=> ", "F"));
  ASSERT_TRUE(Answer(*bill, "Enter Cowboy NUMBER to Attack? ", "2"));
  EXPECT_TRUE(bill->WaitForCaller("Attack This Cowboy [y/n]: ")) << bill->CallerBytes();
  bill->Signal(SIGTERM);
  EXPECT_EQ(bill->WaitForExit(), 0);
}

// Fourteen cowboys: two strangers answer the alias question at the same moment.
TEST_F(ManyCallersTest, TwoNewCallersForTheLastPlaceGetOnePlaceBetweenThem) {
  WritePlayers(std::vector<PlayerRecord>(14, Cowboy("Some", "Body", "Some", 100)));
  auto annie = Caller("Annie Oakley");
  auto belle = Caller("Belle Starr");
  for (DoorProcess* door : {annie.get(), belle.get()}) {
    ASSERT_TRUE(PastTheTitle(*door));
    ASSERT_TRUE(door->WaitForCaller("Use an Alias [y/n]? ")) << door->CallerBytes();
  }
  annie->CallerTypes("N\r");
  belle->CallerTypes("N\r");
  int enrolled = 0;
  int refused = 0;
  for (DoorProcess* door : {annie.get(), belle.get()}) {
    for (;;) {
      if (door->WaitForCaller(kCommand, 0.05)) {
        ++enrolled;
        ASSERT_TRUE(Quit(*door));
        break;
      }
      if (door->WaitForCaller("too many players in the game", 0.05)) {
        ++refused;
        ASSERT_TRUE(Answer(*door, "to continue...", ""));
        ASSERT_EQ(door->WaitForExit(), 0);
        break;
      }
      ASSERT_FALSE(door->WaitForExit(0)) << door->CallerBytes();
    }
  }
  EXPECT_EQ(enrolled, 1);
  EXPECT_EQ(refused, 1);
  const std::vector<PlayerRecord> players = Players();
  ASSERT_EQ(players.size(), 15u);
  const std::string last = players[14].UserFirst.substr(0, 5);
  EXPECT_TRUE(last == "Annie" || last == "Belle") << last;
}

TEST_F(ManyCallersTest, TheNightlyRunAndTheDoorWaitForEachOther) {
  WritePlayers({Cowboy("John", "Smith", "Bill", 100)});
  // The run takes the game first: the caller is told and goes on once it has finished.
  auto night = std::make_unique<GameLock>(dir.Path());
  ASSERT_TRUE(night->TryOpenExclusive());
  auto bill = Caller("John Smith");
  ASSERT_TRUE(bill->WaitForCaller(kClosed)) << bill->CallerBytes();
  night.reset();
  ASSERT_TRUE(ToTheMenu(*bill));

  // A visit in progress: the run started now ends at once, every file as it was.
  const std::string players = dir.Read(kPlayerFile);
  const std::string news = dir.Read("news.txt");
  DoorProcess::Options maint;
  maint.directory = dir.Path();
  maint.program = "dustmaint";
  maint.local_terminal = false;
  DoorProcess refused(maint);
  EXPECT_EQ(refused.WaitForExit(), 75);
  EXPECT_EQ(dir.Read(kPlayerFile), players);
  EXPECT_EQ(dir.Read("news.txt"), news);

  // Given time, it waits for the visit to end and then runs; a caller who comes meanwhile waits
  // for the run, not the other way round.
  maint.arguments = {"--wait", "20"};
  DoorProcess waiting(maint);
  EXPECT_FALSE(waiting.WaitForExit(0.5));
  WritePlayers({Players()[0], Cowboy("Mary", "Ann", "Jane", 80)});
  auto jane = Caller("Mary Ann");
  ASSERT_TRUE(jane->WaitForCaller(kClosed)) << jane->CallerBytes();
  ASSERT_TRUE(Quit(*bill));
  EXPECT_EQ(waiting.WaitForExit(), 0);
  ASSERT_TRUE(ToTheMenu(*jane));
  ASSERT_TRUE(Quit(*jane));
  // The run started a fresh paper, and only the visit after it is in there.
  const std::string paper = dir.Read("news.txt");
  EXPECT_EQ(paper.find("Bill Smith Logged On"), std::string::npos) << paper;
  EXPECT_NE(paper.find("Jane Ann Logged On"), std::string::npos) << paper;
  EXPECT_EQ(Players()[0].Bank, 52);  // the night's interest
  EXPECT_EQ(Players()[1].Bank, 52);
}

}  // namespace
}  // namespace dustmarrow
