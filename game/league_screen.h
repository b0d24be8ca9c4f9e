// The league's screens, shown only when the game directory is a town of a league (league.json):
// the standings of every town, and a letter to a cowboy of another town. Outside a league the
// door never reaches them.
#pragma once

#include "door/visit.h"

namespace dustmarrow {

// The T command of the menu: every town's cowboys ranked, then each town's standing, paged.
void ShowLeague(Visit& visit);
// From the post office: a letter to a cowboy of another town, as that town last reported him;
// it travels with the next night's packets.
void SendLeagueMail(Visit& visit);

}  // namespace dustmarrow
