// What the door needs of the machine it runs on: the sysop's terminal, the caller's line, the
// clock, the random source, a wait for input, the signals that end a visit, and a shell; and what
// start-up asks about an inherited descriptor.
// The door reaches the operating system only through these interfaces; LinuxPlatform is the real
// machine and FakePlatform the one tests play whole visits on.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "common/clock.h"
#include "common/random.h"

namespace dustmarrow {

// The terminal dustmarrow was started in. It is absent when standard input or output is not a
// terminal: then output is dropped and no key ever arrives.
class LocalTerminal {
 public:
  virtual ~LocalTerminal() = default;
  virtual bool Present() const = 0;
  // Bytes for the terminal, already encoded (UTF-8 text and escape sequences).
  virtual void Write(std::string_view bytes) = 0;
  // Every byte typed since the last call, without waiting.
  virtual std::string ReadAvailable() = 0;
  // The terminal's rows; 25 when unknown.
  virtual int Rows() = 0;
  // Back to the terminal's normal mode for a shell, and into raw mode again afterwards.
  virtual void Suspend() = 0;
  virtual void Resume() = 0;
};

// A failure of the caller's line itself: it could not be set up, or sending failed for a reason
// other than the other end going away.
class PortError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The caller's line: a serial port (a modem, or a line the board opened and handed down), the
// standard input and output a board made into a pseudo-terminal, or a socket (handed down, or a
// connection the door made back to the board). Each kind speaks bytes both ways and says whether
// the caller is still there; only a serial port has real modem lines behind the carrier and DTR.
class CallerLine {
 public:
  virtual ~CallerLine() = default;
  // Sends every byte. A line whose other end has gone (a modem hang-up, a closed pseudo-terminal,
  // a reset connection) drops the carrier instead of failing; any other failure, a line that
  // takes nothing for too long included, throws PortError.
  virtual void Send(std::string_view bytes) = 0;
  // One received byte, when one is waiting. A line may read ahead what has arrived in one go and
  // hold it, so a wait for input comes only after Receive has returned nothing.
  virtual std::optional<unsigned char> Receive() = 0;
  // Whether the caller is still there: on a serial port carrier detect (bit 7 of the
  // modem-status register), on the other lines until their other end closes or goes.
  virtual bool CarrierDetect() = 0;
  // Sets DTR (bit 0 of the modem-control register) on a serial port, so that the board keeps the
  // call; the other lines have none, and the board keeps the caller by itself.
  virtual void RaiseDtr() = 0;
  // Closes the line; DTR stays as it is, and a line borrowed from the board goes back to it.
  virtual void Close() = 0;
};

// A caller line that wraps another and changes only what is sent and received (telnet, a
// character set): the carrier, DTR and closing are the wrapped line's own.
class FilterLine : public CallerLine {
 public:
  explicit FilterLine(std::unique_ptr<CallerLine> line) : line_(std::move(line)) {}
  bool CarrierDetect() override { return line_->CarrierDetect(); }
  void RaiseDtr() override { line_->RaiseDtr(); }
  void Close() override { line_->Close(); }

 protected:
  CallerLine& Wrapped() { return *line_; }

 private:
  std::unique_ptr<CallerLine> line_;
};

// How start-up asks for the port: the port name ("COM1" to "COM4"), the settings text
// ("COM1:2400,N,8,1,CS,DS,CD") and the register addresses read for it (0 when unknown).
struct PortRequest {
  std::string PortName;
  std::string settings_text;
  int ModemControlPort = 0;
  int ModemStatusPort = 0;
};

// Where the caller is when he is not on a serial port named by the door-information file: the
// ways today's boards hand a door its caller.
struct LineRequest {
  enum class Kind {
    kSerialPort,       // the port of `port`, as the door-information file names it
    kInheritedSerial,  // a serial line the board opened, on `descriptor`
    kStdio,            // standard input and output, a terminal the board made (forkpty)
    kSocket,           // a connected socket the board handed down, on `descriptor`
    kConnect,          // a TCP connection the door makes to `host`:`tcp_port` (loopback only)
  };
  Kind kind = Kind::kSerialPort;
  PortRequest port;
  int descriptor = -1;
  std::string host;
  int tcp_port = 0;
  bool telnet = false;     // the stream carries telnet: commands never reach the game
  bool negotiate = false;  // the door may start telnet option negotiation of its own
};

// What an inherited descriptor is: start-up asks before it decides where the caller is, because
// boards write a socket's number into DOOR32.SYS even when they hand the caller on standard I/O.
enum class DescriptorKind {
  kClosed,           // not open in this process
  kTerminal,         // a terminal (a serial line, a pseudo-terminal)
  kConnectedSocket,  // a stream socket with a peer
  kOtherSocket,      // a socket without a peer (listening, unconnected, datagram)
  kOther,            // a file, a pipe, /dev/null
};

// How start-up asks; the Linux platform answers for this process (ProbeDescriptor), tests from a
// table.
using DescriptorProbe = std::function<DescriptorKind(int descriptor)>;

class Platform {
 public:
  virtual ~Platform() = default;

  virtual LocalTerminal& Terminal() = 0;
  virtual Clock& SystemTime() = 0;
  virtual RandomSource& Random() = 0;
  // Seeds the random source from the time of day.
  virtual void SeedRandom() = 0;
  // Milliseconds from an arbitrary start, never going back; for telling a lone ESC apart from the
  // start of a key sequence.
  virtual std::int64_t MonotonicMillis() = 0;

  // Opens the caller's line of any kind. Throws FileError when the line is not where the request
  // says (naming what was looked for; a serial device that cannot be found or opened with the
  // operating system's error number), PortError when it cannot be set up as asked.
  virtual std::unique_ptr<CallerLine> OpenCallerLine(const LineRequest& request) = 0;

  // Blocks until a key or a received byte may be waiting, a signal arrived, or `timeout_ms` has
  // passed, whichever is first. Never spins.
  virtual void Wait(int timeout_ms) = 0;

  // Signals noted since the last call (a handler only sets a flag; the door acts on it).
  virtual bool TakeHangUp() = 0;     // the line hung up: a lost carrier
  virtual bool TakeTerminate() = 0;  // asked to stop: end the visit silently
  virtual bool TakeResize() = 0;     // the local terminal changed size

  // Runs the sysop's interactive shell on the local terminal and waits until he leaves it.
  // Throws FileError when no shell can be started.
  virtual void RunShell() = 0;

  // One line for the sysop on standard error, after the door has given the terminal back; nothing
  // when standard error is the caller's line, which must never see it.
  virtual void ReportToSysop(std::string_view line) = 0;
};

}  // namespace dustmarrow
