// The instructions and the opening pictures that ship with the game, as a caller's terminal and
// the sysop's print window show them while the door waits: what the door sends around them (the
// pager's prompt, the clear screen's line, the Enter prompt) takes rows too, and a line that
// scrolls away before the door stops is never read.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "common/text.h"
#include "door/title.h"
#include "game/info.h"
#include "tests/support/game_harness.h"
#include "tools/terminal_screen.h"

namespace dustmarrow {
namespace {

using testing::Cowboy;
using testing::GameHarness;

std::string ShippedFile(const std::string& name) {
  std::ifstream file(std::string(DUSTMARROW_SOURCE_DIR) + "/data/" + name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find("\r\n", start);
    lines.emplace_back(TrimRight(text.substr(start, end - start)));
    start = end == std::string::npos ? text.size() : end + 2;
  }
  return lines;
}

// The rows both screens show at each wait of the door for Enter: a caller's terminal of
// `caller_rows` rows, and the sysop's print window (rows 1 to 23 of his 25).
struct Pause {
  std::vector<std::string> caller;
  std::vector<std::string> sysop;
};

class DefaultScreens : public ::testing::Test {
 protected:
  // A remote caller with the shipped files, running `screen` and pressing Enter at every wait.
  std::vector<Pause> Read(const char* graphics, int caller_rows,
                          const std::function<void(Visit&)>& screen) {
    GameHarness h;
    h.AddPlayers({Cowboy("John", "Smith")});
    testing::DropFile drop;
    drop.graphics = graphics;
    EXPECT_TRUE(h.StartAs(1, h.WriteDoorFiles(drop)));
    for (const char* name : {"DUSTM.TXT", "OPEN1.ANS", "OPEN1.ASC"}) {
      h.dir.Write(name, ShippedFile(name));
    }
    TerminalScreen caller(caller_rows, 80);
    TerminalScreen sysop(25, 80);
    std::size_t caller_fed = 0;
    std::size_t sysop_fed = 0;
    std::vector<Pause> pauses;
    std::function<void()> pause = [&] {
      const std::string& to_caller = h.Caller();
      const std::string& to_sysop = h.platform.terminal.output;
      caller.Feed(std::string_view(to_caller).substr(caller_fed));
      sysop.FeedUtf8(std::string_view(to_sysop).substr(sysop_fed));
      caller_fed = to_caller.size();
      sysop_fed = to_sysop.size();
      Pause seen;
      for (int row = 0; row < caller_rows; ++row) seen.caller.push_back(caller.RowText(row));
      for (int row = 0; row < 23; ++row) seen.sysop.push_back(sysop.RowText(row));
      pauses.push_back(seen);
      h.Type("\r");
      h.platform.After(0.001, pause);
    };
    h.platform.After(0.001, pause);
    EXPECT_TRUE(h.Play(screen));
    return pauses;
  }
};

bool Shows(const std::vector<std::string>& rows, const std::string& line) {
  for (const std::string& row : rows) {
    if (row == line) return true;
  }
  return false;
}

// The pager stops every 23 lines; at the stop its blank line, its prompt and the answer's line
// take three rows more.
TEST_F(DefaultScreens, TheInstructionsReadWholeOnTheCallersScreenAndTheSysops) {
  const std::vector<std::string> lines = Lines(ShippedFile("DUSTM.TXT"));
  ASSERT_GT(lines.size(), 46u);  // longer than two pages
  for (const char* graphics : {"COLOR", "MONO"}) {
    SCOPED_TRACE(graphics);
    const std::vector<Pause> pauses = Read(graphics, 25, ShowInstructions);
    for (std::size_t n = 0; n < lines.size(); ++n) {
      if (lines[n].empty()) continue;
      bool by_caller = false;
      bool by_sysop = false;
      for (const Pause& pause : pauses) {
        by_caller = by_caller || Shows(pause.caller, lines[n]);
        by_sysop = by_sysop || Shows(pause.sysop, lines[n]);
      }
      EXPECT_TRUE(by_caller) << "the caller never sees line " << n + 1 << ": " << lines[n];
      EXPECT_TRUE(by_sysop) << "the sysop never sees line " << n + 1 << ": " << lines[n];
    }
  }
}

// At the Enter prompt below the picture, the whole picture is on both screens, also on a
// caller's terminal of 24 rows.
TEST_F(DefaultScreens, TheOpeningPictureStandsWholeAboveTheEnterPrompt) {
  const std::string ansi = ShippedFile("OPEN1.ANS");
  // The colour picture's rows as a terminal draws them, with a row to spare for the last line end.
  const int rows = static_cast<int>(Lines(ansi).size());
  TerminalScreen alone(rows + 1, 80);
  alone.Feed(ansi);
  std::vector<std::string> colour_rows;
  for (int row = 0; row < rows; ++row) colour_rows.push_back(alone.RowText(row));
  const struct {
    const char* graphics;
    std::vector<std::string> picture;
  } kCases[] = {
      {"COLOR", colour_rows},
      {"MONO", Lines(ShippedFile("OPEN1.ASC"))},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.graphics);
    const std::vector<Pause> pauses = Read(c.graphics, 24, TitleScreen);
    ASSERT_EQ(pauses.size(), 2u);  // the title's prompt, and Enter below the picture
    const Pause& below_picture = pauses[1];
    EXPECT_TRUE(Shows(below_picture.caller, "Press [ENTER] to continue..."));
    for (std::size_t n = 0; n < c.picture.size(); ++n) {
      if (c.picture[n].empty()) continue;
      EXPECT_TRUE(Shows(below_picture.caller, c.picture[n])) << "caller, row " << n + 1;
      EXPECT_TRUE(Shows(below_picture.sysop, c.picture[n])) << "sysop, row " << n + 1;
    }
  }
}

}  // namespace
}  // namespace dustmarrow
