// The sysop's interactive shell, run on the local terminal while the door waits. Private to the
// platform library; the tests run it on a fake terminal.
#pragma once

#include "platform/platform.h"

namespace dustmarrow {

// Runs $SHELL (else /bin/sh) with the terminal in its normal mode and waits until the sysop
// leaves it; the terminal is back in raw mode afterwards, whatever happened. Throws FileError
// with the reason when the shell cannot be started, and with ENOTTY when there is no terminal.
void RunSysopShell(LocalTerminal& terminal);

}  // namespace dustmarrow
