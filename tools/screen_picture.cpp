// screen_picture: draws what a caller's terminal shows after receiving some bytes from the door,
// as the SVG pictures of the sysop's guide (docs/) are drawn.
//
//   screen_picture [--text] [--rows N] [FILE]
//
// Reads FILE (standard input without one), writes the SVG picture to standard output, or with
// --text the screen's rows as UTF-8 text. The picture shows N rows, or the rows down to the last
// one in use.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "tools/screen_svg.h"
#include "tools/terminal_screen.h"

int main(int argc, char** argv) {
  bool text = false;
  int rows = 0;
  std::string path;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--text") {
      text = true;
    } else if (argument == "--rows" && i + 1 < argc) {
      rows = std::atoi(argv[++i]);
    } else if (path.empty() && argument.front() != '-') {
      path = argument;
    } else {
      std::cerr << "usage: screen_picture [--text] [--rows N] [FILE]\n";
      return 2;
    }
  }
  std::string bytes;
  if (path.empty()) {
    bytes.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  } else {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      std::cerr << "screen_picture: cannot open " << path << '\n';
      return 1;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  dustmarrow::TerminalScreen screen;
  screen.Feed(bytes);
  if (rows <= 0 || rows > screen.Rows()) rows = std::max(1, screen.UsedRows());
  if (text) {
    for (int row = 0; row < rows; ++row) std::cout << screen.RowText(row) << '\n';
  } else {
    std::cout << dustmarrow::ScreenToSvg(screen, rows);
  }
  return 0;
}
