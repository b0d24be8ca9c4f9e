/*
 * Plays the bank robbery as a remote caller in a test harness, with typed keys and scripted draws,
 * then compares the screen text, the player file and the news file with exact expected values. A
 * test first stores the players and starts the visit, then queues the draws and keys, and lastly
 * runs RobBank. The harness's result tells the two endings apart: true when the robbery returns to
 * the game, false when jail ends the visit. The cases cover the limit between caught and free, the
 * order of the file writes, the colours, and what does or doesn't use up the visit's one attempt.
 */
#include "game/robbery.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "common/text.h"
#include "tests/game/town_support.h"
#include "tests/support/file_faults.h"
#include "tests/support/scripted_random.h"

namespace dustmarrow {
namespace {

using testing::ColourMarks;
using testing::Cowboy;
using testing::FileFaults;
using testing::GameHarness;
using testing::ScriptedRandom;
using testing::StartRemote;

// An armed cowboy with gold on him and in the bank.
PlayerRecord Robber() {
  PlayerRecord r = Cowboy("John", "Smith", "Jesse", "James");
  // Each value that jail wipes starts out different from its wiped state, so a reset that was
  // skipped would show. The bank's 300 has to survive both outcomes.
  r.Gold = 500;
  r.GunName = "Colt .45";
  r.GunStrength = 5;
  r.Strength = 60;
  r.Bank = 300;
  return r;
}

// Stops right after the prompt with no line end, because the caller's echoed answer follows on the
// same line. Tests append the answer and "\r\n" themselves.
const char kQuestionText[] =
    "\x0c\r\n"
    "\r\n"
    "\r\n"
    "                         The Dustmarrow Bank\r\n"
    "\r\n"
    "               Are you sure you wish to rob it [y/n]? ";

// Shared by both outcomes, which differ only after this text. It is compared byte for byte, so the
// spelling and the blank before the first line end of the last sentence count too.
const char kHoldUpText[] =
    "\x0c\r\n"
    "\r\n"
    "                       The customers go crazy!\r\n"
    "\r\n"
    "            They immediatly put their hands up in the air! \r\n"
    "\r\n";

class RobberyTest : public ::testing::Test {
 protected:
  // The robber is stored second and the visit starts as player 2, so comparing the whole file also
  // shows that the record before his is left alone.
  void Start(const std::string& graphics = "MONO") {
    h.AddPlayers({Cowboy("Mary", "Ann Smith"), Robber()});
    h.platform.random = &random;
    ASSERT_TRUE(StartRemote(h, 2, graphics));
  }
  // The sheriff's draw, then the loot.
  void Draws(int sheriff, int loot) {
    // The order here must match the order in which the robbery draws. Both results are needed even
    // when he is caught, since the loot is drawn in that case too.
    random.AddWhole(sheriff, 51);
    random.AddWhole(loot, 25001);
  }
  bool Rob(const std::string& keys) {
    h.Type(keys);
    const bool returned = h.Play([](Visit& v) { RobBank(v); });
    // Leftover keys mean that fewer prompts were shown than the test expected, and leftover draws
    // mean that a roll was skipped. Without these checks a changed flow could still produce the
    // right final values.
    EXPECT_EQ(h.platform.line.incoming, "") << "keys left over";
    EXPECT_EQ(random.Left(), 0u) << "draws left over";
    return returned;
  }

  GameHarness h;
  ScriptedRandom random;
};

TEST_F(RobberyTest, CaughtGoesToJailWithNothingAndLeavesTheDoor) {
  Start();
  // 40 is the highest sheriff's draw that still gets him caught. The large loot drawn with it must
  // not reach his record.
  Draws(40, 25000);
  // The first Enter sends the "y" and the second answers the pause after the jail text. The result
  // is false because the visit ends inside RobBank.
  EXPECT_FALSE(Rob("y\r\r"));
  EXPECT_EQ(h.Caller(), std::string(kQuestionText) + "y\r\n" + kHoldUpText +
                            "                 The sheriff comes in immediatly \r\n"
                            "\r\n"
                            "         You takes you to jail, and takes away all items\r\n"
                            "              including your gun and everything else!!\r\n"
                            "\r\n"
                            "Press [ENTER] To Continue.. \r\n"
                            "\r\n"
                            " \r\n"
                            " Closing Dustmarrow  C r e e k!!\r\n"
                            "         Returning to Boothollow . Please wait while Wildcat loads! "
                            "\r\n");
  EXPECT_EQ(h.dir.Read("news.txt"), "Got Caught Robbing The Bank!!\r\n");

  // Stored as the jail left him; the rest of the record, the bank included, as it was.
  PlayerRecord jailed = Robber();
  jailed.LastOn = "12-21-1989";
  jailed.Gold = 0;
  jailed.Strength = 0;
  jailed.GunName = "none";
  jailed.GunStrength = 0;
  EXPECT_EQ(h.dir.Read("player.dat"),
            EncodePlayer(Cowboy("Mary", "Ann Smith")) + EncodePlayer(jailed));

  // And the next visit starts from there.
  ASSERT_TRUE(StartRemote(h, 2));
  // These values come from a fresh start that loads the stored record, not from memory left by the
  // robbery. The gun name is trimmed before comparing because a loaded name may carry trailing
  // blanks.
  EXPECT_EQ(h.visit->CurrentPlayer.Gold, 0);
  EXPECT_EQ(h.visit->CurrentPlayer.Strength, 0);
  EXPECT_EQ(TrimRight(h.visit->CurrentPlayer.GunName), "none");
  EXPECT_EQ(h.visit->CurrentPlayer.GunStrength, 0);
  EXPECT_EQ(h.visit->CurrentPlayer.Bank, 300);
}

TEST_F(RobberyTest, GotAwayWithTheLoot) {
  Start();
  // One above the highest losing draw, with the largest loot used here: 500 + 25000 gives the
  // 25500 expected below. The capital "Y" shows that either case counts as yes.
  Draws(41, 25000);
  EXPECT_TRUE(Rob("Y\r\r"));
  EXPECT_EQ(h.Caller(), std::string(kQuestionText) + "Y\r\n" + kHoldUpText +
                            "\r\n"
                            "         Nobody really recognizes you and you get as much gold\r\n"
                            "       as possible!\r\n"
                            "\r\n"
                            "   You Stole 25000 gold!!\r\n"
                            "\r\n"
                            "Press [ENTER] to continue...\r\n");
  EXPECT_EQ(h.visit->CurrentPlayer.Gold, 25500);
  EXPECT_EQ(h.visit->CurrentPlayer.GunStrength, 5);
  EXPECT_FALSE(h.dir.Exists("news.txt"));
  // The loot reaches the file with the next save, like any other gold.
  EXPECT_EQ(h.Players()[1].Gold, 500);
  h.visit->SavePlayer();
  PlayerRecord rich = Robber();
  rich.LastOn = "12-21-1989";
  rich.Gold = 25500;
  EXPECT_EQ(h.dir.Read("player.dat"),
            EncodePlayer(Cowboy("Mary", "Ann Smith")) + EncodePlayer(rich));
}

TEST(RobBank, TheSheriffsDrawDecidesAndIsMadeBeforeTheLoot) {
  // For a free robber, gold is the starting 500 plus the loot, so a loot of 7 gives 507. A loot of
  // 0 is still a success and is announced as 0 gold.
  struct Case {
    int sheriff;
    int loot;
    bool caught;
    Real gold;
  } const kCases[] = {
      {0, 9, true, 0},           {40, 25000, true, 0}, {41, 7, false, 507},
      {50, 12345, false, 12845}, {50, 0, false, 500},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.sheriff);
    GameHarness fresh;
    ScriptedRandom draws;
    draws.AddWhole(c.sheriff, 51);
    draws.AddWhole(c.loot, 25001);
    fresh.AddPlayers({Robber()});
    fresh.platform.random = &draws;
    ASSERT_TRUE(StartRemote(fresh, 1));
    fresh.Type("y\r\r");
    // Play returns true when the game goes on, hence the negation.
    EXPECT_EQ(fresh.Play([](Visit& v) { RobBank(v); }), !c.caught);
    EXPECT_EQ(draws.Left(), 0u);
    if (c.caught) {
      EXPECT_EQ(fresh.Players()[0].Gold, 0);
    } else {
      EXPECT_EQ(fresh.visit->CurrentPlayer.Gold, c.gold);
      EXPECT_NE(fresh.Caller().find("   You Stole " + std::to_string(c.loot) + " gold!!\r\n"),
                std::string::npos);
    }
  }
}

TEST(RobBank, TheJailIsStoredBeforeThePaperTellsOfIt) {
  // Each case makes one of the two writes fail. If the player file fails, the visit ends with
  // status 1 and he keeps his 500 gold and his Colt on disk. If the news file fails, the jail is
  // already stored and the status stays 0.
  struct Case {
    const char* what;
    const char* file;
    bool jailed;  // the file holds him as the jail left him
    int status;
  } const kCases[] = {
      {"the jailed record", "player.dat", false, 1},
      {"the news line", "news.txt", true, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    GameHarness h;
    ScriptedRandom random;
    h.AddPlayers({Robber()});
    h.platform.random = &random;
    ASSERT_TRUE(StartRemote(h, 1));
    random.AddWhole(0, 51);
    random.AddWhole(100, 25001);
    // Set up only after the visit has started, so that the fault is aimed at the robbery's own
    // writes.
    FileFaults faults;
    faults.On(FileCall::kWrite, c.file, {FileFaults::Fail(ENOSPC)});
    h.Type("y\r\r");
    EXPECT_FALSE(h.Play([](Visit& v) { RobBank(v); }));
    EXPECT_EQ(h.status, c.status);
    EXPECT_EQ(h.Players()[0].Gold, c.jailed ? 0 : 500);
    EXPECT_EQ(TrimRight(h.Players()[0].GunName), c.jailed ? "none" : "Colt .45");
    // Never the paper's word for a jail the file does not hold.
    EXPECT_EQ(h.dir.Read("news.txt"), "");
  }
}

// ColourMarks makes colour changes visible as numbers in angle brackets. The amount stands in 14
// between pieces in 12, and a colour is sent again for a new line even when it hasn't changed, as
// with the two lines in 9.
TEST_F(RobberyTest, PiecesCarryTheirColours) {
  Start("COLOR");
  Draws(45, 100);
  EXPECT_TRUE(Rob("y\r\r"));
  EXPECT_EQ(ColourMarks(h.Caller()),
            "<clear><14>\x0c\r\n"
            "\r\n"
            "\r\n"
            "<9>                         The Dustmarrow Bank\r\n"
            "\r\n"
            "<15>               Are you sure you wish to rob it [y/n]? <12>y\r\n"
            "<clear><14>\x0c\r\n"
            "\r\n"
            "<12>                       The customers go crazy!\r\n"
            "\r\n"
            "<9>            They immediatly put their hands up in the air! \r\n"
            "\r\n"
            "\r\n"
            "<9>         Nobody really recognizes you and you get as much gold\r\n"
            "<9>       as possible!\r\n"
            "\r\n"
            "<12>   You Stole<14> 100<12> gold!!\r\n"
            "\r\n"
            "<15>Press <12>[ENTER]<15> to continue...\r\n");
}

TEST_F(RobberyTest, JailPiecesCarryTheirColours) {
  Start("COLOR");
  Draws(3, 100);
  EXPECT_FALSE(Rob("y\r\r"));
  // Only the stretch from the raised hands to the start of the closing banner is matched. The jail
  // pause differs from the usual one: ENTER is in 9 inside brackets in 12.
  EXPECT_NE(ColourMarks(h.Caller())
                .find("<9>            They immediatly put their hands up in the air! \r\n"
                      "\r\n"
                      "<15>                 The sheriff comes in immediatly \r\n"
                      "\r\n"
                      "<9>         You takes you to jail, and takes away all items\r\n"
                      "<9>              including your gun and everything else!!\r\n"
                      "\r\n"
                      "<15>Press <12>[<9>ENTER<12>]<15> To Continue.. \r\n"
                      "\r\n"
                      " \r\n"
                      "<12> Closing "),
            std::string::npos);
}

TEST_F(RobberyTest, AnyAnswerButYesStillUsesTheVisitsAttempt) {
  Start("COLOR");
  // Refusing shows no pause, so one Enter is enough. The second call never asks the question, and
  // its single Enter answers the pause after the refusal message.
  EXPECT_TRUE(Rob("n\r"));
  EXPECT_EQ(h.visit->RobAllowance, 0);
  h.ClearCaller();
  EXPECT_TRUE(Rob("\r"));
  // The message has no colour of its own: it shows in whatever colour was last set.
  EXPECT_EQ(ColourMarks(h.Caller()),
            "<clear><14>\x0c\r\n"
            "\r\n"
            "        You may only rob the bank once every time in!! \r\n"
            "\r\n"
            "<15>Press <12>[ENTER]<15> to continue...\r\n");
  EXPECT_EQ(h.visit->CurrentPlayer.Gold, 500);
  // No draws were queued in this test; neither the refusal nor the second try may roll for
  // anything.
  EXPECT_EQ(random.Used(), 0u);

  // Even "yes" counts as a no, because the whole word is not the single letter. Each answer needs
  // a new harness, as the first one has already used up its visit's attempt.
  for (const char* answer : {"yes", "", "N"}) {
    SCOPED_TRACE(answer);
    GameHarness fresh;
    fresh.AddPlayers({Robber()});
    ASSERT_TRUE(StartRemote(fresh, 1));
    fresh.Type(std::string(answer) + "\r");
    EXPECT_TRUE(fresh.Play([](Visit& v) { RobBank(v); }));
    EXPECT_EQ(fresh.visit->RobAllowance, 0);
    EXPECT_EQ(fresh.Caller(), std::string(kQuestionText) + answer + "\r\n");
  }
}

TEST_F(RobberyTest, WithoutAGunTheAttemptIsNotUsed) {
  Start();
  // The name has trailing blanks, so a plain comparison with "none" would not match it.
  h.visit->CurrentPlayer.GunName = "none                          ";  // sold during the visit
  h.visit->CurrentPlayer.GunStrength = 0;
  EXPECT_TRUE(Rob("\r"));
  EXPECT_EQ(h.Caller(),
            "\x0c\r\n"
            "\r\n"
            "        You Must have a gun to rob the bank!!! \r\n"
            "\r\n"
            "Press [ENTER] to continue...\r\n");
  // The gun is checked before the attempt is spent, which is why the later robbery in this same
  // visit can go ahead and bring 500 + 10 = 510.
  EXPECT_EQ(h.visit->RobAllowance, 1);

  // Armed again, the cowboy still has his attempt.
  h.visit->CurrentPlayer.GunName = "Derringer";
  h.visit->CurrentPlayer.GunStrength = 3;
  Draws(50, 10);
  h.ClearCaller();
  EXPECT_TRUE(Rob("y\r\r"));
  EXPECT_EQ(h.visit->CurrentPlayer.Gold, 510);
  EXPECT_EQ(h.visit->RobAllowance, 0);
}

}  // namespace
}  // namespace dustmarrow
