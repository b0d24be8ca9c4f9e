// The gun fight: the challenge, the exchange of fire, and its outcome.
#pragma once

#include "door/visit.h"

namespace dustmarrow {

void GunFight(Visit& visit);

}  // namespace dustmarrow
