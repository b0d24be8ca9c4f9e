#include "platform/linux_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <iterator>

#include "platform/line_calls.h"

namespace dustmarrow {
namespace {

volatile std::sig_atomic_t g_hang_up = 0;
volatile std::sig_atomic_t g_terminate = 0;
volatile std::sig_atomic_t g_resize = 0;
// A pipe that every handler writes a byte to, so that a wait polling its other end wakes for a
// signal that arrives just before it sleeps as well as for one that arrives while it sleeps.
volatile std::sig_atomic_t g_wake_read = -1;
volatile std::sig_atomic_t g_wake_write = -1;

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

void Wake() {
  const int saved_errno = errno;
  const char byte = 0;
  // A full pipe is readable already; nothing more is needed then.
  if (g_wake_write >= 0) (void)!::write(g_wake_write, &byte, 1);
  errno = saved_errno;
}

// The wake pipe never takes the place of a standard descriptor the door was started without:
// that would make it look open to whatever asks for it later.
int AboveStandardIo(int descriptor) {
  if (descriptor > STDERR_FILENO) return descriptor;
  const int moved = ::fcntl(descriptor, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  ::close(descriptor);
  return moved;
}

void NoteHangUp(int) {
  g_hang_up = 1;
  Wake();
}
void NoteTerminate(int) {
  g_terminate = 1;
  Wake();
}
void NoteResize(int) {
  g_resize = 1;
  Wake();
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
  int wake[2];
  if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) == 0) {
    const int read_end = AboveStandardIo(wake[0]);
    const int write_end = AboveStandardIo(wake[1]);
    if (read_end >= 0 && write_end >= 0) {
      g_wake_read = read_end;
      g_wake_write = write_end;
    } else {
      ::close(read_end >= 0 ? read_end : write_end);
    }
  }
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
  for (volatile std::sig_atomic_t* end : {&g_wake_write, &g_wake_read}) {
    if (*end >= 0) ::close(*end);
    *end = -1;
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

bool SignalFlags::WaitForRoom(int descriptor, std::int64_t millis, int also_watched) {
  // The wake descriptor, as in the door's own wait: a signal that came after the caller looked
  // at the flags ends the sleep at once instead of leaving it to run out.
  struct pollfd watched[3] = {{descriptor, POLLOUT, 0}};
  nfds_t count = 1;
  const nfds_t wake_slot = count;
  if (g_wake_read >= 0) watched[count++] = {g_wake_read, POLLIN, 0};
  const nfds_t other_slot = count;
  if (also_watched >= 0) watched[count++] = {also_watched, POLLRDHUP, 0};
  const int limit = static_cast<int>(std::min<std::int64_t>(millis, 60 * 60 * 1000));
  if (LineWaited(descriptor, [&watched, count, limit] { return ::poll(watched, count, limit); }) <=
      0) {
    return false;
  }
  if (g_wake_read >= 0 && (watched[wake_slot].revents & POLLIN) != 0) DrainWake();
  return also_watched >= 0 &&
         (watched[other_slot].revents & (POLLHUP | POLLRDHUP | POLLERR | POLLNVAL)) != 0;
}

int SignalFlags::WakeDescriptor() {
  return g_wake_read;
}

void SignalFlags::DrainWake() {
  if (g_wake_read < 0) return;
  // The signals that wrote here are noted in the flags; the bytes only woke the wait. Standard
  // signals do not queue, so one read takes what a few arrivals wrote.
  char bytes[64];
  (void)!::read(g_wake_read, bytes, sizeof bytes);
}

}  // namespace dustmarrow
