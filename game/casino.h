// The casino's one game: guess the number for 15 times the bet.
#pragma once

#include "door/visit.h"

namespace dustmarrow {

void Casino(Visit& visit);

}  // namespace dustmarrow
