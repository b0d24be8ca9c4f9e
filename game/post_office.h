// The post office: letters from cowboy to cowboy, delivered once at the addressee's next log-on.
#pragma once

#include "door/visit.h"

namespace dustmarrow {

void SendMail(Visit& visit);
// Shows and frees every letter addressed to the logged-on caller.
void DeliverMail(Visit& visit);

}  // namespace dustmarrow
