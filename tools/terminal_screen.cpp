/*
 * Input is normalised to UTF-8, rewritten where a board terminal departs from a VT100, passed to
 * libvterm and read back into a flat array of cells. Feed converts from code page 437 first and
 * FeedUtf8 skips that step; both end in Write, which calls Refresh, so the cells are current when
 * either returns. UsedRows and RowText read those cells, while the cursor calls ask libvterm
 * directly. Escape sequence progress lives in the object, so a sequence may be split between
 * calls.
 */
#include "tools/terminal_screen.h"

#include <vterm.h>

#include <climits>
#include <map>

#include "common/cp437.h"

namespace dustmarrow {
namespace {

// The one character of a glyph of the table, which is always well formed.
char32_t DecodeUtf8(const std::string& text) {
  Utf8Decoder decoder;
  for (const char byte : text) {
    for (const Utf8Decoder::Piece& piece : decoder.Add(static_cast<unsigned char>(byte))) {
      if (!piece.malformed) return piece.code_point;
    }
  }
  return 0;
}

// The code page 437 byte that shows a character; byte 0 shows as a blank and is left out.
unsigned char Cp437Byte(char32_t c) {
  // Built on the first call and then reused, since Refresh may look up a character for each cell
  // of the screen. If two bytes had the same glyph, emplace would keep the lower one.
  static const std::map<char32_t, unsigned char> kBytes = [] {
    std::map<char32_t, unsigned char> bytes;
    for (int byte = 1; byte < 256; ++byte) {
      bytes.emplace(DecodeUtf8(Cp437ToUtf8()[byte]), static_cast<unsigned char>(byte));
    }
    return bytes;
  }();
  const auto found = kBytes.find(c);
  return found == kBytes.end() ? '?' : found->second;
}

// The nearest of the 16 colours, for a colour given in RGB (a 256-colour or true-colour
// sequence, which no picture of ours sends).
int NearestColour(const VTermScreen* screen, VTermColor colour) {
  vterm_screen_convert_color_to_rgb(screen, &colour);
  int best = 7;
  int best_distance = INT_MAX;
  for (int index = 0; index < 16; ++index) {
    VTermColor candidate;
    vterm_color_indexed(&candidate, static_cast<uint8_t>(index));
    vterm_screen_convert_color_to_rgb(screen, &candidate);
    const int red = candidate.rgb.red - colour.rgb.red;
    const int green = candidate.rgb.green - colour.rgb.green;
    const int blue = candidate.rgb.blue - colour.rgb.blue;
    const int distance = red * red + green * green + blue * blue;
    // The strict comparison gives a tie to the lower index. The largest possible distance is 3 *
    // 255 * 255 = 195075, so index 0 always replaces the starting values.
    if (distance < best_distance) {
      best = index;
      best_distance = distance;
    }
  }
  return best;
}

int ColourIndex(const VTermScreen* screen, const VTermColor& colour, int otherwise) {
  // Defaults are tested first because they also carry an RGB or indexed value, which would
  // otherwise be matched as if the caller had chosen it.
  if (VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour)) return otherwise;
  if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx < 16) return colour.indexed.idx;
  return NearestColour(screen, colour);
}

}  // namespace

std::string CellText(const ScreenCell& cell) {
  std::string text;
  AppendUtf8(cell.character, text);
  return text;
}

// Also frees the screen and state layers got from the vterm_obtain calls, so those pointers are
// never freed separately.
void TerminalScreen::Deleter::operator()(VTerm* terminal) const {
  vterm_free(terminal);
}

TerminalScreen::TerminalScreen(int rows, int columns)
    : rows_(rows),
      columns_(columns),
      terminal_(vterm_new(rows, columns)),
      cells_(static_cast<std::size_t>(rows * columns)) {
  vterm_set_utf8(terminal_.get(), 1);
  vterm_screen_reset(vterm_obtain_screen(terminal_.get()), 1);
}

TerminalScreen::~TerminalScreen() = default;

void TerminalScreen::Feed(std::string_view bytes) {
  std::string utf8;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    // ASCII goes through unchanged so that ESC, CR and other controls still act as controls; byte
    // 0xDB, the full block, becomes three UTF-8 bytes.
    if (byte < 0x80) {
      utf8 += c;
    } else {
      utf8 += Cp437ToUtf8()[byte];
    }
  }
  Write(utf8);
}

void TerminalScreen::FeedUtf8(std::string_view bytes) {
  Write(bytes);
}

void TerminalScreen::Write(std::string_view utf8) {
  // A board caller's terminal clears the screen and homes the cursor on a form feed, and homes it
  // after "ESC [2J" too; a VT100 takes the first for a line feed and leaves the cursor where it
  // stood after the second.
  std::string out;
  for (const char c : utf8) {
    if (c == '\f') {
      out += "\x1b[2J\x1b[H";
      continue;
    }
    out += c;
    if (c == '\x1b') {
      // An ESC restarts the tracking from any state, dropping an unfinished sequence.
      sequence_state_ = 1;
    } else if (sequence_state_ == 1) {
      sequence_state_ = c == '[' ? 2 : 0;
      // Control characters below 0x20 inside a sequence neither end it nor join its parameters.
      parameters_.clear();
    } else if (sequence_state_ == 2 && static_cast<unsigned char>(c) >= 0x20) {
      if (c >= 0x40 && c <= 0x7e) {
        // The J is already in the output, so the homing follows the erase. Only the exact
        // parameter "2" counts: "ESC [J" and "ESC [1J" leave the cursor alone.
        if (c == 'J' && parameters_ == "2") out += "\x1b[H";
        sequence_state_ = 0;
      } else {
        parameters_ += c;
      }
    }
  }
  vterm_input_write(terminal_.get(), out.data(), out.size());
  Refresh();
}

void TerminalScreen::Refresh() {
  const VTermScreen* screen = vterm_obtain_screen(terminal_.get());
  for (int row = 0; row < rows_; ++row) {
    for (int column = 0; column < columns_; ++column) {
      VTermScreenCell cell;
      vterm_screen_get_cell(screen, VTermPos{row, column}, &cell);
      ScreenCell& ours = cells_[static_cast<std::size_t>(row * columns_ + column)];
      // An erased cell holds 0 and becomes a blank; combining marks after the first code point are
      // dropped.
      ours.character = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
      ours.byte = ours.character == U' ' ? ' ' : Cp437Byte(ours.character);
      int foreground = ColourIndex(screen, cell.fg, 7);
      int background = ColourIndex(screen, cell.bg, 0);
      // Bold must come before the swap, so that the brightness stays with the text colour: bold
      // red on black goes from 1 to 9, and reversed gives foreground 0 on background 9.
      if (cell.attrs.bold && foreground < 8) foreground += 8;
      if (cell.attrs.reverse) std::swap(foreground, background);
      ours.foreground = foreground;
      ours.background = background;
    }
  }
}

int TerminalScreen::CursorRow() const {
  VTermPos position;
  vterm_state_get_cursorpos(vterm_obtain_state(terminal_.get()), &position);
  return position.row;
}

int TerminalScreen::CursorColumn() const {
  VTermPos position;
  vterm_state_get_cursorpos(vterm_obtain_state(terminal_.get()), &position);
  return position.col;
}

// A blank on a coloured background counts as used, so a blue bar in row 4 gives 5; an empty screen
// gives 0.
int TerminalScreen::UsedRows() const {
  for (int row = rows_ - 1; row >= 0; --row) {
    for (int column = 0; column < columns_; ++column) {
      const ScreenCell& cell = At(row, column);
      if (cell.character != U' ' || cell.background != 0) return row + 1;
    }
  }
  return 0;
}

// Trimming looks at characters alone, so a row that UsedRows counts for its background can come
// back as an empty string.
std::string TerminalScreen::RowText(int row) const {
  int end = columns_;
  while (end > 0 && At(row, end - 1).character == U' ') --end;
  std::string text;
  for (int column = 0; column < end; ++column) text += CellText(At(row, column));
  return text;
}

}  // namespace dustmarrow
