#include "game/gun_shop.h"

namespace dustmarrow {

// Not open yet: the command redraws the menu.
void GunShop(Visit&) {}

}  // namespace dustmarrow
