// An ordinary terminal of today, as libvterm emulates it, for tests that must see what a caller
// sees: bytes in, rows of text out, and the terminal's answers (to a cursor question) handed back
// as it would send them up the line. Unlike a BBS terminal it does not home the cursor on an
// erase of the screen and takes a form feed for a line feed. In UTF-8 mode it reads UTF-8; in the
// other it shows every byte from A0 up as a character of its own, as an 8-bit terminal does.
#pragma once

#include <vterm.h>

#include <string>
#include <string_view>
#include <utility>

#include "common/cp437.h"

namespace dustmarrow::testing {

class VtermScreen {
 public:
  explicit VtermScreen(bool utf8 = true, int rows = 25, int columns = 80)
      : rows_(rows), columns_(columns), terminal_(vterm_new(rows, columns)) {
    vterm_set_utf8(terminal_, utf8 ? 1 : 0);
    vterm_output_set_callback(terminal_, &VtermScreen::Answer, this);
    screen_ = vterm_obtain_screen(terminal_);
    vterm_screen_reset(screen_, 1);
  }
  ~VtermScreen() { vterm_free(terminal_); }
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  void Feed(std::string_view bytes) {
    if (!bytes.empty()) vterm_input_write(terminal_, bytes.data(), bytes.size());
  }
  // What the terminal sent back since the last call.
  std::string TakeAnswers() { return std::exchange(answers_, {}); }

  // Row `row` (from 1) as UTF-8 text, trailing blanks removed.
  std::string RowText(int row) const {
    std::string text;
    for (int column = 0; column < columns_; ++column) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen_, VTermPos{row - 1, column}, &cell);
      if (cell.chars[0] == static_cast<uint32_t>(-1)) continue;  // the right half of a wide one
      if (cell.chars[0] == 0) {
        text += ' ';
        continue;
      }
      for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
        AppendUtf8(static_cast<char32_t>(cell.chars[i]), text);
      }
    }
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  // Every row, one per line, trailing empty rows left out.
  std::string Text() const {
    std::string text;
    for (int row = 1; row <= rows_; ++row) text += RowText(row) + "\n";
    return text.substr(0, text.find_last_not_of('\n') + 1);
  }
  // Where the cursor stands, from 1.
  int CursorRow() const { return Cursor().row + 1; }
  int CursorColumn() const { return Cursor().col + 1; }

 private:
  static void Answer(const char* bytes, size_t length, void* self) {
    static_cast<VtermScreen*>(self)->answers_.append(bytes, length);
  }
  VTermPos Cursor() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(terminal_), &position);
    return position;
  }

  int rows_;
  int columns_;
  VTerm* terminal_;
  VTermScreen* screen_ = nullptr;
  std::string answers_;
};

}  // namespace dustmarrow::testing
