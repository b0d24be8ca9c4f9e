#include "game/sequence.h"

#include "door/title.h"
#include "game/menu.h"

namespace dustmarrow {

void GameSequence(Visit& v) {
  TitleScreen(v);
  MainMenu(v);
}

}  // namespace dustmarrow
