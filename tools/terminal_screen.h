// An 80-column ANSI terminal as a caller of the board has one: the bytes the door sends go in,
// the characters and colours on the caller's screen come out. It knows what the door and its
// pictures send (the SGR colours, erase and cursor sequences, CR, LF, backspace, form feed) and
// ignores any other sequence. Used to draw the pictures of the sysop's guide from real sessions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dustmarrow {

struct ScreenCell {
  unsigned char byte = ' ';  // code page 437
  int foreground = 7;        // 0-15: 0-7 the normal colours in ANSI order, 8-15 their bright forms
  int background = 0;        // 0-7
};

class TerminalScreen {
 public:
  explicit TerminalScreen(int rows = 25, int columns = 80);

  void Feed(std::string_view bytes);

  int Rows() const { return rows_; }
  int Columns() const { return columns_; }
  const ScreenCell& At(int row, int column) const { return cells_[row * columns_ + column]; }
  // The number of rows from the top down to the last one that shows anything.
  int UsedRows() const;
  // One row as UTF-8 text, trailing blanks removed.
  std::string RowText(int row) const;

 private:
  void Put(unsigned char byte);
  void LineFeed();
  void Clear();
  void EraseLine(int mode);
  void Sequence(char final_byte, const std::vector<int>& parameters);
  void Colours(const std::vector<int>& parameters);

  int rows_;
  int columns_;
  std::vector<ScreenCell> cells_;
  int row_ = 0;
  int column_ = 0;
  bool wrap_pending_ = false;  // the last column was just written: the next character wraps
  int saved_row_ = 0;
  int saved_column_ = 0;
  int foreground_ = 7;
  int background_ = 0;
  bool bold_ = false;
  bool reverse_ = false;
  enum class Parse { kText, kEscape, kControl } parse_ = Parse::kText;
  std::string sequence_;
};

// The screen as an SVG picture, one cell 9 by 18 units; the block characters are drawn as shapes,
// so that the picture does not depend on the viewer's fonts.
std::string ScreenToSvg(const TerminalScreen& screen, int rows);

}  // namespace dustmarrow
