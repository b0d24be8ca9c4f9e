// The bank: gold moved between the cowboy's pocket (`Gold`) and his account (`Bank`), out of reach
// of the gun fight. Only `CurrentPlayer` changes; the record follows at the next `SavePlayer`.
#pragma once

#include "door/visit.h"

namespace dustmarrow {

// Shows both balances and performs one deposit or withdrawal per round, until the caller picks
// neither; amounts may carry fractions.
void BankScreen(Visit& visit);

}  // namespace dustmarrow
