// A caller's screen drawn as an SVG picture, as the pictures of the sysop's guide are drawn.
#pragma once

#include <string>

#include "tools/terminal_screen.h"

namespace dustmarrow {

// The top `rows` rows of the screen, one cell 9 by 18 units; the block characters are drawn as
// shapes, so that the picture does not depend on the viewer's fonts.
std::string ScreenToSvg(const TerminalScreen& screen, int rows);

}  // namespace dustmarrow
