// Text of a caller's (a cowboy's name) on its way into a file that a board shows with its own
// display codes expanded, such as the score bulletins. A board reads some characters in such a
// file as instructions: Synchronet's @-codes (@EXEC:...@ runs a program, others include files or
// print the user's data), Synchronet's and PCBoard's @X colour codes, the pipe codes of Mystic,
// ENiGMA½, WWIV and Synchronet (|07, Mystic's |UH), the %-MCI codes of ENiGMA½ and Mystic (%UN),
// WWIV's heart codes (Ctrl-C and a digit) and Synchronet's Ctrl-A codes. None of these must come
// from a caller.
#pragma once

#include <string>
#include <string_view>

namespace dustmarrow {

// `text` (code page 437) with every character that starts a board's code replaced by a look-alike
// that starts none: "@" by "ª" (166), "|" by the box-drawing "│" (179), "%" by "÷" (246); and every
// control byte (below 32, and 127) by a blank. Everything else as it stands, one byte for one.
std::string NeutraliseBoardCodes(std::string_view text);

}  // namespace dustmarrow
