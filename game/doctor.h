// The doctor, who sells strength back, and the cowboy's own end.
#pragma once

#include "door/visit.h"

namespace dustmarrow {

void Heal(Visit& visit);
void CommitSuicide(Visit& visit);

}  // namespace dustmarrow
