// new-season: the game emptied after a copy of each file is kept, or nothing at all.
#include <gtest/gtest.h>

#include "tests/admin/admin_fixture.h"

namespace dustmarrow::testing {
namespace {

// Player, mess and news files hold what a season builds up, while the last three files must
// survive it. There is no temp.dat here, so a test that wants a leftover scratch file writes one
// itself.
void FillGame(GameDir& game) {
  game.Write("player.dat", Join<CowboyBytes>({Cowboy("Jesse", "Calloway"), FreeSlot()}));
  game.Write("mess.dat", LetterBytes().Bytes());
  game.Write("news.txt", "12-24-2026 20:01:02 Kid Calloway Logged On.... \r\n");
  game.Write("guns.dat", std::string(48, 'g'));
  game.Write("DUSTM.TXT", "How to play\r\n");
  game.Write("OPEN1.ANS", "\x1b[2Jpicture\r\n");
}

TEST(NewSeason, EmptiesTheGameAndKeepsADatedCopyOfEachFile) {
  for (const char* answer : {"--yes", "yes\n", "y\n"}) {
    SCOPED_TRACE(answer);
    GameDir game;
    FillGame(game);
    // A scratch file left by an interrupted nightly run holds the old season's records: it goes
    // too.
    game.Write("temp.dat", Cowboy("Old", "Season").Bytes());
    // Taken only after temp.dat is written, because before.at() below throws for a name the
    // snapshot lacks.
    const auto before = Snapshot(game.Path());
    // The first round confirms by argument and gets no input. The other two type their answer at
    // the prompt.
    const bool flag = std::string(answer) == "--yes";
    const AdminResult result =
        flag ? game.Run({"new-season", "--yes"}) : game.Run({"new-season"}, answer);
    ASSERT_EQ(result.status, 0) << result.err;

    for (const char* emptied : {"player.dat", "mess.dat", "news.txt", "temp.dat"}) {
      EXPECT_EQ(game.Read(emptied), "") << emptied;
      EXPECT_EQ(game.Read(std::string("backup/2026-12-24-203005/") + emptied), before.at(emptied))
          << emptied;
    }
    for (const char* kept : {"guns.dat", "DUSTM.TXT", "OPEN1.ANS"}) {
      EXPECT_EQ(game.Read(kept), before.at(kept)) << kept;
      EXPECT_FALSE(game.Exists(std::string("backup/2026-12-24-203005/") + kept));
    }
    EXPECT_NE(result.out.find("backup/2026-12-24-203005"), std::string::npos) << result.out;
  }
}

TEST(NewSeason, ASecondSeasonTheSameSecondKeepsTheFirstBackup) {
  GameDir game;
  FillGame(game);
  ASSERT_EQ(game.Run({"new-season", "--yes"}).status, 0);
  // New contents, so that the two backups can be told apart.
  game.Write("player.dat", Cowboy("Second", "Season").Bytes());
  ASSERT_EQ(game.Run({"new-season", "--yes"}).status, 0);
  EXPECT_EQ(game.Read("backup/2026-12-24-203005/player.dat"),
            Join<CowboyBytes>({Cowboy("Jesse", "Calloway"), FreeSlot()}));
  // A directory name already taken gets the suffix -2, so the earlier copy is not overwritten.
  EXPECT_EQ(game.Read("backup/2026-12-24-203005-2/player.dat"), Cowboy("Second", "Season").Bytes());
}

TEST(NewSeason, AnythingButYesWritesNothing) {
  // The empty string is input that ends without a line, and "\n" is a bare Enter. "yes please"
  // shows that starting with yes is not enough: the whole line has to match.
  for (const char* answer : {"", "\n", "n\n", "no\n", "yes please\n", "sure\n"}) {
    SCOPED_TRACE(answer);
    GameDir game;
    FillGame(game);
    const auto before = Snapshot(game.Path());
    const AdminResult result = game.Run({"new-season"}, answer);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("not confirmed; nothing written"), std::string::npos);
    EXPECT_EQ(Snapshot(game.Path()), before);
  }
}

}  // namespace
}  // namespace dustmarrow::testing
