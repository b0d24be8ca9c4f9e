// Robbing the bank, once a visit: loot or jail.
#pragma once

#include "door/visit.h"

namespace dustmarrow {

void RobBank(Visit& visit);

}  // namespace dustmarrow
