#include "platform/stream_line.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>

#include "common/errors.h"
#include "platform/crash_restore.h"
#include "platform/descriptor_probe.h"
#include "platform/linux_signals.h"
#include "platform/monotonic_millis.h"

namespace dustmarrow {
namespace {

constexpr int kStalledLimitMillis = 1000;

// The other end has gone: a pseudo-terminal whose board closed it, a reset or closed connection.
bool IsGone(int error_number) {
  switch (error_number) {
    case EIO:
    case ENXIO:
    case EPIPE:
    case ECONNRESET:
    case ECONNABORTED:
    case ENOTCONN:
    case ETIMEDOUT:
    case EHOSTUNREACH:
    case ENETUNREACH:
    case ENETDOWN:
      return true;
    default:
      return false;
  }
}

int OpenFlags(int descriptor, int wanted_mode, const char* which, const char* use) {
  const int flags = ::fcntl(descriptor, F_GETFL);
  if (flags < 0) {
    throw FileError(EBADF, std::string("the caller's line: ") + which + " is not open");
  }
  const int mode = flags & O_ACCMODE;
  if (mode != O_RDWR && mode != wanted_mode) {
    throw FileError(EBADF, std::string("the caller's line: ") + which + " is not open for " + use);
  }
  return flags;
}

// --- Sockets.

std::string SocketName(int descriptor) {
  return "the caller's socket (descriptor " + std::to_string(descriptor) + ")";
}

std::string KindOf(const struct stat& status) {
  if (S_ISCHR(status.st_mode)) return "a character device";
  if (S_ISFIFO(status.st_mode)) return "a pipe";
  if (S_ISREG(status.st_mode)) return "a file";
  if (S_ISDIR(status.st_mode)) return "a directory";
  return "not a socket";
}

// Each keystroke's echo goes out at once instead of waiting for the caller's acknowledgement of
// the piece before (the door sends a line in several pieces). Not a TCP socket: nothing to do.
void SendWithoutDelay(int descriptor) {
  const int on = 1;
  ::setsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// Connects a new socket to one address of this machine, waiting at most `limit_ms`. Returns the
// descriptor, or -1 with errno set.
int ConnectTo(const struct sockaddr* address, socklen_t length, int limit_ms) {
  const int descriptor =
      ::socket(address->sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (descriptor < 0) return -1;
  if (::connect(descriptor, address, length) == 0) return descriptor;
  if (errno != EINPROGRESS && errno != EINTR) {
    const int error_number = errno;
    ::close(descriptor);
    errno = error_number;
    return -1;
  }
  const std::int64_t deadline = MonotonicNowMillis() + limit_ms;
  for (;;) {
    struct pollfd connecting {
      descriptor, POLLOUT, 0
    };
    const std::int64_t left = deadline - MonotonicNowMillis();
    const int ready = left > 0 ? LineWaited(descriptor,
                                            [&connecting, left] {
                                              return ::poll(&connecting, 1, static_cast<int>(left));
                                            })
                               : 0;
    if (ready < 0 && errno == EINTR) continue;
    int error_number = ETIMEDOUT;
    if (ready > 0) {
      socklen_t size = sizeof error_number;
      if (::getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &error_number, &size) != 0) {
        error_number = errno;
      }
      if (error_number == 0) return descriptor;
    }
    ::close(descriptor);
    errno = error_number;
    return -1;
  }
}

}  // namespace

StreamLine::StreamLine(std::string name, int input, int output, bool socket, Ending ending,
                       int stall_limit_ms)
    : name_(std::move(name)),
      watch_(std::make_shared<LineWatch>()),
      output_(output),
      socket_(socket),
      ending_(ending),
      stall_limit_ms_(stall_limit_ms) {
  watch_->descriptor = input;
}

StreamLine::~StreamLine() {
  Close();
}

long StreamLine::Write(const char* bytes, std::size_t size) {
  // MSG_DONTWAIT instead of O_NONBLOCK on a socket: its flags are shared with the board.
  if (socket_) return ::send(output_, bytes, size, MSG_DONTWAIT | MSG_NOSIGNAL);
  return ::write(output_, bytes, size);
}

long StreamLine::Read(unsigned char* bytes, std::size_t size) {
  if (socket_) return ::recv(watch_->descriptor, bytes, size, MSG_DONTWAIT);
  return ::read(watch_->descriptor, bytes, size);
}

void StreamLine::Send(std::string_view bytes) {
  // Once the other end has let a send time out, the door is on its way out (the error trap still
  // tries to tell the caller); each later send gets only a moment, not the whole limit again.
  const int first_limit =
      stalled_ ? std::min(stall_limit_ms_, kStalledLimitMillis) : stall_limit_ms_;
  SendWhole(
      *watch_, {name_, output_, stall_limit_ms_, first_limit, IsGone}, bytes,
      [this](const char* data, std::size_t size) { return Write(data, size); }, stalled_);
}

std::optional<unsigned char> StreamLine::Receive() {
  while (Usable()) {
    if (!received_.Empty()) {
      const unsigned char byte = received_.Take();
      watch_->buffered = !received_.Empty();
      return byte;
    }
    const long count = LineCalled(LineCall::kRead, watch_->descriptor, [this](std::size_t at_most) {
      return Read(received_.Space(), std::min(at_most, ReceivedBlock::kSize));
    });
    if (count > 0) {
      received_.Filled(static_cast<std::size_t>(count));
      continue;
    }
    if (count == 0) {  // end of file: the other end has closed
      HangUp();
      break;
    }
    const int error_number = errno;  // before the message's allocations can change it
    if (error_number == EAGAIN || error_number == EWOULDBLOCK) break;
    if (IsGone(error_number)) {
      HangUp();
      break;
    }
    throw PortError("receive from " + name_ + ": " + std::strerror(error_number));
  }
  return std::nullopt;
}

bool StreamLine::CarrierDetect() {
  if (!Usable()) return false;
  struct pollfd line[2] = {{watch_->descriptor, POLLIN | POLLRDHUP, 0}, {output_, 0, 0}};
  const nfds_t count = output_ != watch_->descriptor ? 2 : 1;
  const int ready = LineCalled(LineCall::kPoll, watch_->descriptor,
                               [&line, count](std::size_t) { return ::poll(line, count, 0); });
  // A line the door can no longer look at is as good as gone, as on a serial line.
  if (ready < 0) {
    HangUp();
    return false;
  }
  if (ready == 0) return true;
  constexpr short kBroken = POLLERR | POLLNVAL;
  constexpr short kGone = POLLHUP | kBroken;
  if ((line[0].revents & kBroken) != 0 || (count == 2 && (line[1].revents & kGone) != 0)) {
    HangUp();
    return false;
  }
  // The caller's end has closed; what he typed before it still counts (the bytes the line has
  // read already, and those still in the kernel), then the line is gone.
  int waiting = 0;
  if ((line[0].revents & (POLLHUP | POLLRDHUP)) != 0 && received_.Empty() &&
      (LineCalled(LineCall::kControl, watch_->descriptor,
                  [this, &waiting](std::size_t) {
                    return ::ioctl(watch_->descriptor, FIONREAD, &waiting);
                  }) != 0 ||
       waiting == 0)) {
    HangUp();
    return false;
  }
  return true;
}

void StreamLine::Close() {
  const int descriptor = watch_->descriptor;
  if (descriptor < 0) return;
  watch_->descriptor = -1;
  switch (ending_) {
    case Ending::kRestoreStdio:
      GiveBackBorrowed();
      break;
    case Ending::kCloseShared:
      // No shutdown: that would end the connection for the board too, which takes the caller
      // back when the door is done.
      ::close(descriptor);
      break;
    case Ending::kCloseOwn: {
      // The end of file goes after the last byte sent. Unread input left at the close would make
      // the kernel reset the connection, and the board could lose the door's last screen.
      ::shutdown(descriptor, SHUT_WR);
      char unread[4096];
      for (int i = 0; i < 16 && ::recv(descriptor, unread, sizeof unread, MSG_DONTWAIT) > 0; ++i) {
      }
      ::close(descriptor);
      break;
    }
  }
}

std::unique_ptr<StreamLine> OpenStdioLine(const StreamLineOptions& options) {
  const int input_flags = OpenFlags(STDIN_FILENO, O_RDONLY, "standard input", "reading");
  const int output_flags = OpenFlags(STDOUT_FILENO, O_WRONLY, "standard output", "writing");

  BorrowedDescriptor saved[2] = {{STDIN_FILENO, input_flags, false, {}},
                                 {STDOUT_FILENO, output_flags, false, {}}};
  for (BorrowedDescriptor& entry : saved) {
    if (&entry == &saved[1] && saved[0].terminal && SameFile(STDIN_FILENO, STDOUT_FILENO)) {
      continue;  // one terminal: its mode is saved and set once
    }
    entry.terminal =
        ::isatty(entry.descriptor) == 1 && ::tcgetattr(entry.descriptor, &entry.mode) == 0;
  }
  if (!BorrowDescriptors(saved, 2)) {
    throw PortError("the caller's line on standard I/O is already open");
  }

  sigset_t ttou;
  sigset_t previous;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  ::sigprocmask(SIG_BLOCK, &ttou, &previous);
  int failure = 0;
  for (const BorrowedDescriptor& entry : saved) {
    if (entry.terminal) {
      struct termios raw = entry.mode;
      ::cfmakeraw(&raw);
      // With VMIN 1 a non-blocking read of an empty terminal fails with EAGAIN, and a read of
      // 0 bytes can only mean a hang-up.
      raw.c_cc[VMIN] = 1;
      raw.c_cc[VTIME] = 0;
      if (failure == 0 && LineCalled(LineCall::kControl, entry.descriptor, [&](std::size_t) {
                            return ::tcsetattr(entry.descriptor, TCSANOW, &raw);
                          }) != 0) {
        failure = errno;
      }
    }
    if (failure == 0 && LineCalled(LineCall::kControl, entry.descriptor, [&](std::size_t) {
                          return ::fcntl(entry.descriptor, F_SETFL, entry.flags | O_NONBLOCK);
                        }) != 0) {
      failure = errno;
    }
  }
  ::sigprocmask(SIG_SETMASK, &previous, nullptr);
  if (failure != 0) {
    GiveBackBorrowed();
    throw PortError(std::string("set up the caller's line on standard I/O: ") +
                    std::strerror(failure));
  }
  return std::make_unique<StreamLine>("the caller on standard I/O", STDIN_FILENO, STDOUT_FILENO,
                                      false, StreamLine::Ending::kRestoreStdio,
                                      options.stall_limit_ms);
}

std::unique_ptr<StreamLine> OpenSocketLine(int descriptor, const StreamLineOptions& options) {
  const std::string name = SocketName(descriptor);
  if (descriptor < 0 || ::fcntl(descriptor, F_GETFD) < 0) {
    throw FileError(EBADF,
                    name + ": looked for a connected socket, but the descriptor is not open");
  }
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) ThrowFileError("examine", name);
  if (!S_ISSOCK(status.st_mode)) {
    throw FileError(ENOTSOCK, name + ": looked for a connected socket, found " +
                                  (::isatty(descriptor) == 1 ? "a terminal" : KindOf(status)));
  }
  int type = 0;
  socklen_t length = sizeof type;
  if (::getsockopt(descriptor, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM) {
    throw FileError(ENOTSOCK, name +
                                  ": looked for a connected socket, found a socket that is "
                                  "not a stream");
  }
  struct sockaddr_storage peer {};
  socklen_t peer_length = sizeof peer;
  if (::getpeername(descriptor, reinterpret_cast<struct sockaddr*>(&peer), &peer_length) != 0) {
    throw FileError(ENOTCONN, name +
                                  ": looked for a connected socket, found one with no caller "
                                  "connected");
  }
  // The descriptor's own flag, not the board's: a shell the sysop starts must not hold the
  // caller's connection open.
  ::fcntl(descriptor, F_SETFD, ::fcntl(descriptor, F_GETFD) | FD_CLOEXEC);
  SendWithoutDelay(descriptor);
  return std::make_unique<StreamLine>(name, descriptor, descriptor, true,
                                      StreamLine::Ending::kCloseShared, options.stall_limit_ms);
}

std::unique_ptr<StreamLine> ConnectLine(const std::string& host, int port,
                                        const StreamLineOptions& options) {
  const std::string name = host + ":" + std::to_string(port);
  const bool v4 = host == "127.0.0.1";
  const bool v6 = host == "::1" || host == "[::1]";
  const bool either = ::strcasecmp(host.c_str(), "localhost") == 0;
  if (!v4 && !v6 && !either) {
    throw PortError("connect to " + name +
                    ": refused, the door connects only to this machine (127.0.0.1, ::1 or "
                    "localhost)");
  }
  if (port < 1 || port > 65535) {
    throw PortError("connect to " + name + ": a TCP port is a number from 1 to 65535");
  }

  struct sockaddr_in address4 {};
  address4.sin_family = AF_INET;
  address4.sin_port = htons(static_cast<std::uint16_t>(port));
  address4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  struct sockaddr_in6 address6 {};
  address6.sin6_family = AF_INET6;
  address6.sin6_port = htons(static_cast<std::uint16_t>(port));
  address6.sin6_addr = in6addr_loopback;

  int descriptor = -1;
  // "localhost" is this machine whatever /etc/hosts says, and a board may listen on either
  // family under that name: both are tried, IPv4 first.
  if (v4 || either) {
    descriptor = ConnectTo(reinterpret_cast<const struct sockaddr*>(&address4), sizeof address4,
                           options.connect_limit_ms);
  }
  if (descriptor < 0 && (v6 || either)) {
    descriptor = ConnectTo(reinterpret_cast<const struct sockaddr*>(&address6), sizeof address6,
                           options.connect_limit_ms);
  }
  if (descriptor < 0) {
    const int error_number = errno;
    throw FileError(error_number, "connect to " + name + ": " + std::strerror(error_number));
  }
  SendWithoutDelay(descriptor);
  return std::make_unique<StreamLine>("the connection to " + name, descriptor, descriptor, true,
                                      StreamLine::Ending::kCloseOwn, options.stall_limit_ms);
}

}  // namespace dustmarrow
