// The pictures of the sysop's guide are drawn by the project's own screen_picture from what the
// caller receives, not drawn by hand: each SVG under docs/ is the drawing of its capture.
#include <gtest/gtest.h>

#include <string>

#include "tests/install/install_support.h"
#include "tools/terminal_screen.h"

namespace dustmarrow {
namespace {

using testing::BuiltProgram;
using testing::ReadFileBytes;
using testing::RunProgram;
using testing::SourceDirectory;

TEST(GuidePictures, AreTheDrawingsOfWhatTheCallerReceives) {
  const struct {
    std::string capture;  // the bytes a caller receives
    const char* picture;
  } kPictures[] = {
      {(SourceDirectory() / "data" / "OPEN1.ANS").string(), "opening-picture.svg"},
      {(SourceDirectory() / "docs" / "menu-screen.ans").string(), "menu-screen.svg"},
  };
  for (const auto& picture : kPictures) {
    SCOPED_TRACE(picture.picture);
    const testing::ProgramResult drawn =
        RunProgram(BuiltProgram("screen_picture"), {picture.capture});
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    EXPECT_EQ(drawn.out, ReadFileBytes(SourceDirectory() / "docs" / picture.picture));
  }
}

TEST(GuidePictures, TheTerminalShowsWhatTheDoorSends) {
  TerminalScreen screen(5, 20);
  // A colour caller's clear screen, a coloured line, a line written past a backspace, and a line
  // too long for the screen, which wraps.
  screen.Feed(
      "junk\x1b[2J\x1b[1;33;40m\x0c\r\nYellow \x1b[1;31;40mred\r\nab\x08"
      "c\r\n");
  screen.Feed("\x1b[0;37;44m0123456789012345678901\x1b[0m");
  EXPECT_EQ(screen.RowText(0), "");
  EXPECT_EQ(screen.RowText(1), "Yellow red");
  EXPECT_EQ(screen.At(1, 0).foreground, 11);  // bold yellow
  EXPECT_EQ(screen.At(1, 7).foreground, 9);   // bold red
  EXPECT_EQ(screen.RowText(2), "ac");
  EXPECT_EQ(screen.RowText(3), "01234567890123456789");
  EXPECT_EQ(screen.At(3, 0).background, 4);
  EXPECT_EQ(screen.RowText(4), "01");
  EXPECT_EQ(screen.UsedRows(), 5);
  // One more line feed at the bottom scrolls everything up a row.
  screen.Feed("\r\n");
  EXPECT_EQ(screen.RowText(0), "Yellow red");
}

// Where a board caller's terminal differs from the VT100 the emulator starts as.
TEST(GuidePictures, TheTerminalActsAsABoardCallersDoes) {
  TerminalScreen screen(4, 20);
  // A plain-text caller's clear screen is a form feed alone: the screen clears and the cursor
  // goes home.
  screen.Feed("old\r\nlines");
  screen.Feed("\x0cnew");
  EXPECT_EQ(screen.RowText(0), "new");
  EXPECT_EQ(screen.RowText(1), "");
  // "ESC [2J" split across feeds still homes the cursor.
  screen.Feed("\x1b[2");
  screen.Feed("Jx");
  EXPECT_EQ(screen.RowText(0), "x");
  EXPECT_EQ(screen.CursorRow(), 0);
  EXPECT_EQ(screen.CursorColumn(), 1);
  // Code page 437 text, and the same characters from a UTF-8 caller's line.
  screen.Feed("\r\n\xdb\xb0 \x82t\x82");
  screen.FeedUtf8("\r\n\u2588\u2591 \u00e9t\u00e9 \u263a");
  EXPECT_EQ(screen.RowText(1), "\u2588\u2591 \u00e9t\u00e9");
  EXPECT_EQ(screen.At(1, 0).byte, 0xdb);
  EXPECT_EQ(screen.RowText(2), "\u2588\u2591 \u00e9t\u00e9 \u263a");
  EXPECT_EQ(screen.At(2, 3).byte, 0x82);
  EXPECT_EQ(screen.At(2, 7).byte, 1);
}

}  // namespace
}  // namespace dustmarrow
