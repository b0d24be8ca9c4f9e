/*
 * Plays the casino's guessing game through a scripted remote visit and checks the text the caller
 * receives and the gold he is left with. CasinoText holds the screen up to the bet prompt. Game
 * gives one visit its house draws and keystrokes, runs Casino to its end and fails if a key or a
 * draw is left unused. The tests build on these two to cover the payout of 15 times the bet, the
 * colours, the drawing of the house number, and how typed bets and guesses are rounded and
 * limited.
 */
#include "game/casino.h"

#include <gtest/gtest.h>

#include "tests/game/town_support.h"
#include "tests/support/scripted_random.h"

namespace dustmarrow {
namespace {

using testing::ColourMarks;
using testing::Cowboy;
using testing::GameHarness;
using testing::Occurrences;
using testing::ScriptedRandom;
using testing::StartRemote;

// `gold` comes in already formatted, so each test states how the amount must print, such as 5000
// without a decimal point.
std::string CasinoText(const std::string& gold) {
  return "\x0c\r\n"
         "\r\n"
         "               You get Paid 15 Times the amount you bet! \r\n"
         "\r\n"
         "\r\n"
         "                       Guess The Number!! \r\n"
         "\r\n"
         "                             1-50 \r\n"
         "\r\n"
         "                       You have " +
         gold +
         " Gold \r\n"
         "\r\n"
         "                 How Much Gold Do you Wish to Spare? ";
}

// One game of a cowboy carrying `gold`, the house drawing from `draws` (whole numbers of 51).
struct Game {
  // `keys` holds the whole game: the bet, the guess and an Enter for the closing prompt. A refused
  // bet needs fewer answers.
  Game(Real gold, std::initializer_list<int> house_draws, const std::string& keys,
       const std::string& graphics = "MONO") {
    for (const int draw : house_draws) random.AddWhole(draw, 51);
    h.AddPlayers({Cowboy("John", "Smith")});
    h.platform.random = &random;
    // The ASSERT macros return from the function and can't be used in a constructor, so the
    // failure is added by hand and the rest is skipped.
    if (!StartRemote(h, 1, graphics)) {
      ADD_FAILURE() << "the visit did not start";
      return;
    }
    // Set on the visit's working player after the start, so the gold of the Cowboy record doesn't
    // count.
    h.visit->CurrentPlayer.Gold = gold;
    h.Type(keys);
    EXPECT_TRUE(h.Play([](Visit& v) { Casino(v); }));
    // A key left here means that the game asked for less than the script answers, so a bet refused
    // too early or a missing Enter prompt shows up.
    EXPECT_EQ(h.platform.line.incoming, "") << "keys left over";
    EXPECT_EQ(random.Left(), 0u) << "house draws left over";
  }
  Real Gold() const { return h.visit->CurrentPlayer.Gold; }

  GameHarness h;
  ScriptedRandom random;
};

TEST(Casino, ARightGuessOnThreeThousandPaysFortyFiveThousand) {
  Game g(5000, {17}, "3000\r17\r\r");
  EXPECT_EQ(g.h.Caller(), CasinoText("5000") +
                              "3000\r\n"
                              "\r\n"
                              "                        Please enter a number? 17\r\n"
                              "\r\n"
                              "                   You Won.. Lets See now i owe you\r\n"
                              "                         45000 Gold!! \r\n"
                              "\r\n"
                              "Press [ENTER] to continue...\r\n");
  // The bet is kept as well.
  EXPECT_EQ(g.Gold(), 50000);
}

TEST(Casino, AWrongGuessLosesTheBet) {
  // The bet is the whole purse, which is allowed, and 250 - 250 leaves 0. The guess is one off,
  // and a near miss pays nothing.
  Game g(250, {9}, "250\r10\r\r");
  EXPECT_EQ(g.h.Caller(), CasinoText("250") +
                              "250\r\n"
                              "\r\n"
                              "                        Please enter a number? 10\r\n"
                              "                       It Looks Like You Lost!!\r\n"
                              "                     Good Luck Next Time Cowboy! \r\n"
                              "                       The Number was 9!!!\r\n"
                              "\r\n"
                              "Press [ENTER] to continue...\r\n");
  EXPECT_EQ(g.Gold(), 0);
}

TEST(Casino, PiecesCarryTheirColours) {
  // 97.5 and 77.5 are exact in binary floating point, so the gold can be compared for equality.
  // The half must survive the game although the bet is whole.
  Game lost(97.5f, {50}, "20\r7\r\r", "COLOR");
  EXPECT_EQ(ColourMarks(lost.h.Caller()),
            "<clear><14>\x0c\r\n"
            "\r\n"
            "<12>               You get Paid 15 Times the amount you bet! \r\n"
            "\r\n"
            "\r\n"
            "<15>                       Guess The Number!! \r\n"
            "\r\n"
            "<12>                             1-50 \r\n"
            "\r\n"
            "<14>                       You have 97.5 Gold \r\n"
            "\r\n"
            "<9>                 How Much Gold Do you Wish to Spare? <12>20\r\n"
            "\r\n"
            "<15>                        Please enter a number? <12>7\r\n"
            "<12>                       It Looks Like You Lost!!\r\n"
            "<12>                     Good Luck Next Time Cowboy! \r\n"
            "<12>                       The Number was<9> 50<12>!!!\r\n"
            "\r\n"
            "<15>Press <12>[ENTER]<15> to continue...\r\n");
  EXPECT_EQ(lost.Gold(), 77.5f);

  // The opening screen was compared in the lost game, so only the part from the guess on is looked
  // at here. The purse ends at 100 + 15 * 100 = 1600.
  Game won(100, {1}, "100\r1\r\r", "COLOR");
  EXPECT_TRUE(ColourMarks(won.h.Caller())
                  .ends_with("<15>                        Please enter a number? <12>1\r\n"
                             "\r\n"
                             "<12>                   You Won.. Lets See now i owe you\r\n"
                             "<12>                         1500<12> Gold!! \r\n"
                             "\r\n"
                             "<15>Press <12>[ENTER]<15> to continue...\r\n"));
  EXPECT_EQ(won.Gold(), 1600);
}

TEST(Casino, TheLargestBetWinsWithoutWrapping) {
  // 32767 is the highest signed 16-bit value. The win of 15 * 32767 = 491505 needs a wider type,
  // and 40000 + 491505 = 531505.
  Game g(40000, {33}, "32767\r33\r\r");
  EXPECT_NE(g.h.Caller().find("                         491505 Gold!! \r\n"), std::string::npos);
  EXPECT_EQ(g.Gold(), 531505);
}

TEST(Casino, TheHouseNumberIsDrawnAgainWhileItIsNought) {
  // The two noughts are thrown away and the third draw, 23, is the house number, so three draws
  // are used. The win adds 10 * 15 = 150 to the 100.
  Game g(100, {0, 0, 23}, "10\r23\r\r");
  EXPECT_EQ(g.random.Used(), 3u);
  EXPECT_EQ(g.Gold(), 250);

  // The highest draw gives 50, never 51.
  ScriptedRandom top{0.99999999};
  // Game scripts whole draws, but this case needs the raw fraction: 0.99999999 * 51 is just below
  // 51 and must be cut to 50.
  GameHarness h;
  h.AddPlayers({Cowboy("John", "Smith")});
  h.platform.random = &top;
  ASSERT_TRUE(StartRemote(h, 1));
  // A guess of 0 loses, which makes the game print the number it drew.
  h.Type("10\r0\r\r");
  ASSERT_TRUE(h.Play([](Visit& v) { Casino(v); }));
  EXPECT_NE(h.Caller().find("The Number was 50!!!"), std::string::npos);
}

TEST(Casino, BetsThatAreRefused) {
  const std::string kTooMuch = "            Ahh... but you don't have that much gold.. ";
  // Bets are rounded to whole numbers, a half going to the even neighbour: 0.5 becomes 0 and 100.6
  // becomes 101. Zero and negative bets are refused silently. The message depends on the unwrapped
  // value: 65636 is too much for 100 gold, not the 100 it would wrap to in 16 bits. With 100000
  // gold the same bet is refused without a message.
  struct Case {
    const char* what;
    Real gold;
    const char* keys;
    bool message;
  } const kCases[] = {
      {"an empty line", 100, "\r", false},
      {"a blank", 100, " \r", false},
      {"nothing", 100, "0\r", false},
      {"a word", 100, "plenty\r", false},
      {"under a half", 100, "0.4\r", false},
      {"a half, rounded to even", 100, "0.5\r", false},
      {"a negative bet", 100, "-5\r", false},
      {"below 16 bits", 100000, "-70000\r", false},
      {"more than is carried", 100, "101\r\r", true},
      {"a half more, rounded", 100, "100.6\r\r", true},
      {"beyond 16 bits with too little gold", 100, "40000\r\r", true},
      {"what wraps to 100 with too little gold", 100, "65636\r\r", true},
      {"more than a real holds", 100, "1e40\r\r", true},
      {"beyond 16 bits though the gold is there", 100000, "40000\r", false},
      {"what wraps to 100 though the gold is there", 100000, "65636\r", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // No draw is scripted, since a refused bet ends the game before the guess.
    Game g(c.gold, {}, c.keys);
    EXPECT_EQ(g.Gold(), c.gold);
    EXPECT_EQ(Occurrences(g.h.Caller(), kTooMuch), c.message ? 1 : 0);
    EXPECT_EQ(Occurrences(g.h.Caller(), "Please enter a number?"), 0);
    if (c.message) {
      EXPECT_TRUE(
          g.h.Caller().ends_with("\r\n"
                                 "\r\n" +
                                 kTooMuch +
                                 "\r\n"
                                 "\r\n"
                                 "Press [ENTER] to continue...\r\n"));
    }
  }
}

TEST(Casino, OnlyTheHouseNumberItselfWins) {
  // Guesses round as bets do, so 15.5 and 16.5 both become the even 16, and words after the number
  // are ignored. 65552 and -65520 lie 65536 above and below 16 and would win if the guess wrapped
  // to 16 bits.
  struct Case {
    const char* guess;
    bool wins;
  } const kCases[] = {
      {"16", true},    {"16.4", true},   {"16.5", true},    {"15.5", true},   {" 16 I say", true},
      {"17", false},   {"0", false},     {"51", false},     {"lucky", false}, {"", false},
      {"1e12", false}, {"65552", false}, {"-65520", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.guess);
    Game g(100, {16}, std::string("10\r") + c.guess + "\r\r");
    // A win gives 100 + 10 * 15 = 250. Other guesses cost the bet of 10, an empty line included.
    EXPECT_EQ(g.Gold(), c.wins ? 250 : 90);
  }
}

}  // namespace
}  // namespace dustmarrow
