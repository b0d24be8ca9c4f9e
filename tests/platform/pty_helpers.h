// Pseudo-terminals for the platform tests: a pair whose far end the test holds, a child process
// that runs with one as its terminal, and reads that give up after a generous time instead of
// hanging a test on a loaded machine.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace dustmarrow::testing {

// Long enough for any machine; only a broken platform ever waits this long.
constexpr int kGiveUpMillis = 20000;

inline std::int64_t SteadyMillis() {
  struct timespec now {};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// One Wait that `what` must cut short, given the give-up time as its limit: a wait that sleeps
// its limit out has missed it, and the test says so instead of sleeping on into ctest's timeout.
inline ::testing::AssertionResult WokenBy(Platform& platform, const char* what) {
  const std::int64_t deadline = SteadyMillis() + kGiveUpMillis;
  platform.Wait(kGiveUpMillis);
  if (SteadyMillis() < deadline) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "Wait slept through " << what;
}

// The 256 byte values in order: what a line must carry untouched.
inline std::string EveryByteValue() {
  std::string bytes;
  for (int value = 0; value < 256; ++value) bytes += static_cast<char>(value);
  return bytes;
}

// Received bytes, waiting between looks as the door does, until `count` have come.
inline std::string ReceiveBytes(Platform& platform, CallerLine& line, std::size_t count) {
  std::string received;
  const std::int64_t give_up = SteadyMillis() + kGiveUpMillis;
  while (received.size() < count && SteadyMillis() < give_up) {
    if (const std::optional<unsigned char> byte = line.Receive()) {
      received += static_cast<char>(*byte);
    } else {
      platform.Wait(100);
    }
  }
  return received;
}

// Calls of Wait(50) made in half a second. A wait that sleeps makes at most eleven of them (and
// fewer on a busy machine); one that returns at once makes thousands.
inline int WaitsInHalfASecond(Platform& platform) {
  int waits = 0;
  const std::int64_t end = platform.MonotonicMillis() + 500;
  while (platform.MonotonicMillis() < end) {
    platform.Wait(50);
    ++waits;
  }
  return waits;
}

// A pseudo-terminal whose master side the test holds; the slave side is the door's "device".
class PtyPair {
 public:
  PtyPair() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) std::abort();
    slave_path_ = ::ptsname(master_);
  }
  ~PtyPair() { HangUp(); }
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  int Master() const { return master_; }
  const std::string& SlavePath() const { return slave_path_; }
  // Closing the master is the far end hanging up.
  void HangUp() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }

 private:
  int master_ = -1;
  std::string slave_path_;
};

inline void WriteAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && errno != EINTR && errno != EAGAIN) {
      return;
    }
  }
}

// Reads from `descriptor` until `done(read so far)` holds, the other side closes, or the give-up
// time has passed. Returns everything read.
inline std::string ReadUntil(int descriptor, const std::function<bool(const std::string&)>& done) {
  std::string seen;
  const std::int64_t give_up = SteadyMillis() + kGiveUpMillis;
  while (!done(seen) && SteadyMillis() < give_up) {
    struct pollfd input {
      descriptor, POLLIN, 0
    };
    if (::poll(&input, 1, 100) <= 0) continue;
    char chunk[4096];
    const ssize_t count = ::read(descriptor, chunk, sizeof chunk);
    if (count > 0) {
      seen.append(chunk, static_cast<std::size_t>(count));
    } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
      break;
    }
  }
  return seen;
}

inline std::string ReadUntilText(int descriptor, std::string_view marker) {
  return ReadUntil(descriptor, [marker](const std::string& seen) {
    return seen.find(marker) != std::string::npos;
  });
}

inline std::string ReadBytes(int descriptor, std::size_t count) {
  return ReadUntil(descriptor, [count](const std::string& seen) { return seen.size() >= count; });
}

// Everything read from the far side of a terminal, kept across waits, so that a read that brings
// two awaited texts at once loses neither.
class Transcript {
 public:
  explicit Transcript(int descriptor) : descriptor_(descriptor) {}

  // Reads until `marker` appears after the previous marker waited for; false on giving up.
  bool WaitFor(std::string_view marker) {
    std::size_t found = std::string::npos;
    const std::string more = ReadUntil(descriptor_, [&](const std::string& fresh) {
      found = (text_ + fresh).find(marker, from_);
      return found != std::string::npos;
    });
    text_ += more;
    if (found == std::string::npos) return false;
    from_ = found + marker.size();
    return true;
  }
  const std::string& Text() const { return text_; }

 private:
  int descriptor_;
  std::string text_;
  std::size_t from_ = 0;
};

// Ends a forked child with `body`'s result as its exit status: 101 when it threw, so that the
// test sees the failure instead of a second copy of itself running on.
[[noreturn]] inline void EndChildWith(const std::function<int()>& body) {
  int result = 100;
  try {
    result = body();
  } catch (...) {
    result = 101;
  }
  ::_exit(result);
}

// Runs `body` in a child process whose standard input, standard output and controlling terminal
// are a new pseudo-terminal of `rows` rows; the child's exit status is body's result. `master`
// receives the test's end of the terminal.
inline pid_t StartOnPty(int& master, unsigned short rows, const std::function<int()>& body) {
  struct winsize size {};
  size.ws_row = rows;
  size.ws_col = 80;
  const pid_t child = ::forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) std::abort();
  if (child == 0) EndChildWith(body);
  return child;
}

// Keeps reading the child's terminal (so that it never blocks on a full one) until it has ended.
// Returns its wait status, or -1 when it did not end in time.
inline int DrainUntilExit(pid_t child, int master, std::string* output = nullptr) {
  // True while there was something to read.
  const auto read_some = [&](int timeout_ms) {
    struct pollfd input {
      master, POLLIN, 0
    };
    if (::poll(&input, 1, timeout_ms) <= 0) return false;
    char chunk[4096];
    const ssize_t count = ::read(master, chunk, sizeof chunk);
    if (count > 0 && output) output->append(chunk, static_cast<std::size_t>(count));
    if (count > 0) return true;
    ::usleep(10000);  // the slave side has closed: just wait for the exit
    return false;
  };
  const std::int64_t give_up = SteadyMillis() + kGiveUpMillis;
  while (SteadyMillis() < give_up) {
    int status = 0;
    if (::waitpid(child, &status, WNOHANG) == child) {
      // What the child wrote just before it ended may still be waiting.
      while (read_some(0)) {
      }
      return status;
    }
    read_some(50);
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  return -1;
}

}  // namespace dustmarrow::testing
