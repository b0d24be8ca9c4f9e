// Screen pieces several screens of the game are made of.
#pragma once

#include <string_view>

#include "door/visit.h"

namespace dustmarrow {

// A bracketed choice such as "[F]ight": `opening` (the indent and the "[") and the "]" in the
// bracket colour, the key and the rest of its word in the text colour. No line end: some lines
// hold two choices.
void SendChoice(Visit& v, std::string_view opening, std::string_view key, std::string_view rest,
                int bracket_colour, int text_colour);

// A line of its own holding one bracketed choice.
void ChoiceLine(Visit& v, std::string_view opening, std::string_view key, std::string_view rest,
                int bracket_colour, int text_colour);

}  // namespace dustmarrow
