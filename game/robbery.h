// Robbing the bank, once a visit (`RobAllowance`): 41 tries in 51 end in jail, which takes
// everything the cowboy carries, tells the newspaper and ends the visit; the others carry off up
// to 25000 gold.
#pragma once

#include "door/visit.h"

namespace dustmarrow {

// Returns to the menu, except after the jail, which leaves the door through ExitToBBS.
void RobBank(Visit& visit);

}  // namespace dustmarrow
