#include "game/casino.h"

namespace dustmarrow {

// Not open yet: the command redraws the menu.
void Casino(Visit&) {}

}  // namespace dustmarrow
