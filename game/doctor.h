// Two commands on the cowboy's own life: the doctor, who sells strength back at 5 gold a point,
// and suicide, which turns the cowboy's record into a free slot and ends the visit.
#pragma once

#include "door/visit.h"

namespace dustmarrow {

// Sells as many points as the gold carried pays for, fractions included; returns to the menu.
void Heal(Visit& visit);

// Returns to the menu unless the caller confirms; then tells the newspaper, puts the free-slot
// values into CurrentPlayer (IndiansHired kept) and never returns: ExitToBBS saves them.
void CommitSuicide(Visit& visit);

}  // namespace dustmarrow
