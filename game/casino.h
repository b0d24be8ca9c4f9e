// The casino's one game: the cowboy bets gold and guesses the house number from 1 to 50; a right
// guess pays 15 times the bet and the bet is kept, a wrong one loses the bet.
#pragma once

#include "door/visit.h"

namespace dustmarrow {

// One game, then back to the menu.
void Casino(Visit& visit);

}  // namespace dustmarrow
