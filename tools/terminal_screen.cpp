#include "tools/terminal_screen.h"

#include <algorithm>
#include <cstdio>

#include "common/cp437.h"

namespace dustmarrow {
namespace {

constexpr const char* kPalette[16] = {
    "#000000", "#aa0000", "#00aa00", "#aa5500", "#0000aa", "#aa00aa", "#00aaaa", "#aaaaaa",
    "#555555", "#ff5555", "#55ff55", "#ffff55", "#5555ff", "#ff55ff", "#55ffff", "#ffffff",
};

constexpr int kCellWidth = 9;
constexpr int kCellHeight = 18;

std::vector<int> ParseParameters(std::string_view text) {
  std::vector<int> parameters;
  int value = 0;
  bool any = false;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      value = std::min(value * 10 + (c - '0'), 9999);
      any = true;
    } else if (c == ';') {
      parameters.push_back(any ? value : 0);
      value = 0;
      any = false;
    }
  }
  parameters.push_back(any ? value : 0);
  return parameters;
}

int Parameter(const std::vector<int>& parameters, std::size_t index, int otherwise) {
  return index < parameters.size() && parameters[index] != 0 ? parameters[index] : otherwise;
}

std::string XmlEscaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string Rect(int x, int y, int width, int height, const char* colour, const char* extra = "") {
  char buffer[160];
  std::snprintf(buffer, sizeof buffer,
                "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"%s\"%s/>\n", x, y, width,
                height, colour, extra);
  return buffer;
}

// The block characters of code page 437, drawn as shapes: full, lower half, left half, right
// half, upper half, and the three shades.
bool IsBlock(unsigned char byte) {
  return (byte >= 219 && byte <= 223) || (byte >= 176 && byte <= 178);
}

void DrawBlock(const ScreenCell& cell, int x, int y, std::string& out) {
  const char* colour = kPalette[cell.foreground];
  const int half_height = kCellHeight / 2;
  switch (cell.byte) {
    case 219:
      out += Rect(x, y, kCellWidth, kCellHeight, colour);
      break;
    case 220:
      out += Rect(x, y + half_height, kCellWidth, kCellHeight - half_height, colour);
      break;
    case 221:
      out += Rect(x, y, 5, kCellHeight, colour);
      break;
    case 222:
      out += Rect(x + 4, y, kCellWidth - 4, kCellHeight, colour);
      break;
    case 223:
      out += Rect(x, y, kCellWidth, half_height, colour);
      break;
    case 176:
      out += Rect(x, y, kCellWidth, kCellHeight, colour, " fill-opacity=\"0.25\"");
      break;
    case 177:
      out += Rect(x, y, kCellWidth, kCellHeight, colour, " fill-opacity=\"0.5\"");
      break;
    case 178:
      out += Rect(x, y, kCellWidth, kCellHeight, colour, " fill-opacity=\"0.75\"");
      break;
    default:
      break;
  }
}

}  // namespace

TerminalScreen::TerminalScreen(int rows, int columns)
    : rows_(rows), columns_(columns), cells_(static_cast<std::size_t>(rows * columns)) {}

void TerminalScreen::Feed(std::string_view bytes) {
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    switch (parse_) {
      case Parse::kText:
        if (byte == 27) {
          parse_ = Parse::kEscape;
        } else if (byte == '\r') {
          column_ = 0;
          wrap_pending_ = false;
        } else if (byte == '\n') {
          LineFeed();
        } else if (byte == 8) {
          if (column_ > 0) --column_;
          wrap_pending_ = false;
        } else if (byte == 12) {
          Clear();
        } else if (byte >= 32 || byte == 0) {
          if (byte != 0) Put(byte);
        }
        break;
      case Parse::kEscape:
        if (byte == '[') {
          parse_ = Parse::kControl;
          sequence_.clear();
        } else {
          parse_ = Parse::kText;
        }
        break;
      case Parse::kControl:
        if (byte >= 0x40 && byte <= 0x7e) {
          Sequence(static_cast<char>(byte), ParseParameters(sequence_));
          parse_ = Parse::kText;
        } else {
          sequence_ += static_cast<char>(byte);
        }
        break;
    }
  }
}

void TerminalScreen::Put(unsigned char byte) {
  if (wrap_pending_) {
    column_ = 0;
    LineFeed();
    wrap_pending_ = false;
  }
  ScreenCell& cell = cells_[static_cast<std::size_t>(row_ * columns_ + column_)];
  cell.byte = byte;
  int foreground = foreground_ + (bold_ ? 8 : 0);
  int background = background_;
  if (reverse_) std::swap(foreground, background);
  cell.foreground = foreground;
  cell.background = background % 8;
  if (column_ + 1 < columns_) {
    ++column_;
  } else {
    wrap_pending_ = true;
  }
}

void TerminalScreen::LineFeed() {
  if (row_ + 1 < rows_) {
    ++row_;
    return;
  }
  cells_.erase(cells_.begin(), cells_.begin() + columns_);
  cells_.resize(static_cast<std::size_t>(rows_ * columns_));
}

void TerminalScreen::Clear() {
  std::fill(cells_.begin(), cells_.end(), ScreenCell{});
  row_ = 0;
  column_ = 0;
  wrap_pending_ = false;
}

void TerminalScreen::EraseLine(int mode) {
  const int from = mode == 0 ? column_ : 0;
  const int to = mode == 1 ? column_ + 1 : columns_;
  for (int c = from; c < to && c < columns_; ++c) {
    cells_[static_cast<std::size_t>(row_ * columns_ + c)] = ScreenCell{' ', 7, background_};
  }
}

void TerminalScreen::Sequence(char final_byte, const std::vector<int>& parameters) {
  wrap_pending_ = false;
  switch (final_byte) {
    case 'm':
      Colours(parameters);
      break;
    case 'J':
      Clear();
      break;
    case 'K':
      EraseLine(Parameter(parameters, 0, 0));
      break;
    case 'H':
    case 'f':
      row_ = std::clamp(Parameter(parameters, 0, 1) - 1, 0, rows_ - 1);
      column_ = std::clamp(Parameter(parameters, 1, 1) - 1, 0, columns_ - 1);
      break;
    case 'A':
      row_ = std::max(0, row_ - Parameter(parameters, 0, 1));
      break;
    case 'B':
      row_ = std::min(rows_ - 1, row_ + Parameter(parameters, 0, 1));
      break;
    case 'C':
      column_ = std::min(columns_ - 1, column_ + Parameter(parameters, 0, 1));
      break;
    case 'D':
      column_ = std::max(0, column_ - Parameter(parameters, 0, 1));
      break;
    case 's':
      saved_row_ = row_;
      saved_column_ = column_;
      break;
    case 'u':
      row_ = saved_row_;
      column_ = saved_column_;
      break;
    default:
      break;
  }
}

void TerminalScreen::Colours(const std::vector<int>& parameters) {
  for (const int p : parameters) {
    if (p == 0) {
      foreground_ = 7;
      background_ = 0;
      bold_ = false;
      reverse_ = false;
    } else if (p == 1) {
      bold_ = true;
    } else if (p == 22) {
      bold_ = false;
    } else if (p == 7) {
      reverse_ = true;
    } else if (p == 27) {
      reverse_ = false;
    } else if (p >= 30 && p <= 37) {
      foreground_ = p - 30;
    } else if (p == 39) {
      foreground_ = 7;
    } else if (p >= 40 && p <= 47) {
      background_ = p - 40;
    } else if (p == 49) {
      background_ = 0;
    }
  }
}

int TerminalScreen::UsedRows() const {
  for (int row = rows_ - 1; row >= 0; --row) {
    for (int column = 0; column < columns_; ++column) {
      const ScreenCell& cell = At(row, column);
      if (cell.byte != ' ' || cell.background != 0) return row + 1;
    }
  }
  return 0;
}

std::string TerminalScreen::RowText(int row) const {
  std::string text;
  int end = columns_;
  while (end > 0 && At(row, end - 1).byte == ' ') --end;
  for (int column = 0; column < end; ++column) text += Cp437ToUtf8()[At(row, column).byte];
  return text;
}

std::string ScreenToSvg(const TerminalScreen& screen, int rows) {
  const int width = screen.Columns() * kCellWidth;
  const int height = rows * kCellHeight;
  std::string out;
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) +
         "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) +
         " " + std::to_string(height) + "\">\n";
  out += Rect(0, 0, width, height, kPalette[0]);
  out += "<g font-family=\"DejaVu Sans Mono, Consolas, monospace\" font-size=\"15\">\n";
  for (int row = 0; row < rows && row < screen.Rows(); ++row) {
    const int y = row * kCellHeight;
    // Backgrounds first, in runs of one colour.
    for (int column = 0; column < screen.Columns();) {
      const int background = screen.At(row, column).background;
      int end = column + 1;
      while (end < screen.Columns() && screen.At(row, end).background == background) ++end;
      if (background != 0) {
        out += Rect(column * kCellWidth, y, (end - column) * kCellWidth, kCellHeight,
                    kPalette[background]);
      }
      column = end;
    }
    // Then the characters: blocks as shapes, text in runs of one colour.
    for (int column = 0; column < screen.Columns();) {
      const ScreenCell& cell = screen.At(row, column);
      if (cell.byte == ' ' || IsBlock(cell.byte)) {
        if (cell.byte != ' ') DrawBlock(cell, column * kCellWidth, y, out);
        ++column;
        continue;
      }
      std::string text;
      int end = column;
      while (end < screen.Columns()) {
        const ScreenCell& next = screen.At(row, end);
        if (next.foreground != cell.foreground || IsBlock(next.byte)) break;
        text += Cp437ToUtf8()[next.byte];
        ++end;
      }
      while (end > column + 1 && screen.At(row, end - 1).byte == ' ') {
        --end;
        text.pop_back();
      }
      out += "<text x=\"" + std::to_string(column * kCellWidth) + "\" y=\"" +
             std::to_string(y + 14) + "\" fill=\"" + kPalette[cell.foreground] +
             "\" textLength=\"" + std::to_string((end - column) * kCellWidth) +
             "\" lengthAdjust=\"spacingAndGlyphs\" xml:space=\"preserve\">" + XmlEscaped(text) +
             "</text>\n";
      column = end;
    }
  }
  out += "</g>\n</svg>\n";
  return out;
}

}  // namespace dustmarrow
