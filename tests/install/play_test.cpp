// The play command as a newcomer runs it: a local game in a fresh game directory seeded with the
// default data, and the next game in the same directory finding the cowboy of the first.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/install/install_support.h"
#include "tests/support/door_process.h"
#include "tests/support/temp_dir.h"

namespace dustmarrow {
namespace {

using testing::BuildDirectory;
using testing::BuiltDataDirectory;
using testing::DoorProcess;
using testing::ReadFileBytes;
using testing::SourceDirectory;
using testing::TempDir;

// ./play on the programs of this build, so that the test builds nothing itself.
DoorProcess::Options Play(const std::filesystem::path& game_directory) {
  DoorProcess::Options options;
  options.directory = game_directory.parent_path();
  options.program = (SourceDirectory() / "play").string();
  options.arguments = {game_directory.string()};
  options.environment = {{"DUSTMARROW_BUILD_DIR", BuildDirectory().string()}};
  return options;
}

// Past the title and the opening picture; then the sysop waits for `first_question`.
::testing::AssertionResult IntoTheTown(DoorProcess& door, const std::string& first_question) {
  if (!door.WaitForSysop("[ Enter To Start ]")) {
    return ::testing::AssertionFailure() << "no title screen:\n" << door.SysopBytes();
  }
  door.SysopTypes("\r");
  if (!door.WaitForSysop("[ENTER]")) return ::testing::AssertionFailure() << "no Enter prompt";
  door.SysopTypes("\r");
  if (!door.WaitForSysop(first_question)) {
    return ::testing::AssertionFailure() << "no '" << first_question << "'";
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult QuitTheGame(DoorProcess& door) {
  door.SysopTypes("q\r");
  if (!door.WaitForSysop(" Are you Sure [")) return ::testing::AssertionFailure() << "no question";
  door.SysopTypes("y\r");
  const std::optional<int> status = door.WaitForExit();
  if (!status) return ::testing::AssertionFailure() << "the game did not end";
  if (*status != 0) return ::testing::AssertionFailure() << "the game ended with " << *status;
  return ::testing::AssertionSuccess();
}

// The first game in a game directory: the sysop enrols without an alias and quits at once.
::testing::AssertionResult PlayAFirstGame(const std::filesystem::path& game) {
  DoorProcess door(Play(game));
  if (::testing::AssertionResult into = IntoTheTown(door, "Use an Alias [y/n]? "); !into) {
    return into;
  }
  door.SysopTypes("n\r");
  if (!door.WaitForSysop(" Command? ")) return ::testing::AssertionFailure() << "no menu";
  return QuitTheGame(door);
}

TEST(PlayCommand, StartsALocalGameInAFreshGameDirectory) {
  // ./play starts the programs itself, which a build for another machine cannot do without the
  // emulator; the script is the same on every machine.
  if (!testing::EmulatorWords().empty()) GTEST_SKIP() << "a build for another machine";
  TempDir dir;
  const std::filesystem::path game = dir / "game-dir";
  ASSERT_TRUE(PlayAFirstGame(game));
  for (const char* name : {"guns.dat", "DUSTM.TXT", "OPEN1.ANS", "OPEN1.ASC"}) {
    EXPECT_EQ(ReadFileBytes(game / name), ReadFileBytes(BuiltDataDirectory() / name)) << name;
  }
  const std::string players = ReadFileBytes(game / "player.dat");
  ASSERT_EQ(players.size(), 142u);
  EXPECT_EQ(players.substr(10, 15), "Sysop          ");
}

TEST(PlayCommand, KeepsTheCowboysAndTheSysopsOwnFilesOfAnEarlierGame) {
  // ./play starts the programs itself, which a build for another machine cannot do without the
  // emulator; the script is the same on every machine.
  if (!testing::EmulatorWords().empty()) GTEST_SKIP() << "a build for another machine";
  TempDir dir;
  const std::filesystem::path game = dir / "game-dir";
  ASSERT_TRUE(PlayAFirstGame(game));
  const std::string players = ReadFileBytes(game / "player.dat");
  // The sysop's own instructions, under a lower-case name the door finds all the same, and a
  // price list of his own.
  std::filesystem::remove(game / "DUSTM.TXT");
  {
    std::ofstream(game / "dustm.txt", std::ios::binary) << "House rules: no spitting.\r\n";
    std::ofstream(game / "guns.dat", std::ios::binary | std::ios::trunc)
        << std::string("Old Musket") + std::string(30, ' ') +
               std::string("\x05\0\0\0\x01\0\0\0", 8);
  }
  const std::string guns = ReadFileBytes(game / "guns.dat");
  {
    DoorProcess door(Play(game));
    // The returning cowboy goes straight to the menu: no enrolment.
    ASSERT_TRUE(IntoTheTown(door, " Command? "));
    EXPECT_EQ(door.SysopBytes().find("Use an Alias"), std::string::npos);
    door.SysopTypes("!\r");
    ASSERT_TRUE(door.WaitForSysop("House rules: no spitting."));
    ASSERT_TRUE(door.WaitForSysop("[ENTER]"));
    door.SysopTypes("\r");
    ASSERT_TRUE(door.WaitForSysop(" Command? "));
    ASSERT_TRUE(QuitTheGame(door));
  }
  EXPECT_EQ(ReadFileBytes(game / "player.dat").size(), players.size());
  EXPECT_EQ(ReadFileBytes(game / "player.dat").substr(10, 130), players.substr(10, 130));
  EXPECT_EQ(ReadFileBytes(game / "guns.dat"), guns);
  EXPECT_FALSE(std::filesystem::exists(game / "DUSTM.TXT"));
}

// The guide's trial game leaves a cowboy called Sysop in the game; the installed tool finds him
// and takes him out, and the next game in the directory enrols afresh into his slot.
TEST(PlayCommand, TheTrialGamesCowboyIsTakenOutWithDustadmin) {
  // ./play starts the programs itself, which a build for another machine cannot do without the
  // emulator; the script is the same on every machine.
  if (!testing::EmulatorWords().empty()) GTEST_SKIP() << "a build for another machine";
  TempDir dir;
  const std::filesystem::path game = dir / "game-dir";
  ASSERT_TRUE(PlayAFirstGame(game));
  const auto admin = [&](const std::vector<std::string>& arguments) {
    return testing::RunProgram(testing::BuiltProgram("dustadmin"), arguments, game);
  };
  const testing::ProgramResult listed = admin({"list"});
  ASSERT_EQ(listed.status, 0) << listed.err;
  EXPECT_NE(listed.out.find("\n1  Sysop "), std::string::npos) << listed.out;
  EXPECT_EQ(admin({"check"}).status, 0);

  const testing::ProgramResult removed = admin({"remove", "1"});
  ASSERT_EQ(removed.status, 0) << removed.err;
  EXPECT_NE(admin({"list"}).out.find("1  (free slot)"), std::string::npos);
  EXPECT_EQ(admin({"remove", "1"}).status, 1);

  DoorProcess door(Play(game));
  ASSERT_TRUE(IntoTheTown(door, "Use an Alias [y/n]? "));
  door.SysopTypes("n\r");
  ASSERT_TRUE(door.WaitForSysop(" Command? "));
  ASSERT_TRUE(QuitTheGame(door));
  EXPECT_EQ(ReadFileBytes(game / "player.dat").size(), 142u);
}

}  // namespace
}  // namespace dustmarrow
