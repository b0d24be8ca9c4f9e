#include "platform/linux_terminal.h"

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

namespace dustmarrow {
namespace {

// Full scroll region, default colours, cursor shown: what the shell expects to find.
constexpr char kResetSequence[] = "\x1b[r\x1b[0m\x1b[?25h";

// How long a write to a terminal that takes nothing may wait before its output is dropped.
constexpr int kWriteStallMillis = 5000;

// Kept outside the object because a crash signal handler has to reach them.
struct termios g_normal_mode;
volatile std::sig_atomic_t g_raw = 0;
volatile std::sig_atomic_t g_gone = 0;

// Only async-signal-safe calls: this runs from the crash handler too.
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
  return true;
}

}  // namespace

LinuxTerminal::LinuxTerminal() {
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
  while (Present() && !bytes.empty()) {
    const ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && errno == EAGAIN) {
      // Someone else made the terminal non-blocking; a terminal that stays full for long loses
      // the rest of this write rather than holding up the caller's visit.
      struct pollfd output {
        STDOUT_FILENO, POLLOUT, 0
      };
      if (::poll(&output, 1, kWriteStallMillis) == 0) return;
    } else {
      NoteGone();
    }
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
