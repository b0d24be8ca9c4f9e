// The league bulletin dustadmin scores writes for a town in a league, and none elsewhere.
#include <gmock/gmock.h>

#include "tests/league/league_fixture.h"
#include "admin/dustadmin.h"
#include "admin/dustadmin_league.h"

namespace dustmarrow::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Checks the bulletin at two levels. The fixture test gives three towns their players, runs a
// night, then has Scores call RunAdmin in process for one town at a time and reads the files left
// in that town's directory. The LeagueBulletin tests that build LeagueTown values by hand pass
// them to MakeLeagueBulletin and inspect its rows, through the Scores renderers, and its fragment.
// The last test runs the same command in a directory that belongs to no league.
class BulletinTest : public LeagueTest {
 protected:
  int Scores(int town) {
    std::ostringstream out, err;
    std::istringstream in;
    return admin::RunAdmin({"-d", towns_[town].dir.string(), "scores"}, out, err, in, clock_);
  }
};

TEST_F(BulletinTest, EveryTownsLeagueTextListsTheCowboysOfAllThreeRanked) {
  Players(0, {Cowboy("Ann", "Wyatt", "Earp", 9, 60)});
  Players(1, {Cowboy("Cy", "Wild Bill", "Hickok", 12, 55)});
  Players(2, {Cowboy("Di", "Pearl", "Hart", 3, 30)});
  // The night comes after all three towns have their players and before any scores, as each town's
  // text must also hold the cowboys of the other two.
  Night();
  for (int town = 0; town < 3; ++town) {
    ASSERT_EQ(Scores(town), 0);
    const std::string text = ReadFile(towns_[town].dir / "league.txt");
    // The expected order follows the first number given to Cowboy: 12, 9, 3. The second would put
    // Wyatt Earp's 60 ahead of Wild Bill's 55.
    const std::size_t bill = text.find("Wild Bill Hickok"), wyatt = text.find("Wyatt Earp"),
                      pearl = text.find("Pearl Hart");
    // A missing name gives npos, the largest value, which would satisfy a "less than" check as the
    // right-hand side, so presence is settled before order.
    ASSERT_NE(bill, std::string::npos) << text;
    ASSERT_NE(wyatt, std::string::npos) << text;
    ASSERT_NE(pearl, std::string::npos) << text;
    EXPECT_LT(bill, wyatt);
    EXPECT_LT(wyatt, pearl);
    EXPECT_THAT(text, HasSubstr("Deadwood"));
    // Escape and "[" open an ANSI control sequence, which shows that this file carries the
    // coloured or positioned form.
    EXPECT_THAT(ReadFile(towns_[town].dir / "league.ans"), HasSubstr("\x1b["));
    EXPECT_THAT(ReadFile(towns_[town].dir / "league.html"), HasSubstr("<td>Pearl Hart</td>"));
  }
}

TEST(LeagueBulletin, MarksASilentTownAndKeepsMarkupAndControlsOutOfEveryFile) {
  const LeagueTown own{"1:100/1",    "Tombstone", "Dry Gulch BBS",
                       "2027-01-02", 0,           {{"Kid", "<b>Bold</b>", 5, 5, 0, 0, ""}}};
  // Gone Man has the highest numbers of all, 9 and 9, so only the "left" in his last field can
  // keep him out of the ranking.
  const std::vector<LeagueTown> others = {
      {"1:100/2",
       "Deadwood",
       "Gold BBS",
       "2026-12-20",
       8,
       {{"Ghost", "Rider", 1, 1, 0, 0, ""}, {"Gone", "Man", 9, 9, 0, 0, "left"}}}};
  const admin::LeagueBulletin bulletin = admin::MakeLeagueBulletin(own, others, "01-02-2027");
  const std::string text = admin::ScoresUtf8(bulletin.rows);
  EXPECT_THAT(text, HasSubstr("silent for 8 nights"));
  EXPECT_THAT(text, Not(HasSubstr("Gone Man")));  // who left rides in no ranking
  EXPECT_LE(bulletin.rows.size(), admin::kScoreRows);
  // The cowboy's name holds real tags; they must appear as escaped text, and the next check makes
  // sure no raw copy stands elsewhere in the fragment.
  EXPECT_THAT(bulletin.fragment, HasSubstr("Kid &lt;b&gt;Bold&lt;/b&gt;"));
  EXPECT_THAT(bulletin.fragment, Not(HasSubstr("<b>")));
}

TEST(LeagueBulletin, NoTownsNameOrCowboysNameReachesTheBoardAsItsCode) {
  // Names a packet may hold (printable, no path) that a board would obey in a bulletin.
  const LeagueTown own{"1:100/1", "Tombstone", "Dry Gulch BBS", "2027-01-02", 0, {}};
  // The codes sit in the town's name, the board's name and both parts of cowboys' names, at the
  // start of a name as well as inside one, as in "100%PW".
  const std::vector<LeagueTown> others = {
      {"1:100/2",
       "%UN Gulch",
       "|07Gold BBS",
       "2027-01-02",
       0,
       {{"@EXEC:FORMAT@", "Kid", 5, 5, 0, 0, ""}, {"|UH", "100%PW", 4, 4, 0, 0, ""}}}};
  const admin::LeagueBulletin bulletin = admin::MakeLeagueBulletin(own, others, "01-02-2027");
  const std::string files[] = {admin::ScoresAnsi(bulletin.rows), admin::ScoresPlain(bulletin.rows),
                               bulletin.fragment};
  for (const std::string& file : files) {
    // "@EXEC" and "FORMAT@" are looked for separately, so an intact piece at either end of the
    // name fails the test.
    for (const char* code : {"@EXEC", "FORMAT@", "|07", "|UH", "%UN", "%PW"}) {
      EXPECT_THAT(file, Not(HasSubstr(code))) << file;
    }
  }
  // Shown as the town's own bulletin shows such a name.
  EXPECT_THAT(admin::ScoresPlain(bulletin.rows),
              HasSubstr(admin::BulletinName("@EXEC:FORMAT@ Kid", 8)));
}

TEST(LeagueBulletin, IsNotWrittenOutsideALeague) {
  TempDir dir;
  dir.Write("guns.dat", "");  // a game directory as installed
  FakeClock clock;
  std::ostringstream out, err;
  std::istringstream in;
  // Having no league is no error: the command still ends with status 0, and neither its output nor
  // the directory shows a trace of a league.
  ASSERT_EQ(admin::RunAdmin({"-d", dir.Path().string(), "scores"}, out, err, in, clock), 0);
  EXPECT_EQ(out.str().find("league"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir / "league.txt"));
}

}  // namespace
}  // namespace dustmarrow::testing
