#include "game/menu.h"

namespace dustmarrow {

// Until log-on and the menu are built, the visit ends after the title screens.
void MainMenu(Visit& v) { v.ExitToBBS(); }
void ToggleExpert(Visit&) {}
void QuitGame(Visit& v) { v.ExitToBBS(); }

}  // namespace dustmarrow
