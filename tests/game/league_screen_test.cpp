// The league's screens in the door: only in a town of a league, the menu's T line and command,
// the standings paged, and a letter to a cowboy of another town queued for the night's export.
#include "game/league_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "common/league_files.h"
#include "common/text.h"
#include "game/menu.h"
#include "game/post_office.h"
#include "tests/support/game_harness.h"
#include "tests/support/screen_texts.h"

namespace dustmarrow {
namespace {

using testing::Cowboy;
using testing::GameHarness;
using testing::StartRemote;

// Each test starts in a town of a league with two other towns: Deadwood, heard from lately, and
// Yuma, silent for 9 nights with no cowboys. The caller is Wild Bill, record 1, the only cowboy of
// the home town. The tests change the league's files after the visit has started and still see the
// change on the screens.
class LeagueScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    h.AddPlayers({Cowboy("John", "Smith", "Wild", "Bill")});
    h.dir.Write(kLeagueConfigFile, "{}");
    h.dir.Write(kLeagueStandingsFile,
                EncodeLeagueStandings(
                    {{"1:100/2",
                      "Deadwood",
                      "Gold BBS",
                      "2027-01-01",
                      0,
                      {{"Pearl", "Hart", 30, 20, 0, 0, ""}, {"Gone", "Man", 99, 99, 0, 0, "left"}}},
                     {"1:100/3", "Yuma", "Yuma BBS", "2026-12-20", 9, {}}}));
    ASSERT_TRUE(StartRemote(h, 1));
  }
  GameHarness h;
};

TEST_F(LeagueScreenTest, TheMenuOffersTheLeagueOnlyInALeague) {
  // Keys: t opens the standings, the empty Enter answers their pause, then q and y leave the game.
  // Leaving ends the visit, which is why Play returns false.
  h.Type("t\r\rq\ry\r");
  EXPECT_FALSE(h.Play([](Visit& v) { MainMenu(v); }));
  const std::string caller = h.Caller();
  EXPECT_NE(caller.find("[T]owns of the League"), std::string::npos);
  // Bill is not in the standings file, so his line must come from the town's own players, ranked
  // together with those of the other towns.
  const std::size_t pearl = caller.find("Pearl Hart"), bill = caller.find("Wild Bill");
  ASSERT_NE(pearl, std::string::npos);
  ASSERT_NE(bill, std::string::npos);
  EXPECT_LT(pearl, bill);  // quicker, so ranked first
  EXPECT_NE(caller.find("Deadwood"), std::string::npos);
  EXPECT_NE(caller.find("silent for 9 nights"), std::string::npos);
  // Gone Man has the highest figures in the file, but his "left" mark keeps him off the list.
  EXPECT_EQ(caller.find("Gone Man"), std::string::npos);
}

TEST_F(LeagueScreenTest, OutsideALeagueTheMenuIsTheGamesOwn) {
  h.dir.Remove(kLeagueConfigFile);
  // One Enter fewer than inside a league: t opens no standings here, so there is no pause to
  // answer.
  h.Type("t\rq\ry\r");
  EXPECT_FALSE(h.Play([](Visit& v) { MainMenu(v); }));
  EXPECT_EQ(h.Caller().find("League"), std::string::npos);
  EXPECT_EQ(h.Caller().find("Pearl"), std::string::npos);
}

TEST_F(LeagueScreenTest, ALetterToAnotherTownWaitsForTheNightsExport) {
  // Keys: t for another town, 1 for Deadwood, 1 for Pearl Hart, then one written line and four
  // empty ones, and y to send.
  h.Type("t\r1\r1\rMeet me at noon.\r\r\r\r\ry\r");
  ASSERT_TRUE(h.Play([](Visit& v) { SendMail(v); }));
  EXPECT_NE(h.Caller().find("[T]o Another Town? "), std::string::npos);
  EXPECT_NE(h.Caller().find(" To:   Pearl Hart of Deadwood"), std::string::npos);
  const std::string queued = h.dir.Read(kLeagueLettersFile);
  // Exactly one record must be queued; the decoding below relies on that length.
  ASSERT_EQ(queued.size(), kLeagueLetterLength);
  const LeagueLetter letter = DecodeLeagueLetter(queued);
  EXPECT_EQ(letter.address, "1:100/2");
  EXPECT_EQ(TrimRight(letter.letter.ToCowboyFirst), "Pearl");
  EXPECT_EQ(TrimRight(letter.letter.FromFirst), "Wild");
  EXPECT_EQ(TrimRight(letter.letter.Line1), "Meet me at noon.");
  // The letter goes to the league's queue alone, not into this town's own mail as well.
  EXPECT_TRUE(h.dir.Read(kMailFile).empty());
}

TEST_F(LeagueScreenTest, ADamagedStandingsFileShowsALineAndNothingOfIt) {
  // The town's name carries a clear-screen sequence that would act on the caller's terminal if it
  // were shown.
  h.dir.Write(kLeagueStandingsFile, "T\t1:100/2\tDead\x1b[2Jwood\tB\t2027-01-01\t0\n");
  h.Type("\r");
  ASSERT_TRUE(h.Play([](Visit& v) { ShowLeague(v); }));
  EXPECT_NE(h.Caller().find("garbled"), std::string::npos);
  // This needs a screen that sends no such sequence of its own, as the clear screen of a colour
  // caller does.
  EXPECT_EQ(h.Caller().find("\x1b[2J"), std::string::npos);
}

}  // namespace
}  // namespace dustmarrow
