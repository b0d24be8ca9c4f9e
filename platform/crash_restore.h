// Puts the terminal modes the door changed back when the program ends without unwinding: at exit,
// and when a crash signal (a segmentation fault, an abort) kills it. The shell the sysop or the
// board gets back must not be left raw, non-blocking or without a cursor.
#pragma once

#include <termios.h>

namespace dustmarrow {

// Runs from a signal handler: only async-signal-safe calls, and nothing to do (a quick return)
// when there is nothing to put back, because it may run at exit after its owner has restored.
using CrashRestoreFunction = void (*)();

// Registers `restore` to run at exit and on the crash signals until it is removed; installing it
// again while it is registered changes nothing. The handlers are there while anything is
// registered; on a crash every registered function runs, the latest first, and the signal goes on
// to whoever had it before (the default core dump, a sanitizer's report).
void InstallCrashRestore(CrashRestoreFunction restore);
// Takes it off again (not running it); the last one off puts the previous handlers back.
void RemoveCrashRestore(CrashRestoreFunction restore);

// A descriptor of the board's that the door changes while it runs, as the board had it: its file
// status flags (shared with the board, which must not find its line non-blocking) and, for a
// terminal, its mode.
struct BorrowedDescriptor {
  int descriptor;
  int flags;
  bool terminal;
  struct termios mode;
};

// Notes `count` (one or two) descriptors to be given back as they were, by GiveBackBorrowed and,
// until then, at exit and on a crash. False, noting nothing, while others are noted: the door has
// one caller's line.
bool BorrowDescriptors(const BorrowedDescriptor* borrowed, int count);
// Gives back what was noted, first the modes and then the flags, and forgets it.
void GiveBackBorrowed();

}  // namespace dustmarrow
