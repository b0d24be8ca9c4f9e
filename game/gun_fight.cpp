#include "game/gun_fight.h"

namespace dustmarrow {

// Not open yet: the command redraws the menu.
void GunFight(Visit&) {}

}  // namespace dustmarrow
