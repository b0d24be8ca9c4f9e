// Paying the Indians to attack another cowboy in the next nightly run.
#pragma once

#include "door/visit.h"

namespace dustmarrow {

void BribeIndians(Visit& visit);

}  // namespace dustmarrow
