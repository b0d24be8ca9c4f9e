#include "platform/serial_line.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "common/errors.h"
#include "platform/crash_restore.h"
#include "platform/serial_device.h"
#include "platform/serial_settings.h"

namespace dustmarrow {
namespace {

struct SpeedEntry {
  long speed;
  speed_t constant;
};

constexpr SpeedEntry kSpeeds[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

// A UART's output buffer. A send that fills it is only woken again when nearly all of it has gone
// out, which at 300 bits per second takes over two minutes.
constexpr long kDeviceBufferBytes = 4096;
constexpr int kStallMarginMillis = 5000;

int StallLimitFor(long speed) {
  return kStallMarginMillis + static_cast<int>(kDeviceBufferBytes * 10 * 1000 / speed);
}

// The other side has gone: a pseudo-terminal whose far end closed, a USB modem unplugged.
bool IsHangUp(int error_number) {
  return error_number == EIO || error_number == ENXIO || error_number == EPIPE;
}

[[noreturn]] void ThrowPortError(const std::string& what, int error_number) {
  throw PortError(what + ": " + std::strerror(error_number));
}

// Closing a serial device with HUPCL set drops DTR, and the modem hangs up on the caller. The
// board must keep the call after the door, however the door ends, so the flag is never left set.
void KeepDtrOnClose(int descriptor) {
  struct termios mode {};
  if (::tcgetattr(descriptor, &mode) != 0 || (mode.c_cflag & HUPCL) == 0) return;
  mode.c_cflag &= ~static_cast<tcflag_t>(HUPCL);
  ::tcsetattr(descriptor, TCSANOW, &mode);
}

void CloseDescriptor(int descriptor) {
  KeepDtrOnClose(descriptor);
  ::close(descriptor);
}

}  // namespace

void SetLineMode(struct termios& mode, const SerialSettings& settings,
                 std::optional<speed_t> speed) {
  mode.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                         IXON | IXOFF | IXANY);
  mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  mode.c_cflag |= CLOCAL | CREAD;
  mode.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS | HUPCL);
  switch (settings.Parity) {
    case 'N':
      mode.c_cflag &= ~static_cast<tcflag_t>(PARENB);
      break;
    case 'E':
      mode.c_cflag |= PARENB;
      mode.c_cflag &= ~static_cast<tcflag_t>(PARODD);
      break;
    case 'O':
      mode.c_cflag |= PARENB | PARODD;
      break;
    default:
      break;
  }
  if (settings.DataBits != 0) {
    static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
    mode.c_cflag &= ~static_cast<tcflag_t>(CSIZE);
    mode.c_cflag |= kSizes[settings.DataBits - 5];
  }
  if (settings.StopBits == 1) mode.c_cflag &= ~static_cast<tcflag_t>(CSTOPB);
  if (settings.StopBits == 2) mode.c_cflag |= CSTOPB;
  // With VMIN 1 a non-blocking read of an empty line fails with EAGAIN, and a read of 0 bytes
  // can only mean a hang-up.
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  if (speed) {
    ::cfsetispeed(&mode, *speed);
    ::cfsetospeed(&mode, *speed);
  }
}

std::optional<speed_t> SpeedConstant(long speed) {
  for (const SpeedEntry& entry : kSpeeds) {
    if (entry.speed == speed) return entry.constant;
  }
  return std::nullopt;
}

namespace {

// The bits per second of a termios constant; the slowest speed the game knows for one this table
// lacks, so that a limit worked out from it errs on the long side.
long SpeedOf(speed_t constant) {
  for (const SpeedEntry& entry : kSpeeds) {
    if (entry.constant == constant) return entry.speed;
  }
  return 300;
}

}  // namespace

std::unique_ptr<SerialLine> OpenSerialLine(const PortRequest& request,
                                           const SerialLineOptions& options) {
  const std::string path = SerialDevicePath(request);
  const std::optional<SerialSettings> settings = ParseSerialSettings(request.settings_text);
  if (!settings) throw PortError("cannot read the port settings \"" + request.settings_text + "\"");
  // A speed no serial port runs at, or none at all, opens the port at the speed it has, as a
  // port opened without a speed always did.
  const std::optional<speed_t> speed = SpeedConstant(settings->Speed);

  const std::string name = request.PortName + " (" + path + ")";
  // Non-blocking, so that the open does not wait for a carrier; it stays so, so that a send to a
  // device that takes nothing can give up instead of hanging the door.
  const int descriptor = LineCalled(LineCall::kOpen, -1, [&path](std::size_t) {
    return ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  });
  if (descriptor < 0) {
    const int error_number = errno;
    const std::string what = "open " + name + ": " + std::strerror(error_number);
    switch (error_number) {
      case ENOENT:
      case ENOTDIR:
      case EISDIR:
      case ENODEV:
      case ENXIO:
      case EIO:  // a /dev/ttySn with no UART behind it
        throw FileError(ENODEV, what);
      case EACCES:
      case EPERM:
        throw FileError(EACCES, what);
      default:
        throw FileError(error_number, what);
    }
  }

  struct termios mode {};
  if (::tcgetattr(descriptor, &mode) != 0) {
    const int error_number = errno;
    ::close(descriptor);
    if (error_number == ENOTTY || error_number == EINVAL) {
      throw FileError(ENODEV, "open " + name + ": not a serial device");
    }
    throw FileError(error_number, "open " + name + ": " + std::strerror(error_number));
  }
  SetLineMode(mode, *settings, speed);
  if (LineCalled(LineCall::kControl, descriptor, [descriptor, &mode](std::size_t) {
        return ::tcsetattr(descriptor, TCSANOW, &mode);
      }) != 0) {
    const int error_number = errno;
    ::close(descriptor);
    ThrowPortError("set up " + name + " as " + request.settings_text, error_number);
  }
  const int stall_limit =
      options.stall_limit_ms > 0
          ? options.stall_limit_ms
          : StallLimitFor(speed ? settings->Speed : SpeedOf(::cfgetospeed(&mode)));
  return std::make_unique<SerialLine>(path, descriptor, stall_limit);
}

SerialLine::SerialLine(std::string path, int descriptor, int stall_limit_ms)
    : path_(std::move(path)),
      watch_(std::make_shared<LineWatch>()),
      stall_limit_ms_(stall_limit_ms) {
  watch_->descriptor = descriptor;
}

SerialLine::~SerialLine() {
  Close();
}

void SerialLine::Send(std::string_view bytes) {
  const int descriptor = watch_->descriptor;
  SendWhole(
      *watch_, {path_, descriptor, stall_limit_ms_, stall_limit_ms_, IsHangUp}, bytes,
      [descriptor](const char* data, std::size_t size) {
        return static_cast<long>(::write(descriptor, data, size));
      },
      stalled_);
}

std::optional<unsigned char> SerialLine::Receive() {
  while (Usable()) {
    if (!received_.Empty()) {
      const unsigned char byte = received_.Take();
      watch_->buffered = !received_.Empty();
      return byte;
    }
    const ssize_t count =
        LineCalled(LineCall::kRead, watch_->descriptor, [this](std::size_t at_most) {
          return ::read(watch_->descriptor, received_.Space(),
                        std::min(at_most, ReceivedBlock::kSize));
        });
    if (count > 0) {
      received_.Filled(static_cast<std::size_t>(count));
      continue;
    }
    if (count == 0) {
      HangUp();
      break;
    }
    const int error_number = errno;  // before the message's allocations can change it
    if (error_number == EAGAIN) break;
    if (IsHangUp(error_number)) {
      HangUp();
      break;
    }
    ThrowPortError("receive from " + path_, error_number);
  }
  return std::nullopt;
}

bool SerialLine::CarrierDetect() {
  if (!Usable()) return false;
  struct pollfd line {
    watch_->descriptor, POLLIN, 0
  };
  const int ready = LineCalled(LineCall::kPoll, watch_->descriptor,
                               [&line](std::size_t) { return ::poll(&line, 1, 0); });
  // A line the door can no longer look at is as good as gone: the visit ends as for a lost
  // carrier, the cowboy saved, instead of waiting on a line nobody can watch.
  if (ready < 0 || (ready > 0 && (line.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)) {
    HangUp();
    return false;
  }
  // A pseudo-terminal has no modem lines: its carrier is there until it hangs up. Once the line
  // has said so it is not asked again, which spares a system call on every pass of every wait.
  if (!modem_lines_) return true;
  int status = 0;
  if (LineCalled(LineCall::kControl, watch_->descriptor, [this, &status](std::size_t) {
        return ::ioctl(watch_->descriptor, TIOCMGET, &status);
      }) == 0) {
    return (status & TIOCM_CAR) != 0;
  }
  if (errno == ENOTTY || errno == EINVAL) {
    modem_lines_ = false;
    return true;
  }
  HangUp();
  return false;
}

void SerialLine::RaiseDtr() {
  int descriptor = watch_->descriptor;
  const bool reopened = descriptor < 0;
  // After Close the device is opened again just for this; the first open of a serial device
  // raises DTR by itself, and the set below makes sure of it.
  if (reopened) descriptor = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return;
  const int dtr = TIOCM_DTR;
  // Fails on a pseudo-terminal (no modem lines) and on a line that has gone; neither matters.
  ::ioctl(descriptor, TIOCMBIS, &dtr);
  if (reopened) CloseDescriptor(descriptor);
}

void SerialLine::Close() {
  if (watch_->descriptor < 0) return;
  const int descriptor = std::exchange(watch_->descriptor, -1);
  if (borrowed_) GiveBackBorrowed();
  CloseDescriptor(descriptor);
}

std::unique_ptr<SerialLine> OpenInheritedSerialLine(int descriptor,
                                                    const SerialLineOptions& options) {
  const std::string name =
      "the caller's serial line (descriptor " + std::to_string(descriptor) + ")";
  const int flags = descriptor < 0 ? -1 : ::fcntl(descriptor, F_GETFL);
  if (flags < 0)
    throw FileError(EBADF, name + ": looked for a serial line, but the descriptor is not open");
  struct termios board_mode {};
  if (::isatty(descriptor) != 1 || ::tcgetattr(descriptor, &board_mode) != 0) {
    throw FileError(ENOTTY, name + ": looked for a serial line, found something else");
  }
  // The device's own name, so that DTR can still be raised after Close.
  std::string path = "/proc/self/fd/" + std::to_string(descriptor);
  char target[4096];
  const ssize_t length = ::readlink(path.c_str(), target, sizeof target - 1);
  if (length > 0) path.assign(target, static_cast<std::size_t>(length));

  // The board may have asked for a hang-up at the last close; the door's close must not be it.
  BorrowedDescriptor borrowed{descriptor, flags, true, board_mode};
  borrowed.mode.c_cflag &= ~static_cast<tcflag_t>(HUPCL);
  // Noted before the first change, so that a crash from here on gives the board its line back.
  if (!BorrowDescriptors(&borrowed, 1)) throw PortError(name + ": a caller's line is open already");
  struct termios mode = board_mode;
  SetLineMode(mode, SerialSettings{}, ::cfgetospeed(&board_mode));
  if (LineCalled(LineCall::kControl, descriptor, [descriptor, &mode, flags](std::size_t) {
        return ::tcsetattr(descriptor, TCSANOW, &mode) != 0
                   ? -1
                   : ::fcntl(descriptor, F_SETFL, flags | O_NONBLOCK);
      }) != 0) {
    const int error_number = errno;
    GiveBackBorrowed();
    ::tcsetattr(descriptor, TCSANOW, &board_mode);  // exactly as it was, HUPCL and all
    ThrowPortError("set up " + name, error_number);
  }
  long speed = 0;
  for (const SpeedEntry& entry : kSpeeds) {
    if (entry.constant == ::cfgetospeed(&board_mode)) speed = entry.speed;
  }
  const int stall_limit =
      options.stall_limit_ms > 0 ? options.stall_limit_ms : StallLimitFor(speed > 0 ? speed : 9600);
  auto line = std::make_unique<SerialLine>(path, descriptor, stall_limit);
  line->GiveBackAtClose();
  return line;
}

}  // namespace dustmarrow
