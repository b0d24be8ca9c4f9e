// The gun shop: guns of the price list in guns.dat bought, the gun carried sold back.
#pragma once

#include "door/visit.h"

namespace dustmarrow {

void GunShop(Visit& visit);

}  // namespace dustmarrow
