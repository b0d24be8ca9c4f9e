// The bank: gold moved between the cowboy's pocket and his account.
#pragma once

#include "door/visit.h"

namespace dustmarrow {

void BankScreen(Visit& visit);

}  // namespace dustmarrow
