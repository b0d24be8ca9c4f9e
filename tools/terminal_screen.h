// An ANSI terminal as a caller of the board has one: the bytes the door sends go in, the
// characters and colours on the caller's screen come out. The emulation is libvterm's; this class
// adds only what a board caller's terminal does differently from a VT100: 8-bit text in code page
// 437, a form feed that clears the screen, an erase of the whole screen that also homes the
// cursor, and bold that brightens the colour. Used to draw the pictures of the sysop's guide from
// real sessions and to check in tests what a caller really sees.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;

namespace dustmarrow {

struct ScreenCell {
  unsigned char byte = ' ';   // code page 437; '?' for a character the code page lacks
  char32_t character = U' ';  // the character as the terminal holds it
  int foreground = 7;         // 0-15: 0-7 the normal colours in ANSI order, 8-15 their bright forms
  int background = 0;         // 0-15 likewise
};

// A cell's character as UTF-8.
std::string CellText(const ScreenCell& cell);

class TerminalScreen {
 public:
  explicit TerminalScreen(int rows = 25, int columns = 80);
  ~TerminalScreen();
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  // Bytes in code page 437, as the door sends them to a caller.
  void Feed(std::string_view bytes);
  // Bytes in UTF-8, as a caller whose terminal reads UTF-8 receives them.
  void FeedUtf8(std::string_view bytes);

  int Rows() const { return rows_; }
  int Columns() const { return columns_; }
  const ScreenCell& At(int row, int column) const { return cells_[row * columns_ + column]; }
  // The number of rows from the top down to the last one that shows anything.
  int UsedRows() const;
  // One row as UTF-8 text, trailing blanks removed.
  std::string RowText(int row) const;
  // Where the cursor stands, counted from 0.
  int CursorRow() const;
  int CursorColumn() const;

 private:
  struct Deleter {
    void operator()(VTerm* terminal) const;
  };

  // Hands bytes to libvterm, turning the caller-terminal controls into their VT100 forms.
  void Write(std::string_view utf8);
  void Refresh();

  int rows_;
  int columns_;
  std::unique_ptr<VTerm, Deleter> terminal_;
  std::vector<ScreenCell> cells_;
  // Where a control sequence split across two feeds stands: 0 outside one, 1 after ESC, 2 inside
  // "ESC [" with `parameters_` read so far.
  int sequence_state_ = 0;
  std::string parameters_;
};

}  // namespace dustmarrow
