// The gun fight, the menu's F command: the challenge, the exchange of fire, and its outcome.
//
// GunFight returns to the menu on every path but a lost fight, which ends the visit through
// ExitToBBS. Both records, the opponent's notice and the news are written only once the fight is
// decided; a visit that ends before then saves the attacker as he stands and leaves the opponent's
// record untouched.
#pragma once

#include "door/visit.h"

namespace dustmarrow {

void GunFight(Visit& visit);

}  // namespace dustmarrow
