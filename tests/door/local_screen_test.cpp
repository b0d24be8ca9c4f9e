/*
 * Checks the sysop's 80 by 25 screen, first as a LocalScreen over a fake terminal and then inside
 * whole visits to the door. The early tests compare two results of the same calls: the grid of
 * characters read back by RowText, and the bytes that went to the terminal. The later ones let
 * RunDoor or VisitHarness drive the screen and look at what is left on it. Rows and columns count
 * from 1, while the offsets given to substr count from 0, so offset 30 is column 31.
 */
#include "door/local_screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/support/fake_platform.h"
#include "tests/support/visit_harness.h"

namespace dustmarrow {
namespace {

using testing::DropFile;
using testing::VisitHarness;

TEST(LocalScreen, ControlCharactersActAsTheConsoles) {
  FakeTerminal terminal;
  LocalScreen screen(terminal);
  screen.Start();
  // The three letters leave the cursor in column 4, the two 0x1d bytes take it back to column 2,
  // and X replaces the b. The bell is counted and takes up no cell.
  screen.Print("abc\x1d\x1dX\x07");
  EXPECT_EQ(screen.RowText(1).substr(0, 4), "aXc ");
  EXPECT_EQ(screen.Bells(), 1);
  screen.Print("\x0c");
  EXPECT_EQ(screen.RowText(1), std::string(80, ' '));
  EXPECT_EQ(screen.Row(), 1);
  EXPECT_EQ(screen.Column(), 1);
}

TEST(LocalScreen, TheEightiethColumnWrapsOnlyWithTheNextCharacter) {
  FakeTerminal terminal;
  LocalScreen screen(terminal);
  screen.Start();
  // Row 23 is the last row of the scrolling window, so a wrap from here has to scroll.
  screen.Locate(23, 1);
  screen.Print(std::string(80, 'x'));
  EXPECT_EQ(screen.Row(), 23);  // no scroll yet
  screen.Print("y");
  EXPECT_EQ(screen.Row(), 23);
  EXPECT_EQ(screen.RowText(22), std::string(80, 'x'));  // scrolled up inside the window
  EXPECT_EQ(screen.RowText(23).substr(0, 2), "y ");
  EXPECT_EQ(screen.RowText(24), std::string(80, ' '));  // the status rows never scroll
}

TEST(LocalScreen, EightBitTextReachesTheTerminalAsUtf8AndNoControlByteGetsThrough) {
  FakeTerminal terminal;
  LocalScreen screen(terminal);
  screen.Print("\xae\xdb\x1b\x01");
  // Bytes are read as code page 437, where even 0x1b and 0x01 have glyphs: an arrow and a face.
  EXPECT_NE(terminal.output.find("«█←☺"), std::string::npos);
  // The pair is searched for, not a lone ESC, because the screen's own cursor sequences begin with
  // ESC too.
  EXPECT_EQ(terminal.output.find("\x1b\x01"), std::string::npos);
}

TEST(LocalScreen, AShortTerminalKeepsTheStatusRowsAtItsFoot) {
  FakeTerminal terminal;
  terminal.rows = 20;
  LocalScreen screen(terminal);
  screen.Start();
  // Two of the 20 rows are kept for the status lines, which leaves rows 1 to 18 to scroll.
  EXPECT_NE(terminal.output.find("\x1b[1;18r"), std::string::npos);
  terminal.output.clear();
  screen.Locate(24, 1);
  // Status row 24 lands on the last row but one, 24 - (25 - 20) = 19.
  EXPECT_EQ(terminal.output, "\x1b[19;1H");
}

// However the door ends, the sysop's terminal is given back once and the cursor is put after
// that, on the row below the last one written, so that his shell's prompt comes below the
// door's last screen and not over its first row.
TEST(LocalScreen, EveryEndOfTheDoorLeavesTheCursorBelowTheLastLineWritten) {
  // Where the last row written is 25 there is no row below it, so the expected ending is a move to
  // row 25 and a line end that scrolls the terminal.
  const struct {
    const char* name;
    bool remote;
    bool banner;
    std::function<void(Visit&)> sequence;
    const char* placement;  // the last bytes the terminal gets
  } kCases[] = {
      // Rows 2 and 3 hold the banner, row 4 its empty line.
      {"the banner", false, true, [](Visit&) {}, "\x1b[5;1H"},
      {"quitting", false, false, [](Visit& v) { v.ExitToBBS(); }, "\x1b[25;1H\r\n"},
      {"the sysop's F10", true, false, [](Visit& v) { v.SysopReturn(); }, "\x1b[25;1H\r\n"},
      // The carrier message on row 5 of a cleared screen.
      {"a lost carrier", true, false, [](Visit& v) { v.CarrierLost(); }, "\x1b[6;1H"},
      {"the error trap", true, false, [](Visit& v) { v.ErrorTrap(53, 0); }, "\x1b[25;1H\r\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    VisitHarness h;
    std::string command = "LOCAL";
    if (c.remote) command = h.WriteDoorFiles();
    if (c.banner) command.clear();
    RunDoor(h.platform, command, h.dir.Path(), [&](Visit& v) {
      // Clearing first gives each sequence a known starting row, on which the expected placements
      // depend.
      v.ClearScreen();
      c.sequence(v);
    });
    EXPECT_EQ(h.platform.terminal.suspended, 1);
    const std::string& output = h.platform.terminal.output;
    const std::string placement = c.placement;
    // Without this check a short output would make the subtraction below wrap around, and substr
    // would throw.
    ASSERT_GE(output.size(), placement.size());
    EXPECT_EQ(output.substr(output.size() - placement.size()), placement);
  }
}

class StatusLineTest : public ::testing::Test {
 protected:
  void Start(const std::string& caller = "John Smith") {
    DropFile drop;
    drop.caller = caller;
    drop.minutes = "60";
    // A failed ASSERT returns from the function it stands in, which is why Start has to return
    // void.
    ASSERT_TRUE(h.Start(h.WriteDoorFiles(drop)));
    ASSERT_TRUE(h.Play([](Visit& v) { v.ClearScreen(); }));
  }
  std::string Row(int row) const { return h.visit->Local.RowText(row); }
  VisitHarness h;
};

TEST_F(StatusLineTest, TheStatusRows) {
  Start();
  const std::string row24 = Row(24);
  EXPECT_EQ(row24.substr(1, 10), "John Smith");
  EXPECT_EQ(row24.substr(30, 16), "Dustmarrow v1.0a");
  EXPECT_EQ(row24.substr(59, 6), "(2400)");
  // An hour shows as 59, as a visit ends one minute before the caller's time is up.
  EXPECT_EQ(row24.substr(75, 4), " 59 ");
  const std::string row25 = Row(25);
  EXPECT_EQ(row25.substr(1, 19), "[ALT-D]=Drop to DOS");
  EXPECT_EQ(row25.substr(23, 23), "[F10]=Return to WILDCAT");
  EXPECT_EQ(row25.substr(48, 12), "[F7]=Chat On");
  EXPECT_EQ(row25.substr(62, 18), "[F2]=Game Credits ");
  EXPECT_EQ(h.visit->Local.ForegroundAt(24, 2), 12);
  EXPECT_EQ(h.visit->Local.BackgroundAt(25, 40), 9);
  EXPECT_EQ(h.visit->Local.WindowBottom(), 23);
  EXPECT_EQ(h.visit->Local.Row(), 1);
  EXPECT_TRUE(h.visit->Local.CursorVisible());
}

TEST_F(StatusLineTest, ALongNamePushesTheTitleRight) {
  Start("Bartholomew Fitzgerald-Montgomery Esq");  // 37 characters, ends in column 38
  const std::string row24 = Row(24);
  // The title normally starts at offset 30; here it follows the name after one blank, and the
  // speed stays at offset 59.
  EXPECT_EQ(row24.substr(39, 16), "Dustmarrow v1.0a");
  EXPECT_EQ(row24.substr(59, 6), "(2400)");
}

TEST_F(StatusLineTest, TheMinutesFieldIsRedrawnOnlyWhenTheSysopMovesTheTime) {
  Start();
  h.platform.clock.Advance(10 * 60);
  ASSERT_TRUE(h.Play([](Visit& v) { v.Line("time passes"); }));
  EXPECT_EQ(Row(24).substr(75, 4), " 59 ");
  // Redrawing the field means writing in row 24, so the cursor and the window have to be put back
  // afterwards.
  const LocalScreen::Cursor before = h.visit->Local.SaveCursor();
  ASSERT_TRUE(h.Play([](Visit& v) {
    v.AddTime();
    v.AddTime();
    v.AddTime();
  }));
  EXPECT_EQ(Row(24).substr(75, 5), " 64  ");  // 49 left plus 15
  EXPECT_EQ(h.visit->Local.ForegroundAt(24, 76), 1);
  EXPECT_EQ(h.visit->Local.BackgroundAt(24, 76), 15);
  EXPECT_EQ(h.visit->Local.Row(), before.row);
  EXPECT_EQ(h.visit->Local.Column(), before.column);
  EXPECT_EQ(h.visit->Local.WindowBottom(), 23);
}

}  // namespace
}  // namespace dustmarrow
