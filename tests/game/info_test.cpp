/*
 * Runs the list of cowboys, the two stats screens and the instructions against a scripted remote
 * caller, and compares what the caller received, mostly to the byte. Each test puts player records
 * in a harness, starts a visit as one of them, queues the keys and then plays one screen; the keys
 * come first because the screen reads them while it runs. Play tells whether the screen came back
 * or the visit ended. Several tests also look at the visit's working values beside the player
 * file, since the two differ until the visit is saved.
 */
#include "game/info.h"

#include <gtest/gtest.h>

#include "common/text.h"
#include "tests/game/town_support.h"
#include "tests/support/game_harness.h"
#include "tests/support/screen_texts.h"

namespace dustmarrow {
namespace {

using testing::ColourMarks;
using testing::Cowboy;
using testing::FreeSlot;
using testing::GameHarness;
using testing::kClear;
using testing::kPressEnter;
using testing::StartRemote;

TEST(ListCowboys, FreeSlotsLeaveGapsInTheNumbers) {
  GameHarness h;
  // The second pair of names is the one the screens show; a cowboy made with one pair is shown
  // under that.
  PlayerRecord third = Cowboy("Mary", "Ann Smith", "Calamity", "Jane");
  third.Quickness = 12;
  third.Strength = -3;
  // "Bartholomew Fitzgerald" has 22 letters, more than the usual 19, so the name column becomes 23
  // wide on every row: "John Smith" is followed by 13 blanks.
  PlayerRecord long_name = Cowboy("Bart", "Fitz", "Bartholomew", "Fitzgerald");
  h.AddPlayers({Cowboy("John", "Smith"), FreeSlot(), third, long_name});
  ASSERT_TRUE(StartRemote(h, 1, "COLOR"));
  h.Type("\r");
  ASSERT_TRUE(h.Play([](Visit& v) { ListCowboys(v); }));
  EXPECT_EQ(ColourMarks(h.Caller()),
            "<clear><14>\x0c\r\n"
            "<12>#    <9> Name <15>               Quickness <11>   Power\r\n"
            "\r\n"
            "<12>1     <11>John Smith             <9>1          <10>45\r\n"
            "<12>3     <11>Calamity Jane          <9>12         <10>-3\r\n"
            "<12>4     <11>Bartholomew Fitzgerald <9>1          <10>45\r\n"
            "\r\n"
            "<15>Press <12>[ENTER]<15> to continue...\r\n");
}

// The name column is 19 wide: a name that fills it exactly is followed straight by the next
// column, in its place; only a longer one widens it, by one blank past the name.
TEST(ListCowboys, ANameThatFillsItsColumnKeepsTheNextColumnInPlace) {
  const struct {
    std::string first;
    std::string last;
    std::string shown;  // the line after the number's column
  } kCases[] = {
      {"Abcdefgh", "Jklmnopqr", "Abcdefgh Jklmnopqr 1          45"},      // 18
      {"Abcdefghi", "Jklmnopqr", "Abcdefghi Jklmnopqr1          45"},     // 19
      {"Abcdefghi", "Jklmnopqrs", "Abcdefghi Jklmnopqrs 1          45"},  // 20
  };
  for (const auto& c : kCases) {
    GameHarness h;
    h.AddPlayers({Cowboy("Bart", "Fitz", c.first, c.last)});
    ASSERT_TRUE(StartRemote(h, 1));
    h.Type("\r");
    ASSERT_TRUE(h.Play([](Visit& v) { ListCowboys(v); }));
    // The number's column is 6 wide, hence "1" and five blanks. The leading and trailing line ends
    // pin the whole row, so a stray blank anywhere in it fails the test.
    EXPECT_NE(h.Caller().find("\r\n1     " + c.shown + "\r\n"), std::string::npos) << c.shown;
  }
}

// The longest names the file holds (25 and 25 letters): every row whole on one row of the
// screen, the columns after the names straight, and a list without long names as it always was.
TEST(ListCowboys, LongNamesWidenTheColumnForEveryRowAndNoRowWraps) {
  GameHarness h;
  PlayerRecord longest = Cowboy("Bart", "Fitz", std::string(25, 'F'), std::string(25, 'L'));
  // Wide numbers make the row as long as the test needs: 6 for the number, 52 for the name, 11 for
  // Quickness and 8 for "-1234567" come to 77 columns, still within 80.
  longest.Strength = -1234567;
  longest.Quickness = 1234567;
  h.AddPlayers({Cowboy("John", "Smith"), longest, Cowboy("Mary", "Ann", "Calamity", "Jane")});
  ASSERT_TRUE(StartRemote(h, 1));
  h.Type("\r");
  ASSERT_TRUE(h.Play([](Visit& v) { ListCowboys(v); }));
  // The longest name is 25 + 1 + 25 = 51 letters, and one blank after it makes the column 52. The
  // heading has to grow by the same 33 blanks as the rows, or it would no longer stand over its
  // columns.
  const std::string wide(52 - 19, ' ');
  EXPECT_EQ(h.Caller(), kClear + "#     Name " + wide + "           Quickness    Power\r\n\r\n" +
                            "1     " + PadRight("John Smith", 52) + "1          45\r\n" + "2     " +
                            std::string(25, 'F') + " " + std::string(25, 'L') + " " +
                            "1234567    -1234567\r\n" + "3     " + PadRight("Calamity Jane", 52) +
                            "1          45\r\n"
                            "\r\n" +
                            kPressEnter + "\r\n");
  // Steps from one line end to the next, skipping the two characters of each "\r\n", so end -
  // start is the visible width of a line. That holds because this caller gets plain text, without
  // colour codes to count.
  for (std::size_t start = 0, end; (end = h.Caller().find("\r\n", start)) != std::string::npos;
       start = end + 2) {
    EXPECT_LE(end - start, 80u) << h.Caller().substr(start, end - start);
  }
}

// A remote plain-text caller logged on as John Smith (record 1) among three other records.
class InfoTest : public ::testing::Test {
 protected:
  void SetUp() override { Begin("MONO"); }
  // Record 1 is the caller, shown as Wild Bill, 2 is Calamity Jane, 3 is free and 4 is Black Bart
  // with negative gold. The tests below rely on these numbers.
  void Begin(const std::string& graphics) {
    PlayerRecord mary = Cowboy("Mary", "Ann Smith", "Calamity", "Jane");
    mary.Gold = 2500;
    mary.Quickness = 7;
    mary.GunName = "Colt .45";
    mary.Strength = 38;
    mary.GunStrength = 12;
    mary.Bank = 999;
    PlayerRecord bart = Cowboy("Bart", "Fitz", "Black", "Bart");
    bart.Gold = -20;
    h.AddPlayers({Cowboy("John", "Smith", "Wild", "Bill"), mary, FreeSlot(), bart});
    ASSERT_TRUE(StartRemote(h, 1, graphics));
  }
  // Queues every key the screen will read, then plays it. The result is false when the visit ended
  // inside the screen instead of returning from it.
  bool Run(void (*screen)(Visit&), const std::string& keys) {
    h.Type(keys);
    return h.Play([screen](Visit& v) { screen(v); });
  }
  GameHarness h;
};

TEST_F(InfoTest, YourStatsShowTheWorkingValues) {
  Visit& v = *h.visit;
  // Changes only the working copy, so the screen can show 97.5 while the record in the file still
  // holds 100.
  v.CurrentPlayer.Gold = 97.5;  // after a deposit of 2.5
  v.CurrentPlayer.Bank = 52.5;
  v.CurrentPlayer.GunStrength = -4;
  ASSERT_TRUE(Run(ShowStats, "anything\r"));
  // A number that isn't negative is printed with a blank before it and a negative one without,
  // hence ": 97.5" but ":-4". The gun's name keeps its padding: "none" and 26 blanks fill 30
  // places.
  EXPECT_EQ(h.Caller(), kClear +
                            "\r\n"
                            "                      Your Stats \r\n"
                            "\r\n"
                            "                  Cowboy Name.......: Wild Bill\r\n"
                            "                  Gold..............: 97.5\r\n"
                            "                  Gold in Bank......: 52.5\r\n"
                            "                  Quickness.........: 1\r\n"
                            "                  Gun...............: none" +
                            std::string(26, ' ') +  // the name field as held
                            "\r\n"
                            "                  Gun Strength......:-4\r\n"
                            "                  Strength Left.....: 45\r\n"
                            "\r\n"
                            "                       [RETURN] anything\r\n");
  // The record is stale until the visit ends; the end saves the rounded values.
  EXPECT_EQ(h.Players()[0].Gold, 100);
  EXPECT_FALSE(h.Play([](Visit& visit) { visit.ExitToBBS(); }));
  // Halves go to the even neighbour on saving: 97.5 becomes 98 and 52.5 becomes 52.
  EXPECT_EQ(h.Players()[0].Gold, 98);
  EXPECT_EQ(h.Players()[0].Bank, 52);
}

TEST_F(InfoTest, YourStatsInColour) {
  // Starts again over the same player file, now as record 2 and in colour.
  ASSERT_TRUE(StartRemote(h, 2, "COLOR"));
  ASSERT_TRUE(Run(ShowStats, "\r"));
  // The blank before 2500 comes after the colour change because it is part of the printed number,
  // while the blank before the name belongs to the label.
  EXPECT_NE(h.Caller().find("\x1b[1;37;40m                      Your Stats \r\n\r\n"
                            "\x1b[1;31;40m                  Cowboy Name.......: "
                            "\x1b[1;32;40mCalamity Jane\r\n"
                            "\x1b[1;31;40m                  Gold..............:"
                            "\x1b[1;32;40m 2500\r\n"),
            std::string::npos);
  EXPECT_NE(h.Caller().find("\r\n\r\n\x1b[1;34;40m                       [RETURN] \r\n"),
            std::string::npos);
}

// What Other Cowboy Info shows for Calamity Jane, record 2.
const std::string kMaryShown = kClear +
                               "              Other Cowboy Info! \r\n"
                               "\r\n"
                               "              Name.............: Calamity Jane\r\n"
                               "              Gold.............: 2500\r\n"
                               "              Quickness........: 7\r\n"
                               "              Gun..............: Colt .45\r\n"
                               "              Strength Left....: 38\r\n"
                               "              Gun Strength.....: 12\r\n"
                               " \r\n"
                               " View another Cowboy [y/n] ";

// Ends at the prompt without a line end, so each expected text goes on with the echoed answer and
// "\r\n".
const std::string kAskNumber = kClear +
                               "                  Other Cowboy Info\r\n"
                               "\r\n"
                               " Cowboy Number -=> ";

TEST_F(InfoTest, OtherCowboyInfoShowsACowboyAndAsksForAnother) {
  // The keys in order: cowboy 2, yes to another, cowboy 2 again, no, and a last Enter for the
  // closing pause.
  ASSERT_TRUE(Run(OtherCowboyInfo, "2\ry\r2\rn\r\r"));
  EXPECT_EQ(h.Caller(), kAskNumber + "2\r\n" + kMaryShown + "y\r\n" + kAskNumber + "2\r\n" +
                            kMaryShown + "n\r\n\r\n" + kPressEnter + "\r\n");
  const WorkingPlayer& o = h.visit->Opponent;
  EXPECT_EQ(TrimRight(o.CowboyFirst), "Calamity");
  EXPECT_EQ(o.Bank, 999);  // copied, though not shown
}

TEST_F(InfoTest, OtherCowboyInfoRefusesNumbersThatNameNobody) {
  // Two refusals that differ only in the exclamation marks: the first is for numbers outside
  // records 1 to 4, the second for a free slot within them.
  const std::string kNobody = "\r\n\r\n That Player Doesn't Exist \r\n\r\n" + kPressEnter + "\r\n";
  const std::string kFree = "\r\n\r\n That Player Doesn't Exist!! \r\n\r\n" + kPressEnter + "\r\n";
  // The answer is read as a leading number and rounded: "abc" counts as 0, " 2 guns" as 2 and 1.6
  // as 2. For 2.50000001 the precision matters: as a single it is exactly 2.5 and goes to 2, while
  // a double would round to 3, the free slot.
  const struct {
    std::string answer;
    const std::string* refusal;  // null: shows Calamity Jane
  } kCases[] = {
      {"0", &kNobody},         {"abc", &kNobody},
      {"5", &kNobody},         {"-1", &kNobody},
      {"0.5", &kNobody},  // rounds to 0
      {"12345", &kNobody},     {"99999999999", &kNobody},
      {"1e40", &kNobody},      {std::string(255, '9'), &kNobody},
      {"3", &kFree},           {"2.5", nullptr},  // a half goes to the even neighbour
      {"1.6", nullptr},        {" 2 guns", nullptr},
      {"2.50000001", nullptr},  // 2.5 as a single-precision real
  };
  for (const auto& c : kCases) {
    // The old player file has to go before SetUp adds the four records again, so that their
    // numbers start at 1 for each answer.
    h.dir.Remove(kPlayerFile);
    SetUp();  // a fresh visit for each answer
    // After a refusal the second Enter ends the pause and the third is an empty answer to the
    // number asked again, which leaves the screen. After a cowboy is shown, "n" declines another
    // and the last Enter ends the pause.
    ASSERT_TRUE(Run(OtherCowboyInfo, c.answer + (c.refusal ? "\r\r\r" : "\rn\r\r"))) << c.answer;
    const std::string shown = c.refusal ? *c.refusal + kAskNumber + "\r\n"
                                        : kMaryShown + "n\r\n\r\n" + kPressEnter + "\r\n";
    EXPECT_EQ(h.Caller(), kAskNumber + c.answer + "\r\n" + shown) << c.answer;
  }
}

TEST_F(InfoTest, OtherCowboyInfoRoundsAHalfUpToAnEvenNumber) {
  h.dir.Remove(kPlayerFile);
  Begin("COLOR");
  // 3.5 goes up to 4, Black Bart; cutting off the fraction would have given 3, the free slot.
  ASSERT_TRUE(Run(OtherCowboyInfo, "3.5\rn\r\r"));
  EXPECT_EQ(ColourMarks(h.Caller()),
            "<clear><14>\x0c\r\n"
            "<13>                  Other Cowboy Info\r\n"
            "\r\n"
            "<12> Cowboy Number -=> <11>3.5\r\n"
            "<clear><14>\x0c\r\n"
            "<15>              Other Cowboy Info! \r\n"
            "\r\n"
            "<12>              Name.............: <11>Black Bart\r\n"
            "<12>              Gold.............:<11>-20\r\n"
            "<12>              Quickness........:<11> 1\r\n"
            "<12>              Gun..............: <11>none\r\n"
            "<12>              Strength Left....:<11> 45\r\n"
            "<12>              Gun Strength.....:<11> 0\r\n"
            " \r\n"
            "<14> View another Cowboy [y/n] n\r\n"
            "\r\n"
            "<15>Press <12>[ENTER]<15> to continue...\r\n");
}

TEST_F(InfoTest, OtherCowboyInfoOfOneselfShowsGainsNotYetSaved) {
  h.visit->CurrentPlayer.Gold = 150.25;
  // Blanks on both sides show that this screen trims the gun's name, unlike Your Stats, which
  // prints the padded field.
  h.visit->CurrentPlayer.GunName = "  Derringer   ";
  ASSERT_TRUE(Run(OtherCowboyInfo, "1\rn\r\r"));
  EXPECT_NE(h.Caller().find("              Name.............: Wild Bill\r\n"
                            "              Gold.............: 150.25\r\n"
                            "              Quickness........: 1\r\n"
                            "              Gun..............: Derringer\r\n"),
            std::string::npos);
  // The opponent is filled from the working player when the number is the caller's own. The file
  // still says 100, so a copy read from there would have missed the gain.
  EXPECT_EQ(h.visit->Opponent.Gold, Real{150.25f});
  EXPECT_EQ(h.Players()[0].Gold, 100);
}

TEST_F(InfoTest, AnEmptyAnswerGoesBackAtOnce) {
  ASSERT_TRUE(Run(OtherCowboyInfo, "\r"));
  // There is no closing pause here, so the single Enter is enough.
  EXPECT_EQ(h.Caller(), kAskNumber + "\r\n");
}

TEST_F(InfoTest, TheInstructionsGoThroughThePager) {
  std::string text;
  for (int i = 1; i <= 30; ++i) text += "rule " + std::to_string(i) + "\r\n";
  h.dir.Write("dustm.txt", text);  // the name in any case
  // The first Enter answers the pager, where an empty answer means going on, and the second ends
  // the closing pause.
  ASSERT_TRUE(Run(ShowInstructions, "\r\r"));
  std::string expected = kClear + "\r\n";
  // The clear screen's line and the blank line count: the pager stops after rule 21.
  for (int i = 1; i <= 21; ++i) expected += "rule " + std::to_string(i) + "\r\n";
  expected += "\r\nMore [y/n/c] \r\n\r\n";
  // The nine remaining rules fit on one page, so the pager doesn't ask again.
  for (int i = 22; i <= 30; ++i) expected += "rule " + std::to_string(i) + "\r\n";
  expected += "\r\n" + kPressEnter + "\r\n";
  EXPECT_EQ(h.Caller(), expected);
}

TEST_F(InfoTest, MissingInstructionsEndTheVisitInTheErrorTrap) {
  // No dustm.txt was written, so opening it fails; the visit ends there and Run gives false.
  EXPECT_FALSE(Run(ShowInstructions, ""));
  EXPECT_EQ(h.status, 1);
  EXPECT_NE(h.Caller().find("File not found\r\n"), std::string::npos);
  // The first 19 characters are just the heading with its error number; whatever follows in the
  // log is left uncompared.
  EXPECT_EQ(h.dir.Read("dustm.err").substr(0, 19), "Dustmarrow ERROR 53");
}

}  // namespace
}  // namespace dustmarrow
