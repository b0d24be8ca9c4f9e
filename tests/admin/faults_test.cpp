// dustadmin on a disk that fails: a full disk or an I/O error part way through a command ends it
// with status 2 and the game's files as they were.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "tests/admin/admin_fixture.h"
#include "tests/support/file_faults.h"

namespace dustmarrow::testing {
namespace {

TEST(AdminOnAFailingDisk, EveryCommandThatWritesLeavesTheFilesAsTheyWere) {
  const struct {
    std::vector<std::string> arguments;
    FileCall call;
    int error;
  } kCases[] = {
      {{"set", "1", "Gold=5"}, FileCall::kWrite, ENOSPC},
      {{"set", "1", "Gold=5"}, FileCall::kSync, EIO},
      {{"remove", "1"}, FileCall::kRename, EIO},
      {{"mail", "--remove", "1"}, FileCall::kWrite, ENOSPC},
      {{"new-season", "--yes"}, FileCall::kWrite, ENOSPC},
      {{"check", "--repair"}, FileCall::kWrite, ENOSPC},
      {{"scores"}, FileCall::kWrite, ENOSPC},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.arguments.front() + " " + c.arguments.back());
    GameDir game;
    game.Write("player.dat", Cowboy("Jesse", "Calloway").Bytes() + "xy");
    game.Write("mess.dat", LetterBytes().Bytes());
    game.Write("news.txt", "Kid Calloway Logged On.... \r\n");
    const auto before = Snapshot(game.Path());
    AdminResult result;
    {
      FileFaults faults;
      faults.On(c.call, "*", {FileFaults::Fail(c.error)}, true);
      result = game.Run(c.arguments);
    }
    EXPECT_EQ(result.status, 2) << result.out;
    EXPECT_NE(result.err.find(std::strerror(c.error)), std::string::npos) << result.err;
    EXPECT_EQ(Snapshot(game.Path()), before);
  }
}

}  // namespace
}  // namespace dustmarrow::testing
