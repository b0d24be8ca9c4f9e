#include "maint/console.h"

namespace dustmarrow::maint {
namespace {

// The palette's colour numbers (blue 1, red 4) in the terminal's order (red 1, blue 4).
constexpr char kAnsiDigit[8] = {'0', '4', '2', '6', '1', '5', '3', '7'};

}  // namespace

void Console::Colour(int colour) {
  if (!terminal_) return;
  // The same sequences the door sends a colour caller: bold for the bright half of the palette.
  const char sequence[] = {
      '\x1b', '[', (colour & 8) ? '1' : '0', ';', '3', kAnsiDigit[colour & 7], ';', '4', '0', 'm'};
  out_.write(sequence, sizeof sequence);
}

void Console::Text(std::string_view text) {
  out_ << text;
}

void Console::Line(std::string_view text) {
  // Flushed at every line end, so a log shows how far a run got even if it is killed.
  out_ << text << '\n' << std::flush;
}

void Console::Line(int colour, std::string_view text) {
  Colour(colour);
  Line(text);
}

void Console::ClearScreen() {
  if (terminal_) out_ << "\x1b[2J\x1b[H";
}

void Console::Finish() {
  if (terminal_) out_ << "\x1b[0m" << std::flush;
}

}  // namespace dustmarrow::maint
