/*
 * Draws the top rows of a terminal screen as an SVG picture. SVG paints later elements over
 * earlier ones, so the order of output matters: a black sheet first, then for each row its
 * coloured backgrounds, then its characters. Neighbouring cells of one colour are joined into
 * runs, which keeps the picture small.
 */
#include "tools/screen_svg.h"

#include <cstdio>

namespace dustmarrow {
namespace {

// In ANSI order, 1 being red and 4 blue, with the bright colours from 8. Cell colours index it
// unchecked, so they must lie in 0 to 15.
constexpr const char* kPalette[16] = {
    "#000000", "#aa0000", "#00aa00", "#aa5500", "#0000aa", "#aa00aa", "#00aaaa", "#aaaaaa",
    "#555555", "#ff5555", "#55ff55", "#ffff55", "#5555ff", "#ff55ff", "#55ffff", "#ffffff",
};

constexpr int kCellWidth = 9;
constexpr int kCellHeight = 18;

// Enough for text between tags; quotes are not escaped, so the result does not suit an attribute
// value.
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

// The extra attributes go in as they are and must begin with a blank. The longest rectangle drawn
// here stays well under the 160 bytes.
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
      // Nine pixels have no even half: the left block covers 0 to 4 and the right one 4 to 8,
      // sharing the middle column.
      out += Rect(x, y, 5, kCellHeight, colour);
      break;
    case 222:
      out += Rect(x + 4, y, kCellWidth - 4, kCellHeight, colour);
      break;
    case 223:
      out += Rect(x, y, kCellWidth, half_height, colour);
      break;
    case 176:
      // The shades let the background already painted below show through.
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
      // Black runs need no rectangle, as the sheet is black. A run over columns 3 to 7 becomes one
      // rectangle at x 27, 45 wide.
      if (background != 0) {
        out += Rect(column * kCellWidth, y, (end - column) * kCellWidth, kCellHeight,
                    kPalette[background]);
      }
      column = end;
    }
    // Then the characters: blocks as shapes, text in runs of one colour.
    for (int column = 0; column < screen.Columns();) {
      const ScreenCell& cell = screen.At(row, column);
      // Blanks are skipped one by one here, so a text run never starts with one.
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
        text += CellText(next);
        ++end;
      }
      // Trailing blanks would only lengthen the run. Each blank cell is one byte of the text, so
      // the two shrink together.
      while (end > column + 1 && screen.At(row, end - 1).byte == ' ') {
        --end;
        text.pop_back();
      }
      // The baseline lies 14 pixels down the 18-pixel cell, leaving room for descenders. The fixed
      // textLength holds the characters to the grid whatever font is found: 5 cells are always 45
      // wide. Preserved space keeps several blanks inside a run from collapsing into one.
      out += "<text x=\"" + std::to_string(column * kCellWidth) + "\" y=\"" +
             std::to_string(y + 14) + "\" fill=\"" + kPalette[cell.foreground] +
             "\" textLength=\"" + std::to_string((end - column) * kCellWidth) +
             "\" lengthAdjust=\"spacingAndGlyphs\" xml:space=\"preserve\">" + XmlEscaped(text) +
             "</text>\n";
      // A run holds at least its first cell, so the loop always moves on.
      column = end;
    }
  }
  out += "</g>\n</svg>\n";
  return out;
}

}  // namespace dustmarrow
