// The sysop's screen as the door drives it: 80 columns by 25 rows in 16 colours, rows 1 to 23 the
// print window in which all output scrolls, rows 24 and 25 the status rows. The screen keeps its
// own picture of every cell (tests read it; a resized terminal is repainted from it) and sends the
// terminal what it needs to show the same: colours, cursor moves, the scroll region, and the
// 8-bit text as UTF-8.
//
// Control characters act as the PC console's do: 7 rings the bell, 12 clears the print window and
// homes the cursor, 29 moves the cursor one column left, 8 too, 13 and 10 end the line. Every other
// byte is shown as its code page 437 glyph. A character written in column 80 leaves the cursor
// there until the next character, which first moves to the next row, as the terminal does. One
// column left from there is column 80 itself, and from column 1 it is column 80 of the row above,
// as on the PC.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace dustmarrow {

class LocalScreen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;

  explicit LocalScreen(LocalTerminal& terminal);

  // Starts the terminal picture afresh: whole screen cleared, print window rows 1 to 23.
  void Start();
  // Leaves the terminal as the sysop expects after the door: given back in its normal mode
  // (whole-screen scrolling, plain colours, the cursor shown), the cursor at the start of the row
  // below the last one written, or on a fresh line at the foot of the screen.
  void Finish();
  // The terminal changed size, or another program drew on it: set the scroll region again and
  // repaint every row.
  void Repaint();
  // Hands the terminal to another program (the sysop's shell): whole-screen scrolling, plain
  // colours, the cursor shown where the screen's cursor stands. Repaint takes it back.
  void HandOver();

  void SetColour(int foreground, int background = 0);
  void Print(std::string_view text);
  // Every byte as its glyph, the control characters too: for text that is not the door's own (a
  // caller's chat), which must not ring, clear or move anything on the sysop's screen.
  void PrintGlyphs(std::string_view text);
  void NewLine();
  void Locate(int row, int column);
  // Tabs to `column` on this row, or to that column of the next row when it has been passed.
  void TabTo(int column);
  void SetWindow(int top, int bottom);
  void ClearWindow();
  void ClearAll();
  void ShowCursor(bool visible);
  // One line of an ANSI picture passed straight to the terminal, then a line end. The picture's
  // own sequences are the terminal's to interpret, so the screen's picture of the cells does not
  // follow it.
  void WriteAnsiLine(std::string_view line);
  // After the picture: the terminal's colour is whatever the picture left, so set the screen's own.
  void EndAnsiPicture();

  // Where the cursor stands, to come back to after drawing elsewhere.
  struct Cursor {
    int row = 1;
    int column = 1;
    bool wrap_pending = false;
  };
  Cursor SaveCursor() const { return {row_, column_, wrap_pending_}; }
  void RestoreCursor(const Cursor& cursor);

  int Row() const { return row_; }
  int Column() const { return column_; }
  int Foreground() const { return foreground_; }
  int Background() const { return background_; }
  int WindowTop() const { return top_; }
  int WindowBottom() const { return bottom_; }
  bool CursorVisible() const { return cursor_visible_; }
  int Bells() const { return bells_; }
  // The 80 bytes of a row as shown, and the colours of one cell.
  std::string RowText(int row) const;
  int ForegroundAt(int row, int column) const;
  int BackgroundAt(int row, int column) const;

 private:
  struct Cell {
    char byte = ' ';
    unsigned char foreground = 7;
    unsigned char background = 0;
  };

  Cell BlankCell() const;
  // The row below the last one that shows anything or holds the cursor past its first column;
  // kRows + 1 when that is below the screen.
  int RowBelowWritten() const;
  // The cursor to the start of the next row, scrolling the print window at its foot.
  void MoveToNextRow();
  void PutByte(unsigned char byte);
  void PutGlyph(unsigned char byte);
  void Scroll();
  void ClearRows(int first, int last);
  void MoveCursorOnTerminal();
  void SendColour();
  void SendRegion();
  int PhysicalRow(int row) const;
  void Emit(std::string_view bytes);
  // Between these two, what is emitted is gathered and then written to the terminal in one piece,
  // so that a line of text costs one write instead of one for every character.
  void BeginGathering() { ++gathering_; }
  void EndGathering();

  LocalTerminal& terminal_;
  std::array<std::array<Cell, kColumns>, kRows> cells_{};
  int row_ = 1;
  int column_ = 1;
  bool wrap_pending_ = false;
  int foreground_ = 7;
  int background_ = 0;
  int top_ = 1;
  int bottom_ = kRows;
  bool cursor_visible_ = true;
  int bells_ = 0;
  int terminal_rows_ = kRows;
  int gathering_ = 0;
  std::string gathered_;
};

}  // namespace dustmarrow
