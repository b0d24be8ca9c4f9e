#include "game/bribe.h"

namespace dustmarrow {

// Not open yet: the command redraws the menu.
void BribeIndians(Visit&) {}

}  // namespace dustmarrow
