// Paying the Indians to attack another cowboy. The door only takes the order and the gold: the
// order is `IndiansHired` = 1 in the target's record, which the next nightly run carries out. The
// amount and the payer are recorded nowhere.
#pragma once

#include "door/visit.h"

namespace dustmarrow {

// The price is drawn afresh on every visit to the screen. A placed order is written into the
// target's record at once (LastOn today, every other field as read); the offer leaves
// CurrentPlayer's Gold and reaches the file at the next SavePlayer.
void BribeIndians(Visit& visit);

}  // namespace dustmarrow
