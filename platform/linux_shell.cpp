#include "platform/linux_shell.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/errors.h"

namespace dustmarrow {
namespace {

// In the child, between fork and exec. The door's handlers would be reset by exec anyway; the
// signals it ignores would not, and a shell that ignores SIGINT cannot be interrupted.
[[noreturn]] void ExecShell(const std::string& shell, int report) {
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  for (const int signal_number : {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGPIPE, SIGWINCH}) {
    ::sigaction(signal_number, &standard, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  char* const arguments[] = {const_cast<char*>(shell.c_str()), nullptr};
  ::execvp(shell.c_str(), arguments);
  const int error_number = errno;
  while (::write(report, &error_number, sizeof error_number) < 0 && errno == EINTR) {
  }
  ::_exit(127);
}

// The exec error the child sent, or 0 once exec has closed the pipe.
int ReadExecError(int report) {
  int error_number = 0;
  ssize_t count;
  do {
    count = ::read(report, &error_number, sizeof error_number);
  } while (count < 0 && errno == EINTR);
  return count == static_cast<ssize_t>(sizeof error_number) ? error_number : 0;
}

void WaitForChild(pid_t child) {
  int status;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

// A shell with job control moves the terminal to its own process group and should hand it back
// when it leaves; one that was killed does not, and the door, left in the background, would be
// stopped by its next change to the terminal's mode.
void TakeTerminalBack(pid_t own_group) {
  if (!::isatty(STDIN_FILENO) || ::tcgetpgrp(STDIN_FILENO) == own_group) return;
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGTTOU, &ignore, &previous);
  ::tcsetpgrp(STDIN_FILENO, own_group);
  ::sigaction(SIGTTOU, &previous, nullptr);
}

}  // namespace

void RunSysopShell(LocalTerminal& terminal) {
  if (!terminal.Present()) throw FileError(ENOTTY, "start a shell: there is no local terminal");
  const char* configured = std::getenv("SHELL");
  const std::string shell = configured && *configured ? configured : "/bin/sh";

  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) ThrowFileError("start", shell);

  // Ignored from before the fork, so that a Ctrl-C meant for the shell never reaches the door.
  struct sigaction ignore {
  }, previous_interrupt{}, previous_quit{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGINT, &ignore, &previous_interrupt);
  ::sigaction(SIGQUIT, &ignore, &previous_quit);
  const bool foreground = ::isatty(STDIN_FILENO) && ::tcgetpgrp(STDIN_FILENO) == ::getpgrp();

  terminal.Suspend();
  const pid_t child = ::fork();
  if (child == 0) ExecShell(shell, report[1]);
  const int fork_error = errno;
  ::close(report[1]);
  int exec_error = 0;
  if (child > 0) {
    exec_error = ReadExecError(report[0]);
    WaitForChild(child);
  }
  ::close(report[0]);

  ::sigaction(SIGINT, &previous_interrupt, nullptr);
  ::sigaction(SIGQUIT, &previous_quit, nullptr);
  if (foreground) TakeTerminalBack(::getpgrp());
  terminal.Resume();

  const int error_number = child < 0 ? fork_error : exec_error;
  if (error_number != 0) {
    throw FileError(error_number, "start " + shell + ": " + std::strerror(error_number));
  }
}

}  // namespace dustmarrow
