// The nightly run's screen: whole lines in the colours of the game's 16-colour palette, each on
// black. On a terminal the colours are ANSI sequences and the screen can be cleared; when the
// output goes to a log file, a pipe or cron's mail, it is the plain text alone, with no escape
// sequence in it.
#pragma once

#include <ostream>
#include <string_view>

namespace dustmarrow::maint {

class Console {
 public:
  // `terminal`: the output is a terminal that understands the colour and clear sequences.
  Console(std::ostream& out, bool terminal) : out_(out), terminal_(terminal) {}

  // Sets the colour of what follows (9 bright blue, 10 bright green, 11 bright cyan, 12 bright
  // red, 14 yellow, 15 bright white).
  void Colour(int colour);
  // Text without a line end, then the rest of the line.
  void Text(std::string_view text);
  void Line(std::string_view text = {});
  // Text in a colour with a line end: the shape of nearly every line of the run.
  void Line(int colour, std::string_view text);
  void ClearScreen();
  // Leaves a terminal in its own colours again, so that the shell prompt after the run is not
  // left in the last colour of the run.
  void Finish();

 private:
  std::ostream& out_;
  bool terminal_;
};

}  // namespace dustmarrow::maint
