// The gun shop: the guns of the price list in guns.dat bought, the gun carried sold back. guns.dat
// is installation data the game only reads; it is opened for each purchase or sale and closed
// before the shop returns, and a missing one is created empty (an empty list).
#pragma once

#include "door/visit.h"

namespace dustmarrow {

// The shop's screen; the cowboy's Gold, GunName and GunStrength change on a purchase or a sale.
void GunShop(Visit& visit);

}  // namespace dustmarrow
