// The first thing a caller sees: the title screen, then the opening picture the sysop provides
// (OPEN1.ANS for colour callers, OPEN1.ASC for plain-text callers), then a pause.
#pragma once

#include "door/visit.h"

namespace dustmarrow {

void TitleScreen(Visit& visit);
void OpeningScreen(Visit& visit);

}  // namespace dustmarrow
