// The main menu: the command loop the caller spends the visit in, expert mode and Quit.
#pragma once

#include "door/visit.h"

namespace dustmarrow {

[[noreturn]] void MainMenu(Visit& visit);
void ToggleExpert(Visit& visit);
void QuitGame(Visit& visit);

}  // namespace dustmarrow
