// The real machine: the terminal on standard input and output, serial devices through termios,
// signals noted as flags, the sysop's shell. One LinuxPlatform lives for the whole program.
#pragma once

#include <memory>

#include "platform/platform.h"

namespace dustmarrow {

// Builds the real platform: puts the local terminal (when there is one) into raw mode, installs
// the signal handlers, and arranges for the terminal to be restored on every way out, a crash
// signal included. Destroying it restores the terminal.
std::unique_ptr<Platform> MakeLinuxPlatform();

}  // namespace dustmarrow
