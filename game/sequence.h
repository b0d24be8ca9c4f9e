// The game sequence that follows start-up: the title screens, log-on, the mail waiting for the
// caller, the log-on line of the newspaper, and the main menu.
#pragma once

#include "door/visit.h"

namespace dustmarrow {

// Never returns: the visit ends inside the menu or through a guard.
[[noreturn]] void GameSequence(Visit& visit);

}  // namespace dustmarrow
