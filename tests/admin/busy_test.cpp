// dustadmin beside a visit and the nightly run: it takes the game's files as the nightly run does,
// and refuses, writing nothing, while a visit or a run keeps them.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/game_lock.h"
#include "common/player.h"
#include "tests/admin/admin_fixture.h"

namespace dustmarrow::testing {
namespace {

TEST(AdminBesideTheGame, AVisitInProgressOrANightlyRunRefusesTheCommand) {
  struct Case {
    const char* name;
    bool (GameLock::*take)();
  } const kCases[] = {
      {"a visit", &GameLock::TryOpenShared},
      {"the nightly run", &GameLock::TryOpenExclusive},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    GameDir game;
    game.Write("player.dat", Cowboy("Jesse", "Calloway").Bytes());
    const auto before = Snapshot(game.Path());
    GameLock holder(game.Path());
    ASSERT_TRUE((holder.*c.take)());
    const AdminResult refused = game.Run({"set", "1", "Gold=1"});
    EXPECT_EQ(refused.status, 75);
    EXPECT_EQ(refused.err,
              "dustadmin set: a visit to the door or the nightly run is using the game's files; "
              "nothing written. Try again later.\n");
    // A check looks beside a visit, but its repair changes files.
    EXPECT_EQ(game.Run({"check", "--repair"}).status, 75);
    EXPECT_EQ(Snapshot(game.Path()), before);
  }
}

// Looking at the game needs no empty town: a visit in progress keeps out only the commands that
// change files, and a nightly run keeps out every command, since it replaces the files.
TEST(AdminBesideTheGame, CommandsThatOnlyLookRunBesideAVisitButNotBesideTheNightlyRun) {
  struct Look {
    const char* command;
    const char* argument;
    int status;
  } const kLooks[] = {
      {"list", "", 0},
      {"show", "1", 0},
      {"mail", "", 0},
      {"scores", "", 0},
      // Its verdict: this game lacks the guns, the instructions and the pictures.
      {"check", "", 1},
  };
  for (const Look& look : kLooks) {
    SCOPED_TRACE(look.command);
    std::vector<std::string> arguments = {look.command};
    if (*look.argument != 0) arguments.emplace_back(look.argument);
    GameDir game;
    game.Write("player.dat", Cowboy("Jesse", "Calloway").Bytes());
    {
      GameLock visit(game.Path());
      ASSERT_TRUE(visit.TryOpenShared());
      const AdminResult looked = game.Run(arguments);
      EXPECT_EQ(looked.status, look.status) << looked.err;
      // The command gave the write byte back: the visit can still write.
      visit.LockWrites();
      visit.UnlockWrites();
    }
    GameLock run(game.Path());
    ASSERT_TRUE(run.TryOpenExclusive());
    EXPECT_EQ(game.Run(arguments).status, 75);
  }
}

// A door stopped inside its write section (a sysop's Ctrl-Z, a debugger) holds the write byte:
// the commands that only look go on regardless, reading whole records, and take no time.
TEST(AdminBesideTheGame, AWriteSectionHeldForEverDoesNotStopTheLookingCommands) {
  GameDir game;
  game.Write("player.dat", Cowboy("Jesse", "Calloway").Bytes());
  GameLock stopped(game.Path());
  ASSERT_TRUE(stopped.TryOpenShared());
  ASSERT_TRUE(stopped.TryLockWrites());
  game.Clock().SleepersWait(true);  // any wait would hang the test
  const AdminResult listed = game.Run({"list"});
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_NE(listed.out.find("Calloway"), std::string::npos) << listed.out;
  EXPECT_EQ(game.Run({"show", "1"}).status, 0);
  EXPECT_EQ(game.Clock().Sleeps(), 0);
}

// A visit that ends while the command waits for it: the command goes on, and a door starting
// meanwhile would wait for the command.
TEST(AdminBesideTheGame, AVisitEndingWithinItsWaitLetsTheCommandThrough) {
  GameDir game;
  game.Write("player.dat", Cowboy("Jesse", "Calloway").Bytes());
  auto visit = std::make_unique<GameLock>(game.Path());
  ASSERT_TRUE(visit->TryOpenShared());
  bool queued_seen = false;
  // The command's wait sleeps on the fake clock until this thread moves it: the visit ends once
  // the command is seen waiting, and the clock moves on only then, however long either takes.
  game.Clock().SleepersWait(true);
  std::thread ending([&] {
    GameLock door(game.Path());
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!(queued_seen = door.ExclusiveQueued()) && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    visit.reset();
    game.Clock().AdvanceMillis(100);
  });
  const AdminResult done = game.Run({"set", "1", "Gold=1"});
  ending.join();
  EXPECT_EQ(done.status, 0) << done.err;
  EXPECT_TRUE(queued_seen);
  EXPECT_EQ(DecodePlayer(game.Read("player.dat")).Gold, 1);
}

}  // namespace
}  // namespace dustmarrow::testing
