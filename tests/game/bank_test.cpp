/*
 * Plays the bank screen for a caller who starts with 100 gold on him and 50 in the bank, and
 * checks what he is shown and what he is left with. A test enrols a cowboy, starts his visit,
 * queues the whole run of keys and then lets BankScreen read them, so the keys have to match the
 * prompts one for one. Balances are read from the visit in memory, where fractions survive;
 * player.dat follows at the next save, and one test goes that far.
 */
#include "game/bank.h"

#include <gtest/gtest.h>

#include "tests/game/town_support.h"

namespace dustmarrow {
namespace {

using testing::ColourMarks;
using testing::Cowboy;
using testing::GameHarness;
using testing::Occurrences;
using testing::StartRemote;

// The bank screen as a plain-text caller sees it, up to the choice prompt.
std::string BankText(const std::string& bank, const std::string& gold) {
  // Both amounts bring their own leading blank, as in " 52.5", because the fixed text stops right
  // after "You Have". The bank balance is the first argument, the gold carried the second.
  return "\x0c\r\n"
         "\r\n"
         "\r\n"
         "                  Dustmarrow Bank\r\n"
         "\r\n"
         "                  1. Deposit Gold\r\n"
         "                  2. Withdraw Gold\r\n"
         "\r\n"
         "            You Have" +
         bank +
         " Gold in the bank\r\n"
         "            You Have" +
         gold +
         " Gold on You\r\n"
         "\r\n"
         "               -=> ";
}

TEST(BankScreen, DepositingTwoAndAHalfShowsFractionsAndSavesThemRounded) {
  GameHarness h;
  h.AddPlayers({Cowboy("John", "Smith")});
  ASSERT_TRUE(StartRemote(h, 1));
  // Choice 1, the amount 2.5, then an empty line at the redrawn screen to leave.
  h.Type("1\r2.5\r\r");
  ASSERT_TRUE(h.Play([](Visit& v) { BankScreen(v); }));
  EXPECT_EQ(h.Caller(), BankText(" 50", " 100") +
                            "1\r\n"
                            "\r\n"
                            " Deposit how much gold: 2.5\r\n" +
                            BankText(" 52.5", " 97.5") + "\r\n");
  EXPECT_EQ(h.visit->CurrentPlayer.Gold, 97.5f);
  EXPECT_EQ(h.visit->CurrentPlayer.Bank, 52.5f);

  // The file holds the cowboy as he logged on until the next save; then the halves round to even.
  const std::string before = h.dir.Read("player.dat");
  EXPECT_EQ(before, EncodePlayer(Cowboy("John", "Smith")));
  h.visit->SavePlayer();
  PlayerRecord expected = Cowboy("John", "Smith");
  expected.LastOn = "12-21-1989";
  expected.Gold = 98;
  expected.Bank = 52;
  const std::string saved = h.dir.Read("player.dat");
  EXPECT_EQ(saved, EncodePlayer(expected));
  // The amounts are stored low byte first, gold at offset 92 and bank at 138: 0x62 is 98, from
  // 97.5, and 0x34 is 52, from 52.5. Rounding halves upwards would give 53 in the bank. The
  // explicit length of 4 keeps the zero bytes in the string.
  EXPECT_EQ(saved.substr(92, 4), std::string("\x62\0\0\0", 4));
  EXPECT_EQ(saved.substr(138, 4), std::string("\x34\0\0\0", 4));
}

TEST(BankScreen, PiecesCarryTheirColours) {
  GameHarness h;
  h.AddPlayers({Cowboy("John", "Smith")});
  ASSERT_TRUE(StartRemote(h, 1, "COLOR"));
  // The 500 is refused, so the empty line after it answers the pause. The 7 is accepted without a
  // pause, so the empty line after that one leaves the bank, with 43 in it and 107 carried.
  h.Type("1\r500\r\r2\r7\r\r");
  ASSERT_TRUE(h.Play([](Visit& v) { BankScreen(v); }));
  const std::string screen =
      "<clear><14>\x0c\r\n"
      "\r\n"
      "\r\n"
      "<15>                  Dustmarrow Bank\r\n"
      "\r\n"
      "<12>                  1. Deposit Gold\r\n"
      "<12>                  2. Withdraw Gold\r\n"
      "\r\n";
  EXPECT_EQ(ColourMarks(h.Caller()), screen +
                                         "<11>            You Have<12> 50<11> Gold in the bank\r\n"
                                         "<11>            You Have<12> 100<11> Gold on You\r\n"
                                         "\r\n"
                                         "<9>               -=> <14>1\r\n"
                                         "\r\n"
                                         "<10> Deposit how much gold: 500\r\n"
                                         "<12> You don't have that much gold to deposit!!! \r\n"
                                         "\r\n"
                                         "<15>Press <12>[ENTER]<15> to continue...\r\n" +
                                         screen +
                                         "<11>            You Have<12> 50<11> Gold in the bank\r\n"
                                         "<11>            You Have<12> 100<11> Gold on You\r\n"
                                         "\r\n"
                                         "<9>               -=> <14>2\r\n"
                                         "\r\n"
                                         "<11> Withdraw how much gold: 7\r\n" +
                                         screen +
                                         "<11>            You Have<12> 43<11> Gold in the bank\r\n"
                                         "<11>            You Have<12> 107<11> Gold on You\r\n"
                                         "\r\n"
                                         "<9>               -=> <14>\r\n");
}

TEST(BankScreen, DepositsWithdrawalsAndRefusals) {
  const std::string kNoGold = " You don't have that much gold to deposit!!! ";
  const std::string kNoAccount = " You don't have that much gold on account!! ";
  struct Case {
    const char* what;
    const char* keys;  // every answer, the bank left with an empty line
    Real gold;
    Real bank;
    // How often each refusal has to appear. A refused amount costs one more Enter in the keys, for
    // the pause before the screen comes back.
    int gold_refusals;
    int account_refusals;
  } const kCases[] = {
      {"all the gold carried", "1\r100\r\r", 0, 150, 0, 0},
      {"a zero deposit", "1\r0\r\r", 100, 50, 0, 0},
      {"a line without a number", "1\rlots\r\r", 100, 50, 0, 0},
      {"a number after blanks", "1\r   30 gold\r\r", 70, 80, 0, 0},
      {"more than is carried", "1\r100.5\r\r\r", 100, 50, 1, 0},
      {"a negative deposit", "1\r-5\r\r\r", 100, 50, 1, 0},
      {"more than a real holds", "1\r1e40\r\r\r", 100, 50, 1, 0},
      {"the whole account", "2\r50\r\r", 150, 0, 0, 0},
      {"a fraction of the account", "2\r.25\r\r", 100.25f, 49.75f, 0, 0},
      {"a zero withdrawal", "2\r\r\r", 100, 50, 0, 0},
      {"more than the account", "2\r50.5\r\r\r", 100, 50, 0, 1},
      {"a negative withdrawal", "2\r-1\r\r\r", 100, 50, 0, 1},
      {"12 withdraws", "12\r10\r\r", 110, 40, 0, 0},
      {"21 deposits", "21\r10\r\r", 90, 60, 0, 0},
      {"another choice leaves", "3\r", 100, 50, 0, 0},
      {"rounds one after the other", "1\r60\r2\r110\r\r", 150, 0, 0, 0},
  };
  // In the last case 60 goes in, leaving 40 carried and 110 banked, and then 110 comes out,
  // leaving 150 and nothing. For 12 and 21 it is the last digit that decides.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // A new harness for each case puts the balances back to 100 and 50, which the expected figures
    // count from.
    GameHarness h;
    h.AddPlayers({Cowboy("John", "Smith")});
    ASSERT_TRUE(StartRemote(h, 1));
    h.Type(c.keys);
    ASSERT_TRUE(h.Play([](Visit& v) { BankScreen(v); }));
    EXPECT_EQ(h.visit->CurrentPlayer.Gold, c.gold);
    EXPECT_EQ(h.visit->CurrentPlayer.Bank, c.bank);
    EXPECT_EQ(Occurrences(h.Caller(), kNoGold), c.gold_refusals);
    EXPECT_EQ(Occurrences(h.Caller(), kNoAccount), c.account_refusals);
    // An unread key means the screen closed early or skipped a pause, which the balances alone
    // might not show.
    EXPECT_EQ(h.platform.line.incoming, "") << "keys left over";
  }
}

TEST(BankScreen, RefusedWithdrawalStandsApartFromTheAnswer) {
  GameHarness h;
  h.AddPlayers({Cowboy("John", "Smith")});
  ASSERT_TRUE(StartRemote(h, 1));
  h.Type("2\r99\r\r\r");
  ASSERT_TRUE(h.Play([](Visit& v) { BankScreen(v); }));
  // After the pause the bank screen has to come back with 50 and 100 untouched.
  EXPECT_NE(h.Caller().find(" Withdraw how much gold: 99\r\n"
                            "\r\n"
                            " You don't have that much gold on account!! \r\n"
                            "\r\n"
                            "Press [ENTER] to continue...\r\n" +
                            BankText(" 50", " 100")),
            std::string::npos);
}

}  // namespace
}  // namespace dustmarrow
