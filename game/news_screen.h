// The N command: the daily newspaper under its heading.
#pragma once

#include "door/visit.h"

namespace dustmarrow {

void ShowNews(Visit& visit);

}  // namespace dustmarrow
