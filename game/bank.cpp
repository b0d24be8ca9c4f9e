#include "game/bank.h"

namespace dustmarrow {

// Not open yet: the command redraws the menu.
void BankScreen(Visit&) {}

}  // namespace dustmarrow
