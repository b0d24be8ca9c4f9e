/*
 * Checks the test harness itself: two records are added, the second one logs on, and both the
 * visit's working player and the player file are read back.
 */
#include <gtest/gtest.h>

#include "common/text.h"
#include "game/menu.h"
#include "tests/support/game_harness.h"

namespace dustmarrow {
namespace {

using testing::Cowboy;
using testing::GameHarness;

TEST(GameHarness, LogsOnACowboyAndReadsTheFilesBack) {
  GameHarness h;
  h.AddPlayers({Cowboy("John", "Smith"), Cowboy("Mary", "Ann Smith", "Calamity", "Jane")});
  ASSERT_TRUE(h.StartAs(2));
  EXPECT_EQ(h.visit->CurrentRecord, 2);
  EXPECT_EQ(TrimRight(h.visit->CurrentPlayer.CowboyFirst), "Calamity");
  EXPECT_EQ(h.Players().size(), 2u);
}

}  // namespace
}  // namespace dustmarrow
