#include "platform/crash_restore.h"

#include <signal.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <iterator>

namespace dustmarrow {
namespace {

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction g_previous_crash_actions[std::size(kCrashSignals)];

// The local terminal and the caller's line over standard I/O: room for both, and a spare.
constexpr int kMostRestores = 4;
CrashRestoreFunction volatile g_restores[kMostRestores] = {};
volatile std::sig_atomic_t g_restore_count = 0;

void RunRestores() {
  for (int i = g_restore_count - 1; i >= 0; --i) {
    const CrashRestoreFunction restore = g_restores[i];
    if (restore != nullptr) restore();
  }
}

void RestoreAtExit() {
  RunRestores();
}

void RestoreOnCrash(int signal_number) {
  const int saved_errno = errno;
  RunRestores();
  // A fault raised again by the instruction itself, once this handler returns, goes the same way.
  for (std::size_t i = 0; i < std::size(kCrashSignals); ++i) {
    if (kCrashSignals[i] != signal_number) continue;
    struct sigaction previous = g_previous_crash_actions[i];
    if (previous.sa_handler == SIG_IGN) previous.sa_handler = SIG_DFL;
    ::sigaction(signal_number, &previous, nullptr);
  }
  ::raise(signal_number);
  errno = saved_errno;
}

}  // namespace

void InstallCrashRestore(CrashRestoreFunction restore) {
  static const bool registered = std::atexit(RestoreAtExit) == 0;
  (void)registered;
  const int count = g_restore_count;
  for (int i = 0; i < count; ++i) {
    if (g_restores[i] == restore) return;
  }
  // Only the two above ever register: a third is a fault in the program, not in its input.
  if (count == kMostRestores) std::abort();
  g_restores[count] = restore;
  g_restore_count = count + 1;
  if (count > 0) return;
  for (std::size_t i = 0; i < std::size(kCrashSignals); ++i) {
    struct sigaction action {};
    action.sa_handler = RestoreOnCrash;
    sigemptyset(&action.sa_mask);
    ::sigaction(kCrashSignals[i], &action, &g_previous_crash_actions[i]);
  }
}

void RemoveCrashRestore(CrashRestoreFunction restore) {
  const int count = g_restore_count;
  int found = count;
  for (int i = 0; i < count; ++i) {
    if (g_restores[i] == restore) found = i;
  }
  if (found == count) return;
  // Closed up before the count drops: a crash in between may run a function twice (each is
  // harmless the second time) but never meets a gap.
  for (int i = found; i + 1 < count; ++i) g_restores[i] = g_restores[i + 1];
  g_restore_count = count - 1;
  g_restores[count - 1] = nullptr;
  if (count > 1) return;
  for (std::size_t i = 0; i < std::size(kCrashSignals); ++i) {
    ::sigaction(kCrashSignals[i], &g_previous_crash_actions[i], nullptr);
  }
}

}  // namespace dustmarrow
