#include "platform/linux_platform.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>

#include "filters/telnet_filter.h"
#include "platform/descriptor_probe.h"
#include "platform/line_calls.h"
#include "platform/linux_shell.h"
#include "platform/linux_signals.h"
#include "platform/linux_terminal.h"
#include "platform/monotonic_millis.h"
#include "platform/serial_line.h"
#include "platform/stream_line.h"

namespace dustmarrow {
namespace {

constexpr short kGone = POLLHUP | POLLERR | POLLNVAL;

// The sysop's terminal when standard I/O is the caller's: nothing shown, nothing typed.
class NoTerminal : public LocalTerminal {
 public:
  bool Present() const override { return false; }
  void Write(std::string_view) override {}
  std::string ReadAvailable() override { return {}; }
  int Rows() override { return 25; }
  void Suspend() override {}
  void Resume() override {}
};

class LinuxPlatform : public Platform {
 public:
  explicit LinuxPlatform(const PlatformOptions& options)
      : console_stall_limit_ms_(options.console_stall_limit_ms) {
    if (!options.caller_on_stdio) terminal_.emplace(options.console_stall_limit_ms);
  }

  LocalTerminal& Terminal() override {
    if (terminal_) return *terminal_;
    return no_terminal_;
  }
  Clock& SystemTime() override { return clock_; }
  RandomSource& Random() override { return random_; }
  void SeedRandom() override;
  std::int64_t MonotonicMillis() override;
  std::unique_ptr<CallerLine> OpenCallerLine(const LineRequest& request) override;
  void Wait(int timeout_ms) override;
  bool TakeHangUp() override { return SignalFlags::Take(SignalFlag::kHangUp); }
  bool TakeTerminate() override { return SignalFlags::Take(SignalFlag::kTerminate); }
  bool TakeResize() override { return SignalFlags::Take(SignalFlag::kResize); }
  void RunShell() override { RunSysopShell(Terminal()); }
  void ReportToSysop(std::string_view line) override;

 private:
  std::unique_ptr<CallerLine> OpenSerial(const PortRequest& request);
  std::unique_ptr<CallerLine> Watched(std::unique_ptr<StreamLine> line);
  // The line the wait watches, and the terminal's writes too.
  void WatchLine(const std::shared_ptr<LineWatch>& line) {
    line_ = line;
    if (terminal_) terminal_->WatchCallerLine(line);
  }

  // Declared first so that the terminal is restored before the handlers go.
  SignalFlags signals_;
  std::optional<LinuxTerminal> terminal_;
  NoTerminal no_terminal_;
  SystemClock clock_;
  BasicRandom random_;
  std::weak_ptr<LineWatch> line_;
  // Which file the caller's line is, kept after it is closed: standard error may be the same.
  std::optional<FileIdentity> caller_line_;
  int console_stall_limit_ms_;
};

void LinuxPlatform::SeedRandom() {
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  // Two visits started in the same second still differ by their microseconds; the high bits are
  // folded in because the generator keeps only 24 bits of its seed.
  const std::uint64_t seconds =
      static_cast<std::uint64_t>(SecondsOfDay(clock_.LocalTime(now.tv_sec)));
  const std::uint64_t mixed = seconds * 1000000 + static_cast<std::uint64_t>(now.tv_nsec / 1000);
  random_.Seed(static_cast<std::uint32_t>(mixed ^ (mixed >> 24)));
}

std::int64_t LinuxPlatform::MonotonicMillis() {
  return MonotonicNowMillis();
}

std::unique_ptr<CallerLine> LinuxPlatform::OpenSerial(const PortRequest& request) {
  std::unique_ptr<SerialLine> line = OpenSerialLine(request);
  WatchLine(line->Watch());
  caller_line_ = IdentityOf(line->Watch()->descriptor);
  return line;
}

void LinuxPlatform::ReportToSysop(std::string_view line) {
  const std::optional<FileIdentity> standard_error = IdentityOf(STDERR_FILENO);
  if (!standard_error || standard_error == caller_line_) return;
  std::string text(line);
  text += '\n';
  std::string_view rest = text;
  // Standard error may be a terminal nobody reads, or a log pipe that has stopped: the line is
  // written without blocking and given up after the console's own stall limit, so that the door
  // still ends. The flags are the open file's, shared with the board, and go back at once.
  const int flags = ::fcntl(STDERR_FILENO, F_GETFL);
  const bool borrowed = flags >= 0 && (flags & O_NONBLOCK) == 0 &&
                        ::fcntl(STDERR_FILENO, F_SETFL, flags | O_NONBLOCK) == 0;
  const std::int64_t deadline = MonotonicNowMillis() + console_stall_limit_ms_;
  while (!rest.empty()) {
    const ssize_t written = ::write(STDERR_FILENO, rest.data(), rest.size());
    if (written > 0) {
      rest.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      const std::int64_t left = deadline - MonotonicNowMillis();
      if (left <= 0 || SignalFlags::Raised(SignalFlag::kTerminate)) break;
      SignalFlags::WaitForRoom(STDERR_FILENO, left);
    } else {
      break;
    }
  }
  if (borrowed) ::fcntl(STDERR_FILENO, F_SETFL, flags);
}

std::unique_ptr<CallerLine> LinuxPlatform::OpenCallerLine(const LineRequest& request) {
  std::unique_ptr<CallerLine> line;
  switch (request.kind) {
    case LineRequest::Kind::kSerialPort:
      return OpenSerial(request.port);
    case LineRequest::Kind::kInheritedSerial: {
      std::unique_ptr<SerialLine> serial = OpenInheritedSerialLine(request.descriptor);
      WatchLine(serial->Watch());
      caller_line_ = IdentityOf(serial->Watch()->descriptor);
      return serial;
    }
    case LineRequest::Kind::kStdio:
      if (terminal_) {
        throw PortError(
            "the caller's line on standard I/O needs a platform made without a "
            "local terminal");
      }
      line = Watched(OpenStdioLine());
      break;
    case LineRequest::Kind::kSocket:
      line = Watched(OpenSocketLine(request.descriptor));
      break;
    case LineRequest::Kind::kConnect:
      line = Watched(ConnectLine(request.host, request.tcp_port));
      break;
  }
  if (!line) throw PortError("unknown kind of caller line");
  if (request.telnet) return std::make_unique<TelnetLine>(std::move(line), request.negotiate);
  return line;
}

std::unique_ptr<CallerLine> LinuxPlatform::Watched(std::unique_ptr<StreamLine> line) {
  WatchLine(line->Watch());
  // On standard I/O the caller's end is standard output: what the door writes is his.
  caller_line_ = IdentityOf(line->Watch()->descriptor == STDIN_FILENO ? STDOUT_FILENO
                                                                      : line->Watch()->descriptor);
  return line;
}

void LinuxPlatform::Wait(int timeout_ms) {
  // A signal noted and not yet taken needs no waiting; one arriving from here on wakes the poll
  // through the signals' wake descriptor. (Blocking the signals around the look at the flags
  // would do the same with two more system calls on every pass.)
  if (SignalFlags::AnyRaised()) {
    SignalFlags::DrainWake();
    return;
  }
  struct pollfd watched[3];
  nfds_t count = 0;
  // A descriptor that has hung up stays readable for ever; once that has been reported it is
  // left out, and the wait sleeps out its time instead of returning at once again and again.
  const int keys = terminal_ ? terminal_->InputDescriptor() : -1;
  const nfds_t keys_slot = count;
  if (keys >= 0) watched[count++] = {keys, POLLIN, 0};
  const std::shared_ptr<LineWatch> line = line_.lock();
  // A hang-up the line noticed itself (a read or a send that found the far end gone) ends the
  // next wait at once, that one time, so that the door's look at the carrier comes now and not
  // a whole timeout later.
  if (line && line->hung_up && !line->hang_up_woken) {
    line->hang_up_woken = true;
    return;
  }
  // Bytes the line has read off its descriptor and not handed out yet are waiting input, which
  // the descriptor itself no longer shows.
  if (line && line->buffered && line->descriptor >= 0 && !line->hung_up) return;
  const bool line_watched = line && line->descriptor >= 0 && !line->hung_up;
  const nfds_t line_slot = count;
  if (line_watched) watched[count++] = {line->descriptor, POLLIN, 0};
  const int wake = SignalFlags::WakeDescriptor();
  const nfds_t wake_slot = count;
  if (wake >= 0) watched[count++] = {wake, POLLIN, 0};

  const int ready = LineWaited(line_watched ? line->descriptor : -1, [&watched, count, timeout_ms] {
    return ::poll(watched, count, timeout_ms > 0 ? timeout_ms : 0);
  });
  // A wait that cannot be made (not one a signal ended) would return at once for ever and the
  // door spin on it: the line is given up as gone, and the visit ends as for a lost carrier.
  if (ready < 0 && errno != EINTR && line_watched) {
    line->hung_up = true;
    line->hang_up_woken = true;
  }
  if (ready <= 0) return;
  if (keys >= 0 && (watched[keys_slot].revents & kGone) != 0) terminal_->NoteGone();
  if (line_watched && (watched[line_slot].revents & kGone) != 0) {
    line->hung_up = true;
    line->hang_up_woken = true;
  }
  if (wake >= 0 && (watched[wake_slot].revents & POLLIN) != 0) SignalFlags::DrainWake();
}

}  // namespace

std::unique_ptr<Platform> MakeLinuxPlatform() {
  return MakeLinuxPlatform(PlatformOptions{});
}

std::unique_ptr<Platform> MakeLinuxPlatform(const PlatformOptions& options) {
  return std::make_unique<LinuxPlatform>(options);
}

}  // namespace dustmarrow
