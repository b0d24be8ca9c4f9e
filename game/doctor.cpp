#include "game/doctor.h"

namespace dustmarrow {

// Not open yet: the commands redraw the menu.
void Heal(Visit&) {}
void CommitSuicide(Visit&) {}

}  // namespace dustmarrow
