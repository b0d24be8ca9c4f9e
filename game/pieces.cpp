/*
 * Builds a choice from four sends that alternate two colours; callers bring the "[" inside the
 * opening, since just the "]" is added here, and the line variant then ends the line.
 */
#include "game/pieces.h"

namespace dustmarrow {

void SendChoice(Visit& v, std::string_view opening, std::string_view key, std::string_view rest,
                int bracket_colour, int text_colour) {
  v.Send(opening, bracket_colour);
  v.Send(key, text_colour);
  v.Send("]", bracket_colour);
  v.Send(rest, text_colour);
}

void ChoiceLine(Visit& v, std::string_view opening, std::string_view key, std::string_view rest,
                int bracket_colour, int text_colour) {
  SendChoice(v, opening, key, rest, bracket_colour, text_colour);
  v.SendLine();
}

}  // namespace dustmarrow
