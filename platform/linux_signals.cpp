#include "platform/linux_signals.h"

#include <csignal>
#include <iterator>

namespace dustmarrow {
namespace {

volatile std::sig_atomic_t g_hang_up = 0;
volatile std::sig_atomic_t g_terminate = 0;
volatile std::sig_atomic_t g_resize = 0;

volatile std::sig_atomic_t& FlagOf(SignalFlag flag) {
  switch (flag) {
    case SignalFlag::kHangUp:
      return g_hang_up;
    case SignalFlag::kTerminate:
      return g_terminate;
    case SignalFlag::kResize:
      break;
  }
  return g_resize;
}

void NoteHangUp(int) {
  g_hang_up = 1;
}
void NoteTerminate(int) {
  g_terminate = 1;
}
void NoteResize(int) {
  g_resize = 1;
}

struct Disposition {
  int signal_number;
  void (*handler)(int);
};

// SIGPIPE is ignored rather than caught. SIGQUIT asks the door to stop like SIGTERM: its default
// action would dump core with the cowboy unsaved and the sysop's terminal left raw.
const Disposition kDispositions[] = {
    {SIGHUP, NoteHangUp},     {SIGTERM, NoteTerminate}, {SIGINT, NoteTerminate},
    {SIGQUIT, NoteTerminate}, {SIGWINCH, NoteResize},   {SIGPIPE, SIG_IGN},
};

}  // namespace

SignalFlags::SignalFlags() {
  g_hang_up = 0;
  g_terminate = 0;
  g_resize = 0;
  static_assert(std::size(kDispositions) == sizeof previous_ / sizeof previous_[0]);
  for (std::size_t i = 0; i < std::size(kDispositions); ++i) {
    struct sigaction action {};
    action.sa_handler = kDispositions[i].handler;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a signal must wake a poll or a waitpid so that the door sees it at once.
    action.sa_flags = 0;
    sigaction(kDispositions[i].signal_number, &action, &previous_[i]);
  }
}

SignalFlags::~SignalFlags() {
  for (std::size_t i = 0; i < std::size(kDispositions); ++i) {
    sigaction(kDispositions[i].signal_number, &previous_[i], nullptr);
  }
}

bool SignalFlags::Take(SignalFlag flag) {
  volatile std::sig_atomic_t& raised = FlagOf(flag);
  // Tested before it is cleared: a signal between the two is merged with the one being taken,
  // never lost.
  if (raised == 0) return false;
  raised = 0;
  return true;
}

bool SignalFlags::Raised(SignalFlag flag) {
  return FlagOf(flag) != 0;
}

bool SignalFlags::AnyRaised() {
  return g_hang_up != 0 || g_terminate != 0 || g_resize != 0;
}

void SignalFlags::Raise(SignalFlag flag) {
  FlagOf(flag) = 1;
}

sigset_t SignalFlags::Watched() {
  sigset_t signals;
  sigemptyset(&signals);
  for (const Disposition& disposition : kDispositions) {
    if (disposition.handler != SIG_IGN) sigaddset(&signals, disposition.signal_number);
  }
  return signals;
}

}  // namespace dustmarrow
