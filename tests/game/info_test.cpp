#include "game/info.h"

#include <gtest/gtest.h>

#include "tests/support/game_harness.h"

namespace dustmarrow {
namespace {

using testing::Cowboy;
using testing::FreeSlot;
using testing::GameHarness;

TEST(ListCowboys, FreeSlotsLeaveGapsInTheNumbers) {
  GameHarness h;
  PlayerRecord third = Cowboy("Mary", "Ann Smith", "Calamity", "Jane");
  third.Quickness = 12;
  third.Strength = -3;
  PlayerRecord long_name = Cowboy("Bart", "Fitz", "Bartholomew", "Fitzgerald");
  h.AddPlayers({Cowboy("John", "Smith"), FreeSlot(), third, long_name});
  testing::DropFile drop;
  drop.graphics = "MONO";
  ASSERT_TRUE(h.StartAs(1, h.WriteDoorFiles(drop)));
  h.Type("\r");
  ASSERT_TRUE(h.Play([](Visit& v) { ListCowboys(v); }));
  EXPECT_EQ(h.Caller(),
            "\x0c\r\n"
            "#     Name            Quickness    Power\r\n"
            "\r\n"
            "1     John Smith         1          45\r\n"
            "3     Calamity Jane      12         -3\r\n"
            "4     Bartholomew Fitzgerald 1          45\r\n"
            "\r\n"
            "Press [ENTER] to continue...\r\n");
}

}  // namespace
}  // namespace dustmarrow
