#include "platform/linux_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <iterator>

#include "platform/crash_restore.h"
#include "platform/linux_signals.h"
#include "platform/monotonic_millis.h"

namespace dustmarrow {
namespace {

// Full scroll region, default colours, cursor shown: what the shell expects to find.
constexpr char kResetSequence[] = "\x1b[r\x1b[0m\x1b[?25h";

// Kept outside the object because a crash signal handler has to reach them.
struct termios g_normal_mode;
volatile std::sig_atomic_t g_raw = 0;
volatile std::sig_atomic_t g_gone = 0;
// Standard output's file status flags from before the door made it non-blocking; -1 while the
// door has not changed them. The flags belong to the open file, which the board or the sysop's
// shell shares, so they go back whenever the terminal is given back.
volatile std::sig_atomic_t g_output_flags = -1;

// A write to the terminal must never block: a sysop's Scroll Lock, a stopped terminal or a
// window nobody reads would hold the door in write() for ever, deaf to signals and to the
// caller's line. Only async-signal-safe calls.
bool MakeOutputNonBlocking() {
  if (g_output_flags >= 0) return true;
  const int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
  if (flags < 0) return false;
  if ((flags & O_NONBLOCK) != 0) return true;  // someone else's doing; theirs to undo
  if (::fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK) != 0) return false;
  g_output_flags = flags;
  return true;
}

void RestoreOutputFlags() {
  if (g_output_flags < 0) return;
  ::fcntl(STDOUT_FILENO, F_SETFL, static_cast<int>(g_output_flags));
  g_output_flags = -1;
}

// Only async-signal-safe calls: this runs from the crash handler too. The reset is written while
// output is still non-blocking: a terminal that takes nothing loses it rather than keeping the
// door from ending.
void LeaveRawMode() {
  if (g_raw == 0) return;
  g_raw = 0;
  if (g_gone == 0) {
    const char* rest = kResetSequence;
    std::size_t left = sizeof kResetSequence - 1;
    while (left > 0) {
      const ssize_t written = ::write(STDOUT_FILENO, rest, left);
      if (written > 0) {
        rest += written;
        left -= static_cast<std::size_t>(written);
      } else if (written < 0 && errno != EINTR) {
        break;
      }
    }
  }
  RestoreOutputFlags();
  while (::tcsetattr(STDIN_FILENO, TCSANOW, &g_normal_mode) != 0 && errno == EINTR) {
  }
}

bool EnterRawMode() {
  struct termios raw = g_normal_mode;
  ::cfmakeraw(&raw);
  // Reads return at once with what is there; Wait and poll do the waiting.
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  while (::tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) {
    if (errno != EINTR) return false;
  }
  g_raw = 1;
  MakeOutputNonBlocking();
  return true;
}

}  // namespace

LinuxTerminal::LinuxTerminal(int stall_limit_ms) : stall_limit_ms_(stall_limit_ms) {
  g_gone = 0;
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) return;
  if (::tcgetattr(STDIN_FILENO, &g_normal_mode) != 0) return;
  present_ = true;

  InstallCrashRestore(LeaveRawMode);
  EnterRawMode();
}

LinuxTerminal::~LinuxTerminal() {
  if (!present_) return;
  LeaveRawMode();
  RemoveCrashRestore(LeaveRawMode);
}

bool LinuxTerminal::Present() const {
  return present_ && g_gone == 0;
}

int LinuxTerminal::InputDescriptor() const {
  return Present() ? STDIN_FILENO : -1;
}

void LinuxTerminal::NoteGone() {
  if (!present_ || g_gone != 0) return;
  g_gone = 1;
  SignalFlags::Raise(SignalFlag::kHangUp);
}

void LinuxTerminal::Write(std::string_view bytes) {
  if (!Present() || bytes.empty()) return;
  // Outside raw mode (the last line after the door has given the terminal back) the flags are
  // borrowed for this write alone.
  const bool borrowed = g_raw == 0 && g_output_flags < 0 && MakeOutputNonBlocking();
  std::int64_t deadline = MonotonicNowMillis() + stall_limit_ms_;
  while (Present() && !bytes.empty()) {
    const ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      deadline = MonotonicNowMillis() + stall_limit_ms_;
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A terminal that has taken nothing for the limit loses what does not fit, and from then
      // on what is written while it is still full, without waiting again. A visit that is ending
      // (asked to stop, or hung up, or its caller gone) does not wait on it at all, neither now
      // nor on its way out, when the flag has been taken.
      if (dropping_) break;
      const std::shared_ptr<LineWatch> line = caller_line_.lock();
      if (SignalFlags::Raised(SignalFlag::kTerminate) || SignalFlags::Raised(SignalFlag::kHangUp) ||
          (line && line->hung_up) || deadline <= MonotonicNowMillis()) {
        dropping_ = true;
        break;
      }
      const std::int64_t left = deadline - MonotonicNowMillis();
      const int caller = line ? line->descriptor : -1;
      if (SignalFlags::WaitForRoom(STDOUT_FILENO, left, caller)) {
        dropping_ = true;  // the caller has gone: the door has his going to see to
        break;
      }
      continue;
    }
    NoteGone();
  }
  if (borrowed) RestoreOutputFlags();
  if (dropping_ && bytes.empty() && Present()) {
    // It takes output again: what it lost is drawn again whole, as after a resize.
    dropping_ = false;
    SignalFlags::Raise(SignalFlag::kResize);
  }
}

std::string LinuxTerminal::ReadAvailable() {
  std::string keys;
  while (Present()) {
    struct pollfd input {
      STDIN_FILENO, POLLIN, 0
    };
    const int ready = ::poll(&input, 1, 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    if ((input.revents & POLLNVAL) != 0) {
      NoteGone();
      break;
    }
    char chunk[256];
    const ssize_t count = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (count > 0) {
      keys.append(chunk, static_cast<std::size_t>(count));
    } else if (count < 0 && errno == EINTR) {
      continue;
    } else if (count < 0 && errno == EAGAIN) {
      break;
    } else {
      // Readable but nothing to read (or EIO): the terminal hung up.
      NoteGone();
    }
  }
  return keys;
}

int LinuxTerminal::Rows() {
  struct winsize size {};
  if (Present() && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0) {
    return size.ws_row;
  }
  return 25;
}

void LinuxTerminal::Suspend() {
  if (present_) LeaveRawMode();
}

void LinuxTerminal::Resume() {
  if (Present()) EnterRawMode();
}

}  // namespace dustmarrow
