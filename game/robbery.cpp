#include "game/robbery.h"

namespace dustmarrow {

// Not open yet: the command redraws the menu.
void RobBank(Visit&) {}

}  // namespace dustmarrow
