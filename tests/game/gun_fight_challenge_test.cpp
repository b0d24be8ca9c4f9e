// The challenge: the three checks, the Gun Fight screen, the opponent's number, the stats card
// and the confirmation. None of it writes a file.
#include <gtest/gtest.h>

#include "common/text.h"
#include "tests/game/gun_fight_fixture.h"

namespace dustmarrow {
namespace {

using testing::Cowboy;
using testing::FreeSlot;
using testing::GunFightTest;
using testing::kAskNumber;
using testing::kCard;
using testing::kClear;
using testing::kDrawScreenTop;
using testing::kGunFightScreen;
using testing::kPressEnterAnswered;

// Adds one check to the gun fight fixture, for the tests whose challenge stops before a fight is
// settled.
class ChallengeTest : public GunFightTest {
 protected:
  // Nothing of an abandoned or refused challenge reaches a file.
  void ExpectNothingWritten() const {
    // The whole file is compared, so a change to the opponent's record is caught as well as one to
    // the attacker's.
    EXPECT_EQ(h.dir.Read(kPlayerFile), players_at_start);
    EXPECT_TRUE(h.Letters().empty());
    EXPECT_EQ(News(), "");
  }
};

// The order of the checks shows in the rows: a cowboy without a gun hears about the gun even at
// zero strength, and trailing blanks after "none" do not count as a gun. The second check catches
// a strength of exactly 0; 0.25 and -3 get past it and are stopped by the third.
TEST_F(ChallengeTest, TheFirstFailingCheckRefusesTheFight) {
  struct Case {
    const char* gun;
    float strength;
    float gun_strength;
    std::string shown;
  } const cases[] = {
      {"none", 45, 5, "\r\n  You need a gun to fight another cowboy!! \r\n"},
      {"none  ", 0, 0, "\r\n  You need a gun to fight another cowboy!! \r\n"},
      {"Colt", 0, 0, " \r\n You don't have enough Strength to attack anyone!! \r\n"},
      {"Colt", 0.25f, 0, " \r\n No Hit Status and a weapon... Crazy People.. \r\n"},
      {"Colt", -3, 0, " \r\n No Hit Status and a weapon... Crazy People.. \r\n"},
  };
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    // All cases share one visit, so the output is emptied first; otherwise the exact comparison
    // would include the screens of earlier cases.
    h.ClearCaller();
    h.visit->CurrentPlayer.GunName = c.gun;
    h.visit->CurrentPlayer.Strength = c.strength;
    h.visit->CurrentPlayer.GunStrength = c.gun_strength;
    ASSERT_TRUE(Play("\r"));
    EXPECT_EQ(h.Caller(), kClear + "\r\n" + c.shown + "\r\n" + kPressEnterAnswered);
  }
  ExpectNothingWritten();
}

// Only the end of the answer counts, in either case: "xD" opens a duel's number question, while
// "fx" starts with a valid letter and still goes back to the menu.
TEST_F(ChallengeTest, TheLastLetterOfTheAnswerChoosesOnTheGunFightScreen) {
  struct Case {
    const char* typed;
    std::string after;  // what follows the typed answer's line end
  } const cases[] = {
      {"f", kAskNumber + "\r\n"}, {"xD", kAskNumber + "\r\n"}, {"fx", ""}, {"", ""}, {"q", ""},
  };
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    h.ClearCaller();
    // An empty number returns at once.
    ASSERT_TRUE(Play(std::string(c.typed) + "\r\r"));
    EXPECT_EQ(h.Caller(), kClear + "\r\n" + kGunFightScreen + c.typed + "\r\n" + c.after);
    // Answers that return to the menu never reach the number question, so their second Enter is
    // still unread and would be taken as the next case's answer.
    h.platform.line.incoming.clear();
  }
  ExpectNothingWritten();
}

// The second Enter answers the pause below the list. As the comparison is exact, it also shows
// that the Gun Fight screen is not drawn again afterwards.
TEST_F(ChallengeTest, ListPlayersShowsTheListAndGoesBackToTheMenu) {
  Start();
  ASSERT_TRUE(Play("l\r\r"));
  EXPECT_EQ(h.Caller(), kClear + "\r\n" + kGunFightScreen + "l\r\n" + kClear +
                            "#     Name            Quickness    Power\r\n"
                            "\r\n"
                            "1     Wild Bill          2          45\r\n"
                            "2     Calamity Jane      2          20\r\n"
                            "\r\n" +
                            kPressEnterAnswered);
}

TEST_F(ChallengeTest, TheNumberTypedPicksTheOpponentOrIsRefused) {
  const std::string yourself = "\r\n You can't attack yourself!! \r\n\r\n" + kPressEnterAnswered;
  const std::string missing = "\r\n\r\n That cowboy doesn't exist!! \r\n\r\n" + kPressEnterAnswered;
  // The typed number is rounded before it is judged. 0.4 and -0.4 become 0 and leave quietly, like
  // an empty answer or a word; 1.4 becomes 1, the player himself, who is told so and asked again.
  // Numbers outside the file are refused without a new question, including 1e400, which no double
  // can hold. In rows that load an opponent, the text in "after" is not compared.
  struct Case {
    std::string typed;      // the keys after "f" on the Gun Fight screen
    std::string after;      // what the caller sees after his number's line end
    std::int64_t opponent;  // the record loaded, 0 for none
  } const cases[] = {
      {"\r", "", 0},
      {"0\r", "", 0},
      {"abc\r", "", 0},
      {"0.4\r", "", 0},
      {"-0.4\r", "", 0},
      {"1\r\r\r", yourself + kAskNumber + "\r\n", 0},
      {"1.4\r\r\r", yourself + kAskNumber + "\r\n", 0},
      {"4\r\r", missing, 0},
      {"3.5\r\r", missing, 0},  // rounds to 4, one past the last record
      {"-1\r\r", missing, 0},
      {"40000\r\r", missing, 0},
      {"99999999999999999999\r\r", missing, 0},
      {"1e400\r\r", missing, 0},
      {"2.5\rn\r", "", 2},  // a half rounds to the even neighbour
      {"3abc\rn\r", "", 3},
      {"1\r\r2\rn\r", "", 2},  // asked again after his own number
  };
  // The added cowboy becomes record 3, after the fixture's two, which makes 4 the first number
  // past the end.
  Start({Cowboy("Jesse", "James")});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    h.ClearCaller();
    // Cleared for each case, so that an opponent loaded by an earlier one cannot pass for this
    // one's result.
    h.visit->OpponentRecord = 0;
    ASSERT_TRUE(Play("f\r" + c.typed));
    EXPECT_EQ(h.visit->OpponentRecord, c.opponent);
    const std::string& sent = h.Caller();
    const std::size_t answer = sent.find(kAskNumber);
    ASSERT_NE(answer, std::string::npos);
    const std::string first_line = c.typed.substr(0, c.typed.find('\r'));
    // Cuts just behind the echo of the first number and its line end. For "1.4\r\r\r" that is the
    // length of the question plus 3 characters plus 2, so the refusal and the repeated question
    // remain.
    const std::string after = sent.substr(answer + kAskNumber.size() + first_line.size() + 2);
    if (c.opponent == 0) {
      EXPECT_EQ(after, c.after);
    } else {
      EXPECT_NE(after.find("Cowboy's Stats"), std::string::npos);
    }
    // Each row holds exactly as many keys as there are waits; a pause added or dropped would leave
    // keys over or run out of them.
    EXPECT_TRUE(h.platform.line.incoming.empty());
  }
  ExpectNothingWritten();
}

// One freed name is enough: the second extra cowboy is still called Doc, but his last name is "@"
// between blanks. Unlike a number past the end of the file, a freed record is refused on a cleared
// screen.
TEST_F(ChallengeTest, AFreedOpponentIsRefusedByHisCowboyNames) {
  PlayerRecord last_name_freed = Cowboy("Doc", "Holliday");
  last_name_freed.CowboyLast = " @ ";
  PlayerRecord board_names_freed = Cowboy("@", "@", "Billy", "Kid");
  board_names_freed.GunName = "Colt";
  // These three become records 3, 4 and 5 behind the fixture's two, the numbers typed below.
  Start({FreeSlot(), last_name_freed, board_names_freed});
  for (const char* number : {"3", "4"}) {
    SCOPED_TRACE(number);
    h.ClearCaller();
    ASSERT_TRUE(Play(std::string("f\r") + number + "\r\r"));
    EXPECT_EQ(h.Caller(), kClear + "\r\n" + kGunFightScreen + "f\r\n" + kAskNumber + number +
                              "\r\n" + kClear +
                              "\r\n\r\n              That Cowboy doesn't exist!! " + "\r\n\r\n" +
                              kPressEnterAnswered);
  }
  // The test looks at the cowboy names only: board names of "@" still make an opponent.
  h.ClearCaller();
  ASSERT_TRUE(Play("f\r5\rn\r"));
  EXPECT_NE(h.CallerText().find("Cowboy's Stats"), std::string::npos);
  ExpectNothingWritten();
}

// Answering n ends the challenge right below the card, so the expected text can run to the end of
// the output.
TEST_F(ChallengeTest, TheStatsCardShowsBothCowboysSideBySide) {
  Start();
  ASSERT_TRUE(Play("f\r2\rn\r"));
  EXPECT_EQ(h.Caller(),
            kClear + "\r\n" + kGunFightScreen + "f\r\n" + kAskNumber + "2\r\n" + kCard + "n\r\n");
  ExpectNothingWritten();
}

// Works on CardLines alone, without a visit. The labels are 15 characters wide, so a left entry
// with a 10-letter value fills the 25 columns exactly and one more letter moves it to its own
// line. A right entry of 15 + 45 = 60 would end at 85, so it starts at 80 - 60 = 20; one of 66
// starts at 14.
TEST(StatsCard, TheOpponentsColumnStaysStraightAndOnlyWhatCannotStandThereMoves) {
  const std::string gold = " Gold........: 100";
  const std::string name = " Name........: ";
  const std::string pad(25, ' ');
  struct Case {
    const char* what;
    std::vector<CardRow> rows;
    std::vector<std::string> lines;
  } const cases[] = {
      {"the usual card: the opponent in column 25",
       {{gold, " Gold........: 80"}, {name + "Abc Defghi", " Gold........: 80"}},  // 25 wide
       {" Gold........: 100        Gold........: 80",
        " Name........: Abc Defghi Gold........: 80"}},
      {"a wider left entry takes a line of its own, the other rows keep column 25",
       {{gold, " Gold........: 80"},
        {name + "Abc Defghij", " Gold........: 80"},
        {" Quickness...: 2", " Quickness...: 3"}},
       {" Gold........: 100        Gold........: 80", name + "Abc Defghij",
        pad + " Gold........: 80", PadRight(" Quickness...: 2", 25) + " Quickness...: 3"}},
      {"a right entry that the column would push past 80 starts further left",
       {{gold, name + std::string(45, 'R')}, {" Quickness...: 2", " Quickness...: 3"}},
       {PadRight(gold, 20) + name + std::string(45, 'R'),
        PadRight(" Quickness...: 2", 25) + " Quickness...: 3"}},
      {"a row too wide for 80 columns: the right entry on a line of its own",
       {{name + std::string(51, 'L'), name + std::string(51, 'R')}, {gold, " Gold........: 80"}},
       {name + std::string(51, 'L'), std::string(14, ' ') + name + std::string(51, 'R'),
        gold + std::string(7, ' ') + " Gold........: 80"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CardLines(c.rows), c.lines) << c.what;
  }
}

// Every name and gun the player file can hold: each entry whole, no line past column 80, every
// right entry that fits in column 25 there, and a row on one line exactly when its left entry
// ends before its right one begins.
TEST(StatsCard, NoLineOfAnyNameOrGunPassesColumn80) {
  const std::string name = " Name........: ";
  const std::string gun = " Gun.........: ";
  // Steps of 5 run from 1 to 51 letters and include both ends; the gun loop takes just 1 and 30.
  // The gold entries are 28 wide on both sides, so each card has at least one row that needs two
  // lines.
  for (std::size_t left = 1; left <= 51; left += 5) {
    for (std::size_t right = 1; right <= 51; right += 5) {
      for (std::size_t guns = 1; guns <= 30; guns += 29) {
        const std::vector<CardRow> rows = {
            {name + std::string(left, 'L'), name + std::string(right, 'R')},
            {gun + std::string(guns, 'G'), gun + std::string(guns, 'H')},
            {" Gold........: -2.147484E+09", " Gold........: -2.147484E+09"},
        };
        const std::vector<std::string> lines = CardLines(rows);
        // Index of the first output line not yet matched to a row; it advances by one or two
        // depending on how the row was laid out.
        std::size_t next = 0;
        for (const CardRow& row : rows) {
          SCOPED_TRACE(row.left + "|" + row.right);
          ASSERT_LT(next, lines.size());
          // The expected start of the right entry, worked out separately from CardLines. With 41
          // letters the entry is 56 wide, 25 + 56 = 81 is one too many, and it starts at 24.
          const std::size_t column = 25 + row.right.size() <= 80 ? 25 : 80 - row.right.size();
          if (row.left.size() <= column) {
            EXPECT_EQ(lines[next], PadRight(row.left, column) + row.right);
            ++next;
          } else {
            // Stops the test before the second line is indexed, since reading past the end of a
            // vector is undefined.
            ASSERT_LT(next + 1, lines.size());
            EXPECT_EQ(lines[next], row.left);
            EXPECT_EQ(lines[next + 1], std::string(column, ' ') + row.right);
            next += 2;
          }
        }
        // All lines must have been claimed by a row, so an extra or blank line at the end fails
        // here.
        EXPECT_EQ(next, lines.size());
        for (const std::string& line : lines) EXPECT_LE(line.size(), 80u) << line;
      }
    }
  }
}

TEST_F(ChallengeTest, LongNamesAndGunsTakeALineOfTheirOwnAndTheOpponentsColumnStaysStraight) {
  // The attacker is changed before Start(), which brings him into the game. His name entry is 15 +
  // 33 = 48 wide and his gun entry 15 + 28 = 43, both too wide for the 25 columns.
  attacker.CowboyFirst = "Bartholomew";
  attacker.CowboyLast = "Fitzgerald-Montgomery";
  attacker.GunName = "Buntline Special Long Barrel";
  Start();
  ASSERT_TRUE(Play("f\r2\rn\r"));
  const std::string text = h.Caller();
  const std::size_t card = text.find(std::string(78, '-') + "\r\n");
  ASSERT_NE(card, std::string::npos);
  const std::string column(25, ' ');
  // The rule of 78 dashes and its line end make 80 characters, so the text from here starts at the
  // first row of the card.
  EXPECT_EQ(text.substr(card + 80), " Name........: Bartholomew Fitzgerald-Montgomery\r\n" +
                                        column +
                                        " Name........: Calamity Jane\r\n"
                                        " Gold........: 100        Gold........: 80\r\n"
                                        " Quickness...: 2          Quickness...: 2\r\n"
                                        " Gun.........: Buntline Special Long Barrel\r\n" +
                                        column +
                                        " Gun.........: Winchester\r\n"
                                        " Strength....: 45         Strength....: 20\r\n"
                                        " Gun Strength: 3          Gun Strength: Unknown!\r\n"
                                        " \r\n"
                                        " \r\n"
                                        "                      Attack This Cowboy [y/n]: n\r\n");
}

// The reverse of a usual confirmation: an empty answer, "nx" and "no!" all go on to the fight,
// because none of them ends in n.
TEST_F(ChallengeTest, OnlyAnAnswerEndingInNAbandonsTheAttack) {
  struct Case {
    const char* typed;
    bool confirmed;
  } const cases[] = {
      {"n", false}, {"N", false}, {"xn", false}, {"y", true},
      {"", true},   {"nx", true}, {"no!", true},
  };
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    h.ClearCaller();
    // Set anew for each case so that the check after a confirmed challenge shows that reaching the
    // draw screen and leaving it costs no strength.
    h.visit->CurrentPlayer.Strength = 33;
    // A wrong key on the draw screen goes back to the menu with nothing changed.
    ASSERT_TRUE(Play(std::string("f\r2\r") + c.typed + "\rq\r"));
    const std::string confirmation =
        std::string("                      Attack This Cowboy [y/n]: ") + c.typed + "\r\n";
    const std::string& sent = h.Caller();
    const std::size_t at = sent.find(confirmation);
    ASSERT_NE(at, std::string::npos);
    const std::string after = sent.substr(at + confirmation.size());
    if (c.confirmed) {
      // The 3 counts the blank and line end sent before the draw screen; only the top of that
      // screen is compared.
      EXPECT_EQ(after.substr(0, 3 + kDrawScreenTop.size()), " \r\n" + kDrawScreenTop);
      EXPECT_EQ(h.visit->CurrentPlayer.Strength, 33);
    } else {
      EXPECT_EQ(after, "");
      // An abandoned attack never reaches the draw screen, so the "q" meant for it is still
      // waiting and must not open the next case.
      h.platform.line.incoming.clear();
    }
  }
  // Neither the challenge nor leaving the draw screen takes a random number, so a fight's draws
  // can be prepared without allowing for them.
  EXPECT_EQ(random.Used(), 0u);
  ExpectNothingWritten();
}

// Duel, drawn fight and duel follow each other in one visit, so a kind left over from the previous
// challenge would show up as the wrong screen. The output is cleared between them, because the
// checks for absent text must see one fight only.
TEST_F(ChallengeTest, EveryChallengeFightsTheKindChosenForIt) {
  Start();
  // A duel left by running (safely), then a drawn fight left at the draw screen, then a duel again.
  Draw(6, 11);
  ASSERT_TRUE(Play("d\r2\ry\rr\r\r"));
  EXPECT_NE(h.CallerText().find("Fire When Ready!"), std::string::npos);
  h.ClearCaller();
  ASSERT_TRUE(Play("f\r2\ry\rq\r"));
  EXPECT_NE(h.CallerText().find("You Get to Draw Now!"), std::string::npos);
  EXPECT_EQ(h.CallerText().find("Fire When Ready!"), std::string::npos);
  h.ClearCaller();
  Draw(6, 11);
  ASSERT_TRUE(Play("d\r2\ry\rr\r\r"));
  EXPECT_NE(h.CallerText().find("Fire When Ready!"), std::string::npos);
  EXPECT_EQ(h.CallerText().find("You Get to Draw Now!"), std::string::npos);
  // Both prepared draws are gone, one for each escape from a duel; the drawn fight in between
  // needed none.
  EXPECT_EQ(random.Left(), 0u);
  ExpectNothingWritten();
}

}  // namespace
}  // namespace dustmarrow
