#include "platform/crash_restore.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <iterator>

namespace dustmarrow {
namespace {

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction g_previous_crash_actions[std::size(kCrashSignals)];

// The local terminal and the board's descriptors: room for both, and a spare.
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

BorrowedDescriptor g_borrowed[2];
volatile std::sig_atomic_t g_borrowed_count = 0;

// Only async-signal-safe calls: this runs from the crash handler too. SIGTTOU is held off so that
// a door the board left in a background process group is not stopped by its own tcsetattr.
void RestoreBorrowed() {
  const int count = g_borrowed_count;
  if (count == 0) return;
  g_borrowed_count = 0;
  sigset_t ttou;
  sigset_t previous;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  ::sigprocmask(SIG_BLOCK, &ttou, &previous);
  for (int i = 0; i < count; ++i) {
    const BorrowedDescriptor& entry = g_borrowed[i];
    if (entry.terminal) {
      while (::tcsetattr(entry.descriptor, TCSANOW, &entry.mode) != 0 && errno == EINTR) {
      }
    }
    ::fcntl(entry.descriptor, F_SETFL, entry.flags);
  }
  ::sigprocmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace

bool BorrowDescriptors(const BorrowedDescriptor* borrowed, int count) {
  if (g_borrowed_count != 0 || count < 1 || count > static_cast<int>(std::size(g_borrowed))) {
    return false;
  }
  for (int i = 0; i < count; ++i) g_borrowed[i] = borrowed[i];
  g_borrowed_count = count;
  InstallCrashRestore(RestoreBorrowed);
  return true;
}

void GiveBackBorrowed() {
  RestoreBorrowed();
  RemoveCrashRestore(RestoreBorrowed);
}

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
