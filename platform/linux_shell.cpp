#include "platform/linux_shell.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/errors.h"

namespace dustmarrow {
namespace {

// The banner tells the sysop to type EXIT, but shells know only exit. Shells that read a start-up
// file the door can name get one of the door's own, on descriptor kStartUpDescriptor: it reads
// the system's and the sysop's own start-up files as the shell would have, then makes every other
// spelling of exit an alias of it, and closes the descriptor. Nothing of the sysop's is changed.
constexpr int kStartUpDescriptor = 9;  // a shell's redirections reach descriptors up to 9
constexpr char kStartUpPath[] = "/dev/fd/9";

enum class ShellKind {
  kBash,   // reads the file of --rcfile instead of its own
  kPosix,  // an interactive POSIX shell reads the file $ENV names
  kOther,  // left alone: exit is its word
};

ShellKind KindOf(const std::string& shell) {
  const std::size_t slash = shell.rfind('/');
  const std::string name = slash == std::string::npos ? shell : shell.substr(slash + 1);
  if (name == "bash") return ShellKind::kBash;
  for (const char* posix : {"sh", "dash", "ash", "ksh", "ksh93", "mksh", "posh"}) {
    if (name == posix) return ShellKind::kPosix;
  }
  return ShellKind::kOther;
}

std::string ExitAliases() {
  std::string aliases;
  const std::string exit = "exit";
  for (unsigned mask = 1; mask < 16; ++mask) {
    std::string spelling = exit;
    for (std::size_t i = 0; i < spelling.size(); ++i) {
      if ((mask & (1u << i)) != 0) spelling[i] = static_cast<char>(spelling[i] - 'a' + 'A');
    }
    aliases += "alias " + spelling + "=exit\n";
  }
  return aliases;
}

std::string StartUpText(ShellKind kind) {
  // ENV is handed down to every shell the sysop starts from this one, so the POSIX shell's text
  // gives it back the value he had, and reads his own file as the shell would have (ENV's value
  // undergoes parameter expansion).
  constexpr char kBashStartUp[] = R"(
[ -r /etc/bash.bashrc ] && . /etc/bash.bashrc
[ -r ~/.bashrc ] && . ~/.bashrc
)";
  constexpr char kPosixStartUp[] = R"(
if [ "${DUSTMARROW_SYSOP_ENV+set}" = set ]; then
  ENV=$DUSTMARROW_SYSOP_ENV
  unset DUSTMARROW_SYSOP_ENV
  eval "dustmarrow_env=\"$ENV\""
  [ -r "$dustmarrow_env" ] && . "$dustmarrow_env"
  unset dustmarrow_env
else
  unset ENV
fi
)";
  std::string text = kind == ShellKind::kBash ? kBashStartUp : kPosixStartUp;
  text += ExitAliases();
  text += "exec " + std::to_string(kStartUpDescriptor) + "<&-\n";
  return text;
}

// A file of the door's own start-up text, made before the fork; -1 for a shell that takes none,
// or when none can be made (the shell then starts as the sysop's own).
int StartUpFile(ShellKind kind) {
  if (kind == ShellKind::kOther) return -1;
  const int file = ::memfd_create("dustmarrow-shell-start-up", MFD_CLOEXEC);
  if (file < 0) return -1;
  const std::string text = StartUpText(kind);
  if (::write(file, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    ::close(file);
    return -1;
  }
  return file;
}

// In the child, between fork and exec. The door's handlers would be reset by exec anyway; the
// signals it ignores would not, and a shell that ignores SIGINT cannot be interrupted.
[[noreturn]] void ExecShell(const std::string& shell, int report, int start_up) {
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  for (const int signal_number : {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGPIPE, SIGWINCH}) {
    ::sigaction(signal_number, &standard, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  std::vector<char*> arguments = {const_cast<char*>(shell.c_str())};
  std::string rcfile_option = "--rcfile";
  std::string start_up_path = kStartUpPath;
  if (start_up >= 0) {
    if (start_up == kStartUpDescriptor) {
      ::fcntl(start_up, F_SETFD, 0);
    } else {
      ::dup2(start_up, kStartUpDescriptor);
    }
    if (KindOf(shell) == ShellKind::kBash) {
      arguments.push_back(rcfile_option.data());
      arguments.push_back(start_up_path.data());
    } else {
      if (const char* env = std::getenv("ENV")) ::setenv("DUSTMARROW_SYSOP_ENV", env, 1);
      ::setenv("ENV", kStartUpPath, 1);
    }
  }
  arguments.push_back(nullptr);
  ::execvp(shell.c_str(), arguments.data());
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

  const int start_up = StartUpFile(KindOf(shell));
  terminal.Suspend();
  const pid_t child = ::fork();
  if (child == 0) ExecShell(shell, report[1], start_up);
  const int fork_error = errno;
  ::close(report[1]);
  if (start_up >= 0) ::close(start_up);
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
