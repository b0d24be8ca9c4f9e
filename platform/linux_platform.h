// The real machine: the terminal on standard input and output, serial devices through termios,
// signals noted as flags, the sysop's shell. One LinuxPlatform lives for the whole program.
#pragma once

#include <memory>

#include "platform/platform.h"

namespace dustmarrow {

struct PlatformOptions {
  // Standard input and output are the caller's line, not the sysop's terminal: there is then no
  // local terminal at all (output dropped, no keys), and only OpenCallerLine touches them.
  bool caller_on_stdio = false;
  // How long a write to the sysop's terminal may wait for room before its output is dropped.
  int console_stall_limit_ms = 5000;
};

// Builds the real platform: puts the local terminal (when there is one) into raw mode, installs
// the signal handlers, and arranges for the terminal to be restored on every way out, a crash
// signal included. Destroying it restores the terminal.
std::unique_ptr<Platform> MakeLinuxPlatform();
std::unique_ptr<Platform> MakeLinuxPlatform(const PlatformOptions& options);

}  // namespace dustmarrow
