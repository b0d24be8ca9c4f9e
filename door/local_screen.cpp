#include "door/local_screen.h"

#include <algorithm>
#include <cstdio>

#include "common/cp437.h"

namespace dustmarrow {
namespace {

// The PC's colour numbers (blue is 1, red is 4) against the terminal's (red is 1, blue is 4).
constexpr int kAnsiOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};

std::string Sgr(int foreground, int background) {
  const int fg =
      (foreground & 8) ? 90 + kAnsiOrder[foreground & 7] : 30 + kAnsiOrder[foreground & 7];
  // Bright backgrounds show as their plain colour, which every terminal can draw.
  const int bg = 40 + kAnsiOrder[background & 7];
  char text[48];
  std::snprintf(text, sizeof text, "\x1b[0;%d;%dm", fg, bg);
  return text;
}

}  // namespace

LocalScreen::LocalScreen(LocalTerminal& terminal) : terminal_(terminal) {}

void LocalScreen::Emit(std::string_view bytes) {
  if (gathering_ > 0) {
    gathered_ += bytes;
  } else {
    terminal_.Write(bytes);
  }
}

void LocalScreen::EndGathering() {
  if (--gathering_ > 0 || gathered_.empty()) return;
  std::string bytes;
  bytes.swap(gathered_);
  terminal_.Write(bytes);
}

int LocalScreen::PhysicalRow(int row) const {
  const int rows = terminal_rows_;
  if (rows >= kRows || rows < 5) return row;
  // A terminal shorter than 25 rows keeps the two status rows at its bottom and clamps the print
  // window to the rows above them; text still flows at the window's foot as the terminal scrolls.
  if (row >= 24) return rows - (kRows - row);
  return std::min(row, rows - 2);
}

void LocalScreen::SendRegion() {
  char text[48];
  std::snprintf(text, sizeof text, "\x1b[%d;%dr", PhysicalRow(top_), PhysicalRow(bottom_));
  Emit(text);
  MoveCursorOnTerminal();
}

void LocalScreen::MoveCursorOnTerminal() {
  char text[48];
  std::snprintf(text, sizeof text, "\x1b[%d;%dH", PhysicalRow(row_), column_);
  Emit(text);
}

void LocalScreen::SendColour() {
  Emit(Sgr(foreground_, background_));
}

void LocalScreen::Start() {
  terminal_rows_ = terminal_.Rows();
  top_ = 1;
  bottom_ = kRows;
  BeginGathering();
  Emit("\x1b[r");
  ClearAll();
  SetWindow(1, 23);
  EndGathering();
}

void LocalScreen::Finish() {
  // The terminal's way back to its normal mode resets the scroll region, the colours and the
  // cursor's visibility, and the scroll region's reset homes the cursor: the cursor is placed after
  // it, once, so that the shell's prompt comes below the door's last screen instead of over it.
  terminal_.Suspend();
  const int below = RowBelowWritten();
  char text[48];
  if (below > kRows) {
    // Below the status rows: a fresh line at the foot of the screen.
    std::snprintf(text, sizeof text, "\x1b[%d;1H\r\n", PhysicalRow(kRows));
  } else {
    std::snprintf(text, sizeof text, "\x1b[%d;1H", PhysicalRow(below));
  }
  Emit(text);
}

int LocalScreen::RowBelowWritten() const {
  const int below = wrap_pending_ || column_ > 1 ? row_ + 1 : row_;
  for (int row = kRows; row >= below && row >= 1; --row) {
    for (const Cell& cell : cells_[row - 1]) {
      if (cell.byte != ' ' || cell.background != 0) return row + 1;
    }
  }
  return below;
}

void LocalScreen::Repaint() {
  terminal_rows_ = terminal_.Rows();
  Emit("\x1b[r\x1b[0m\x1b[2J");
  for (int row = 1; row <= kRows; ++row) {
    char text[48];
    std::snprintf(text, sizeof text, "\x1b[%d;1H", PhysicalRow(row));
    std::string line = text;
    int shown_fg = -1;
    int shown_bg = -1;
    // Column 80 of the last row is left alone: writing it would scroll a 25-row terminal.
    const int columns = row == kRows ? kColumns - 1 : kColumns;
    for (int column = 1; column <= columns; ++column) {
      const Cell& cell = cells_[row - 1][column - 1];
      if (cell.foreground != shown_fg || cell.background != shown_bg) {
        shown_fg = cell.foreground;
        shown_bg = cell.background;
        line += Sgr(shown_fg, shown_bg);
      }
      line += Cp437ToUtf8()[static_cast<unsigned char>(cell.byte)];
    }
    Emit(line);
  }
  SendRegion();
  SendColour();
  Emit(cursor_visible_ ? "\x1b[?25h" : "\x1b[?25l");
}

void LocalScreen::HandOver() {
  // Resetting the scroll region homes the terminal's cursor, so it is put back afterwards.
  Emit("\x1b[r\x1b[0m\x1b[?25h");
  MoveCursorOnTerminal();
}

void LocalScreen::SetColour(int foreground, int background) {
  foreground_ = foreground & 15;
  background_ = background & 15;
  SendColour();
}

void LocalScreen::Print(std::string_view text) {
  BeginGathering();
  try {
    for (const char c : text) PutByte(static_cast<unsigned char>(c));
  } catch (...) {
    EndGathering();
    throw;
  }
  EndGathering();
}

void LocalScreen::PutByte(unsigned char byte) {
  switch (byte) {
    case 7:
      ++bells_;
      Emit("\a");
      return;
    case 12:
      ClearWindow();
      return;
    case 8:
    case 29:
      // After a character in column 80 the PC's cursor already stands at the start of the next
      // row, so one column left is column 80 itself, and from column 1 it is column 80 of the row
      // above: an erase at a row's end takes the character typed last.
      if (wrap_pending_) {
        wrap_pending_ = false;
        MoveCursorOnTerminal();
      } else if (column_ > 1) {
        --column_;
        Emit("\b");
      } else if (row_ > top_) {
        --row_;
        column_ = kColumns;
        MoveCursorOnTerminal();
      }
      return;
    case 10:
    case 13:
      NewLine();
      return;
    default:
      break;
  }
  PutGlyph(byte);
}

void LocalScreen::PrintGlyphs(std::string_view text) {
  BeginGathering();
  try {
    for (const char c : text) PutGlyph(static_cast<unsigned char>(c));
  } catch (...) {
    EndGathering();
    throw;
  }
  EndGathering();
}

void LocalScreen::PutGlyph(unsigned char byte) {
  if (wrap_pending_) NewLine();
  Cell& cell = cells_[row_ - 1][column_ - 1];
  cell.byte = static_cast<char>(byte);
  cell.foreground = static_cast<unsigned char>(foreground_);
  cell.background = static_cast<unsigned char>(background_);
  Emit(Cp437ToUtf8()[byte]);
  if (column_ == kColumns) {
    wrap_pending_ = true;
  } else {
    ++column_;
  }
}

void LocalScreen::Scroll() {
  for (int row = top_; row < bottom_; ++row) cells_[row - 1] = cells_[row];
  cells_[bottom_ - 1].fill(BlankCell());
}

LocalScreen::Cell LocalScreen::BlankCell() const {
  Cell blank;
  blank.foreground = static_cast<unsigned char>(foreground_);
  blank.background = static_cast<unsigned char>(background_);
  return blank;
}

void LocalScreen::MoveToNextRow() {
  wrap_pending_ = false;
  column_ = 1;
  if (row_ == bottom_) {
    Scroll();
  } else if (row_ < kRows) {
    ++row_;
  }
}

void LocalScreen::NewLine() {
  MoveToNextRow();
  Emit("\r\n");
}

void LocalScreen::Locate(int row, int column) {
  row_ = std::clamp(row, 1, kRows);
  column_ = std::clamp(column, 1, kColumns);
  wrap_pending_ = false;
  MoveCursorOnTerminal();
}

void LocalScreen::RestoreCursor(const Cursor& cursor) {
  Locate(cursor.row, cursor.column);
  wrap_pending_ = cursor.wrap_pending;
}

void LocalScreen::TabTo(int column) {
  column = std::clamp(column, 1, kColumns);
  if (wrap_pending_ || column_ > column) NewLine();
  column_ = column;
  MoveCursorOnTerminal();
}

void LocalScreen::SetWindow(int top, int bottom) {
  top_ = std::clamp(top, 1, kRows);
  bottom_ = std::clamp(bottom, top_, kRows);
  if (row_ < top_ || row_ > bottom_) {
    row_ = top_;
    column_ = 1;
    wrap_pending_ = false;
  }
  SendRegion();
}

void LocalScreen::ClearRows(int first, int last) {
  for (int row = first; row <= last; ++row) cells_[row - 1].fill(BlankCell());
}

void LocalScreen::ClearWindow() {
  ClearRows(top_, bottom_);
  SendColour();
  std::string erase;
  int last_physical = 0;
  for (int row = top_; row <= bottom_; ++row) {
    const int physical = PhysicalRow(row);
    if (physical == last_physical) continue;
    last_physical = physical;
    char text[48];
    std::snprintf(text, sizeof text, "\x1b[%d;1H\x1b[2K", physical);
    erase += text;
  }
  Emit(erase);
  row_ = top_;
  column_ = 1;
  wrap_pending_ = false;
  MoveCursorOnTerminal();
}

void LocalScreen::ClearAll() {
  ClearRows(1, kRows);
  SendColour();
  Emit("\x1b[2J");
  row_ = top_;
  column_ = 1;
  wrap_pending_ = false;
  MoveCursorOnTerminal();
}

void LocalScreen::ShowCursor(bool visible) {
  cursor_visible_ = visible;
  Emit(visible ? "\x1b[?25h" : "\x1b[?25l");
}

void LocalScreen::WriteAnsiLine(std::string_view line) {
  // The picture's escape sequences and the controls a screen obeys go through for the terminal to
  // act on, every other byte as its glyph: the same bytes a caller on a UTF-8 terminal gets.
  std::string bytes;
  AppendUtf8Text(line, bytes);
  bytes += "\r\n";
  Emit(bytes);
  MoveToNextRow();
}

void LocalScreen::EndAnsiPicture() {
  SendColour();
}

std::string LocalScreen::RowText(int row) const {
  std::string text;
  for (const Cell& cell : cells_[row - 1]) text += cell.byte;
  return text;
}

int LocalScreen::ForegroundAt(int row, int column) const {
  return cells_[row - 1][column - 1].foreground;
}

int LocalScreen::BackgroundAt(int row, int column) const {
  return cells_[row - 1][column - 1].background;
}

}  // namespace dustmarrow
