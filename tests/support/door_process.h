// Runs the built dustmarrow program for an end-to-end test: in a game directory of the test's,
// with the sysop's terminal a pseudo-terminal the test reads and types into, and the caller's
// line the other end of a second pseudo-terminal that DUSTMARROW_COM1 points the door at. Every
// wait has a deadline, so a test fails instead of hanging.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/program_command.h"

namespace dustmarrow::testing {

// The directory the build puts the programs in.
inline std::filesystem::path ProgramDirectory() {
  const char* bin = std::getenv("DUSTMARROW_BIN");
  return std::filesystem::absolute(bin != nullptr ? std::filesystem::path(bin)
                                                  : std::filesystem::path("build/bin"));
}

class DoorProcess {
 public:
  struct Options {
    std::filesystem::path directory;     // the game directory: the door's working directory
    std::vector<std::string> arguments;  // the command line, e.g. {"LOCAL"} or {door_info_path}
    bool local_terminal = true;          // a terminal for the sysop; else stdin/stdout /dev/null
    bool caller_line = false;            // a pseudo-terminal as COM1 for a remote caller
    std::vector<std::pair<std::string, std::string>> environment;
    std::string program = "dustmarrow";
  };

  explicit DoorProcess(const Options& options) {
    if (options.caller_line) OpenCallerLine();
    const std::string program = (ProgramDirectory() / options.program).string();
    struct winsize size {};
    size.ws_row = 25;
    size.ws_col = 80;
    if (options.local_terminal) {
      pid_ = forkpty(&sysop_, nullptr, nullptr, &size);
    } else {
      pid_ = fork();
    }
    if (pid_ == 0) {
      if (!options.local_terminal) {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
      }
      if (::chdir(options.directory.c_str()) != 0) _exit(126);
      ::setenv("TERM", "xterm", 1);
      if (options.caller_line) ::setenv("DUSTMARROW_COM1", caller_name_.c_str(), 1);
      for (const auto& [name, value] : options.environment)
        ::setenv(name.c_str(), value.c_str(), 1);
      std::vector<std::string> words = ProgramCommand(program, options.arguments);
      std::vector<char*> argv = ArgumentPointers(words);
      ::execvp(argv[0], argv.data());
      _exit(127);
    }
  }

  ~DoorProcess() {
    if (pid_ > 0 && !exit_status_) {
      ::kill(pid_, SIGKILL);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
    if (sysop_ >= 0) ::close(sysop_);
    if (caller_ >= 0) ::close(caller_);
  }

  DoorProcess(const DoorProcess&) = delete;
  DoorProcess& operator=(const DoorProcess&) = delete;

  // ---- The caller ----
  void CallerTypes(std::string_view bytes) { WriteAll(caller_, bytes); }
  // Waits until the caller has received `text` since the last Forget; false at the deadline.
  bool WaitForCaller(std::string_view text, double seconds = 20) {
    return WaitFor(caller_bytes_, caller_seen_, text, seconds);
  }
  const std::string& CallerBytes() {
    Pump(0);
    return caller_bytes_;
  }
  // The caller puts the phone down: the door's side of the line hangs up.
  void HangUpCaller() {
    Pump(0);
    if (caller_ >= 0) ::close(caller_);
    caller_ = -1;
  }

  // ---- The sysop ----
  void SysopTypes(std::string_view bytes) { WriteAll(sysop_, bytes); }
  // Reads what comes to the caller for `seconds`, leaving the sysop's terminal unread.
  void ReadOnlyTheCaller(double seconds) {
    const auto deadline = Deadline(seconds);
    while (Clock::now() < deadline) Pump(20, false);
  }
  bool WaitForSysop(std::string_view text, double seconds = 20) {
    return WaitFor(sysop_bytes_, sysop_seen_, text, seconds);
  }
  const std::string& SysopBytes() {
    Pump(0);
    return sysop_bytes_;
  }

  // Later waits look only at what arrives after this. Call it before typing what the awaited
  // reply answers, never after: a quick reply would be forgotten with the rest.
  void Forget() {
    Pump(0);
    caller_seen_ = caller_bytes_.size();
    sysop_seen_ = sysop_bytes_.size();
  }

  // The mode of the sysop's terminal as the door left it (a pseudo-terminal's master reports its
  // slave's).
  struct termios SysopMode() const {
    struct termios mode {};
    ::tcgetattr(sysop_, &mode);
    return mode;
  }

  void Signal(int signal_number) { ::kill(pid_, signal_number); }

  // The exit status once the door has ended, or nothing at the deadline. Without `read_sysop`
  // nothing is read from the sysop's terminal meanwhile, as when nobody looks at it.
  std::optional<int> WaitForExit(double seconds = 20, bool read_sysop = true) {
    const auto deadline = Deadline(seconds);
    while (!exit_status_) {
      int status = 0;
      const pid_t done = ::waitpid(pid_, &status, WNOHANG);
      if (done == pid_) {
        exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        break;
      }
      if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
      Pump(20, read_sysop);
    }
    // Everything the door wrote before it ended is in the terminals still, perhaps more than one
    // read's worth: take all of it, so that what a test looks for after the end is there.
    while (Pump(0, read_sysop)) {
    }
    return exit_status_;
  }

 private:
  using Clock = std::chrono::steady_clock;
  static Clock::time_point Deadline(double seconds) {
    return Clock::now() + std::chrono::milliseconds(static_cast<long>(seconds * 1000));
  }

  void OpenCallerLine() {
    caller_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    // Only the test holds the caller's end: closing it must hang the line up.
    ::fcntl(caller_, F_SETFD, FD_CLOEXEC);
    ::grantpt(caller_);
    ::unlockpt(caller_);
    caller_name_ = ::ptsname(caller_);
    // Raw from the start, so that nothing the caller types is echoed or changed before the door
    // has set the line up itself.
    const int line = ::open(caller_name_.c_str(), O_RDWR | O_NOCTTY);
    struct termios settings {};
    ::tcgetattr(line, &settings);
    ::cfmakeraw(&settings);
    ::tcsetattr(line, TCSANOW, &settings);
    ::close(line);
  }

  static void WriteAll(int fd, std::string_view bytes) {
    while (fd >= 0 && !bytes.empty()) {
      const ssize_t put = ::write(fd, bytes.data(), bytes.size());
      if (put <= 0) return;
      bytes.remove_prefix(static_cast<std::size_t>(put));
    }
  }

  // Reads whatever both terminals have, waiting up to `timeout_ms` for the first bytes; true when
  // some came.
  bool Pump(int timeout_ms, bool sysop = true) {
    pollfd fds[2] = {{sysop ? sysop_ : -1, POLLIN, 0}, {caller_, POLLIN, 0}};
    if (::poll(fds, 2, timeout_ms) <= 0) return false;
    bool got_some = false;
    char buffer[4096];
    for (int i = 0; i < 2; ++i) {
      // A terminal whose door side has closed reports a hang-up, yet its last bytes may not have
      // been counted as readable when poll looked: a read still brings them, and then fails.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
      if (got <= 0) continue;
      (i == 0 ? sysop_bytes_ : caller_bytes_).append(buffer, static_cast<std::size_t>(got));
      got_some = true;
    }
    // Only hang-ups to report: don't spin on them.
    if (!got_some) ::usleep(static_cast<useconds_t>(timeout_ms) * 1000);
    return got_some;
  }

  bool WaitFor(const std::string& bytes, std::size_t& seen, std::string_view text, double seconds) {
    const auto deadline = Deadline(seconds);
    for (;;) {
      const std::size_t at = bytes.find(text, seen);
      if (at != std::string::npos) {
        seen = at + text.size();
        return true;
      }
      if (Clock::now() > deadline) return false;
      Pump(20);
    }
  }

  pid_t pid_ = -1;
  int sysop_ = -1;
  int caller_ = -1;
  std::string caller_name_;
  std::string sysop_bytes_;
  std::string caller_bytes_;
  std::size_t sysop_seen_ = 0;
  std::size_t caller_seen_ = 0;
  std::optional<int> exit_status_;
};

// The caller answers `answer` once `prompt` has arrived; else a failure showing what both screens
// got.
inline ::testing::AssertionResult Answer(DoorProcess& door, const std::string& prompt,
                                         const std::string& answer) {
  if (!door.WaitForCaller(prompt)) {
    return ::testing::AssertionFailure()
           << "no '" << prompt << "' for the caller; it got '" << door.CallerBytes()
           << "', the sysop saw '" << door.SysopBytes() << "'";
  }
  door.CallerTypes(answer + "\r");
  return ::testing::AssertionSuccess();
}

// Today as the door writes it (mm-dd-yyyy), read from the system clock as the door reads it.
inline std::string DateToday() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%m-%d-%Y", &local);
  return text;
}

}  // namespace dustmarrow::testing
