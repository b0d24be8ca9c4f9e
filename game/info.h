// The read-only screens: the caller's own stats, the list of cowboys with their numbers,
// another cowboy's stats, and the instructions file.
#pragma once

#include "door/visit.h"

namespace dustmarrow {

void ShowStats(Visit& visit);
void ListCowboys(Visit& visit);
void OtherCowboyInfo(Visit& visit);
void ShowInstructions(Visit& visit);

}  // namespace dustmarrow
