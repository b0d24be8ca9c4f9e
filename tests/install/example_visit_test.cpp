// The example door-information and drop files start a remote visit as a board would: the caller
// on a serial line (a pseudo-terminal standing in for COM1) plays from the title to the menu and
// back to the board. The menu screen the caller receives is the picture of the sysop's guide.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/install/install_support.h"
#include "tests/support/door_process.h"
#include "tests/support/temp_dir.h"
#include "tools/screen_svg.h"
#include "tools/terminal_screen.h"

namespace dustmarrow {
namespace {

using testing::Answer;
using testing::BuiltDataDirectory;
using testing::DoorProcess;
using testing::ReadFileBytes;
using testing::SourceDirectory;
using testing::TempDir;

std::vector<std::string> CrLfLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t stop = text.find("\r\n", start);
    lines.push_back(text.substr(start, stop - start));
    if (stop == std::string::npos) break;
    start = stop + 2;
  }
  return lines;
}

class ExampleVisit : public ::testing::Test {
 protected:
  ExampleVisit() {
    std::filesystem::create_directory(game);
    for (const auto& entry : std::filesystem::directory_iterator(BuiltDataDirectory())) {
      std::filesystem::copy_file(entry.path(), game / entry.path().filename());
    }
    // The example's door-information file with its drop-file line pointing into this test.
    std::vector<std::string> info = CrLfLines(ReadFileBytes(examples / "door-info.txt"));
    info.at(3) = (dir / "drop-file.txt").string();
    std::string text;
    for (const std::string& line : info) text += line + "\r\n";
    dir.Write("door-info.txt", text);
    dir.Write("drop-file.txt", ReadFileBytes(examples / "drop-file.txt"));
  }

  DoorProcess::Options Board() const {
    DoorProcess::Options options;
    options.directory = game;
    options.arguments = {(dir / "door-info.txt").string()};
    options.caller_line = true;
    return options;
  }

  const std::filesystem::path examples = SourceDirectory() / "examples";
  TempDir dir;
  const std::filesystem::path game = dir / "game";
};

TEST_F(ExampleVisit, TheCallerOfTheExampleFilesPlaysToTheMenuAndBackToTheBoard) {
  DoorProcess door(Board());
  ASSERT_TRUE(Answer(door, "[ Enter To Start ]", ""));
  // A colour caller (drop-file line 6) gets the ANSI picture, line by line as it is in the file.
  const std::string first_line = CrLfLines(ReadFileBytes(game / "OPEN1.ANS")).front();
  ASSERT_TRUE(Answer(door, first_line, ""));
  ASSERT_TRUE(Answer(door, "Use an Alias [y/n]? ", "n"));
  ASSERT_TRUE(door.WaitForCaller(" Command? "));
  EXPECT_NE(door.CallerBytes().find("\x1b[1;33;40m"), std::string::npos);
  // The sysop's status line shows the caller and the speed of drop-file line 2 (code 3).
  EXPECT_TRUE(door.WaitForSysop("Jesse Calloway"));
  EXPECT_TRUE(door.WaitForSysop("(9600)"));

  door.CallerTypes("q\r");
  ASSERT_TRUE(Answer(door, " Are you Sure [", "y"));
  // The board's name of door-information line 1.
  EXPECT_TRUE(door.WaitForCaller("Dry Gulch BBS "));
  EXPECT_EQ(door.WaitForExit(), 0);

  const std::string players = ReadFileBytes(game / "player.dat");
  ASSERT_EQ(players.size(), 142u);
  EXPECT_EQ(players.substr(10, 30), "Jesse          Calloway       ");
}

// The guide's picture of the menu is what this caller receives: from the menu's clearing of the
// screen to its prompt. With DUSTMARROW_UPDATE_PICTURES set the test draws the picture afresh
// (after a change to the menu) instead of comparing.
TEST_F(ExampleVisit, TheGuidesPictureOfTheMenuIsWhatTheCallerReceives) {
  DoorProcess door(Board());
  ASSERT_TRUE(Answer(door, "[ Enter To Start ]", ""));
  ASSERT_TRUE(Answer(door, "[ENTER]", ""));
  ASSERT_TRUE(Answer(door, "Use an Alias [y/n]? ", "n"));
  ASSERT_TRUE(door.WaitForCaller(" Command? "));
  const std::string& bytes = door.CallerBytes();
  const std::size_t prompt = bytes.rfind(" Command? ");
  const std::size_t cleared = bytes.rfind("\x1b[2J", prompt);
  ASSERT_NE(cleared, std::string::npos);
  const std::string menu = bytes.substr(cleared, prompt + 10 - cleared);

  const std::filesystem::path capture = SourceDirectory() / "docs" / "menu-screen.ans";
  if (std::getenv("DUSTMARROW_UPDATE_PICTURES") != nullptr) {
    std::ofstream(capture, std::ios::binary | std::ios::trunc) << menu;
    TerminalScreen screen;
    screen.Feed(menu);
    std::ofstream(SourceDirectory() / "docs" / "menu-screen.svg",
                  std::ios::binary | std::ios::trunc)
        << ScreenToSvg(screen, screen.UsedRows());
  }
  EXPECT_EQ(ReadFileBytes(capture), menu)
      << "the menu has changed: DUSTMARROW_UPDATE_PICTURES=1 build/bin/install_tests "
         "--gtest_filter='ExampleVisit.*' draws the guide's picture afresh";
  door.CallerTypes("q\r");
  ASSERT_TRUE(Answer(door, " Are you Sure [", "y"));
  EXPECT_EQ(door.WaitForExit(), 0);
}

}  // namespace
}  // namespace dustmarrow
