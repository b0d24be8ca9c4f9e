// Runs the built dustmarrow program as today's boards start a native door, with the test as the
// caller: on the door's standard input and output (a pseudo-terminal made with forkpty, left in
// its cooked mode as a board leaves it), on an inherited socket, or on a connection the door makes
// back to a one-shot server on 127.0.0.1, or on a serial line the board opened and handed down
// (a pseudo-terminal here). Every wait has a deadline, so a test fails instead of hanging.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/door_process.h"

namespace dustmarrow::testing {

class BoardProcess {
 public:
  enum class Hand { kStdio, kSocket, kConnect, kInheritedSerial };
  struct Options {
    std::filesystem::path directory;
    // "{fd}" becomes the inherited socket's number, "{port}" the server's port.
    std::vector<std::string> arguments;
    Hand hand = Hand::kStdio;
    int socket_descriptor = 5;  // where the door finds the inherited socket or serial line
    // The door's whole environment, when set, instead of the test's own with TERM=xterm.
    std::optional<std::vector<std::pair<std::string, std::string>>> environment;
  };

  explicit BoardProcess(const Options& options) {
    const std::string program = (ProgramDirectory() / "dustmarrow").string();
    int child_end = -1;
    std::string port_text;
    if (options.hand == Hand::kSocket) {
      int ends[2];
      ::socketpair(AF_UNIX, SOCK_STREAM, 0, ends);
      caller_ = ends[0];
      child_end = ends[1];
      ::fcntl(caller_, F_SETFD, FD_CLOEXEC);
    } else if (options.hand == Hand::kInheritedSerial) {
      caller_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
      ::grantpt(caller_);
      ::unlockpt(caller_);
      child_end = ::open(::ptsname(caller_), O_RDWR | O_NOCTTY);
      struct termios settings {};
      ::tcgetattr(child_end, &settings);
      ::cfmakeraw(&settings);
      ::tcsetattr(child_end, TCSANOW, &settings);
    } else if (options.hand == Hand::kConnect) {
      listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
      ::listen(listener_, 1);
      socklen_t length = sizeof address;
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
      port_text = std::to_string(ntohs(address.sin_port));
    }
    std::vector<std::string> arguments;
    for (std::string argument : options.arguments) {
      Replace(argument, "{fd}", std::to_string(options.socket_descriptor));
      Replace(argument, "{port}", port_text);
      arguments.push_back(argument);
    }

    if (options.hand == Hand::kStdio) {
      struct winsize size {};
      size.ws_row = 25;
      size.ws_col = 80;
      pid_ = forkpty(&caller_, nullptr, nullptr, &size);
    } else {
      pid_ = fork();
    }
    if (pid_ == 0) {
      if (options.hand != Hand::kStdio) {
        ::setsid();
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
      }
      if (child_end >= 0) {
        ::dup2(child_end, options.socket_descriptor);
        if (child_end != options.socket_descriptor) ::close(child_end);
      }
      if (::chdir(options.directory.c_str()) != 0) _exit(126);
      if (options.environment) {
        ::clearenv();
        for (const auto& [name, value] : *options.environment) {
          ::setenv(name.c_str(), value.c_str(), 1);
        }
      } else {
        ::setenv("TERM", "xterm", 1);
      }
      std::vector<std::string> words = ProgramCommand(program, arguments);
      std::vector<char*> argv = ArgumentPointers(words);
      ::execvp(argv[0], argv.data());
      _exit(127);
    }
    if (child_end >= 0) ::close(child_end);
  }

  ~BoardProcess() {
    if (pid_ > 0 && !exit_status_) {
      ::kill(pid_, SIGKILL);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
    if (caller_ >= 0) ::close(caller_);
    if (listener_ >= 0) ::close(listener_);
  }
  BoardProcess(const BoardProcess&) = delete;
  BoardProcess& operator=(const BoardProcess&) = delete;

  void CallerTypes(std::string_view bytes) {
    Pump(0);
    while (caller_ >= 0 && !bytes.empty()) {
      const ssize_t put = ::write(caller_, bytes.data(), bytes.size());
      if (put <= 0) return;
      bytes.remove_prefix(static_cast<std::size_t>(put));
    }
  }
  bool WaitForCaller(std::string_view text, double seconds = 20) {
    const auto deadline = Deadline(seconds);
    for (;;) {
      const std::size_t at = bytes_.find(text, seen_);
      if (at != std::string::npos) {
        seen_ = at + text.size();
        return true;
      }
      if (std::chrono::steady_clock::now() > deadline) return false;
      Pump(20);
    }
  }
  const std::string& CallerBytes() {
    Pump(0);
    return bytes_;
  }
  // The caller goes: the board's end of his line is closed.
  void HangUpCaller() {
    Pump(0);
    if (caller_ >= 0) ::close(caller_);
    caller_ = -1;
  }
  void Signal(int signal_number) { ::kill(pid_, signal_number); }

  std::optional<int> WaitForExit(double seconds = 20) {
    const auto deadline = Deadline(seconds);
    while (!exit_status_) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        break;
      }
      if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
      Pump(10);
    }
    // What the door sent before it ended may be more than one read's worth: take all of it.
    while (Pump(0)) {
    }
    return exit_status_;
  }

 private:
  static std::chrono::steady_clock::time_point Deadline(double seconds) {
    return std::chrono::steady_clock::now() +
           std::chrono::milliseconds(static_cast<long>(seconds * 1000));
  }
  static void Replace(std::string& text, std::string_view from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from)) {
      text.replace(at, from.size(), to);
    }
  }

  // Takes the door's connection once it comes, and reads what the caller's end has, waiting up to
  // `timeout_ms` for the first bytes; true when some came.
  bool Pump(int timeout_ms) {
    if (caller_ < 0 && listener_ >= 0) {
      pollfd waiting{listener_, POLLIN, 0};
      if (::poll(&waiting, 1, timeout_ms) > 0) {
        caller_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        ::close(listener_);
        listener_ = -1;
        return true;  // a step on: what the door has sent comes with the next look
      }
      return false;
    }
    if (caller_ < 0) {
      if (timeout_ms > 0) ::usleep(static_cast<useconds_t>(timeout_ms) * 1000);
      return false;
    }
    pollfd fd{caller_, POLLIN, 0};
    if (::poll(&fd, 1, timeout_ms) <= 0) return false;
    // A pseudo-terminal whose door side has closed reports a hang-up, yet its last bytes may not
    // have been counted as readable when poll looked: a read still brings them, and then fails.
    char buffer[4096];
    const ssize_t got = ::read(caller_, buffer, sizeof buffer);
    if (got <= 0) {
      // Only a hang-up to report: don't spin on it.
      ::usleep(static_cast<useconds_t>(timeout_ms) * 1000);
      return false;
    }
    bytes_.append(buffer, static_cast<std::size_t>(got));
    return true;
  }

  pid_t pid_ = -1;
  int caller_ = -1;
  int listener_ = -1;
  std::string bytes_;
  std::size_t seen_ = 0;
  std::optional<int> exit_status_;
};

}  // namespace dustmarrow::testing
