// Code page 437 as a UTF-8 terminal shows it: the game's 8-bit text is kept as it is everywhere
// else, and turned into Unicode only on its way to the sysop's screen.
#pragma once

#include <array>
#include <string>

namespace dustmarrow {

// The UTF-8 form of each of the 256 bytes. Bytes 0 to 31 and 127 are given their glyphs (the
// smiley, the arrows, the house), so that no byte of a data file can act as a control character
// on the sysop's terminal; the screen handles the few control characters it obeys before this.
const std::array<std::string, 256>& Cp437ToUtf8();

}  // namespace dustmarrow
