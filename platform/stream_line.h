// The caller's line when a board of today hands him over: on standard input and output (a
// pseudo-terminal the board made), on a connected socket the board passed down, or on a TCP
// connection the door makes back to the board on this machine. Private to the platform library;
// the tests reach in to shorten how long a send may stall.
#pragma once

#include <memory>
#include <string>

#include "platform/line_calls.h"
#include "platform/platform.h"

namespace dustmarrow {

struct StreamLineOptions {
  // How long Send waits for the other end to take more bytes before it gives up.
  int stall_limit_ms = 30000;
  // How long a connection back to the board may take to be accepted.
  int connect_limit_ms = 10000;
};

class StreamLine : public CallerLine {
 public:
  // What the line does with its descriptors at the end.
  enum class Ending {
    kRestoreStdio,  // standard I/O: give the terminal and the descriptors their modes back
    kCloseShared,   // a socket the board still holds: close only this process's descriptor
    kCloseOwn,      // the door's own connection: end it after the last byte, then close
  };

  StreamLine(std::string name, int input, int output, bool socket, Ending ending,
             int stall_limit_ms);
  ~StreamLine() override;
  StreamLine(const StreamLine&) = delete;
  StreamLine& operator=(const StreamLine&) = delete;

  // Every byte, in order, however slowly the other end takes them; a line that takes nothing
  // for the stall limit throws PortError (after that, for a second), one that has gone drops
  // the carrier.
  void Send(std::string_view bytes) override;
  std::optional<unsigned char> Receive() override;
  // Present until the other end goes (end of file, a reset, a hang-up).
  bool CarrierDetect() override;
  // A stream has no DTR: the board keeps the call by itself.
  void RaiseDtr() override {}
  void Close() override;

  std::shared_ptr<LineWatch> Watch() const { return watch_; }

 private:
  bool Usable() const { return watch_->Usable(); }
  void HangUp() { watch_->hung_up = true; }
  long Write(const char* bytes, std::size_t size);
  long Read(unsigned char* bytes, std::size_t size);

  std::string name_;
  std::shared_ptr<LineWatch> watch_;  // its descriptor is the input
  ReceivedBlock received_;
  int output_;
  bool socket_;
  Ending ending_;
  int stall_limit_ms_;
  bool stalled_ = false;  // the last send timed out
};

// The caller on standard input and output. A terminal there is put into raw mode, output
// processing included (a pseudo-terminal left cooked turns every line end into "\r\r\n" and the
// caller's Ctrl+C into a signal), and both descriptors become non-blocking; everything is put
// back at Close, at exit, and on a crash signal. Throws FileError (EBADF) when either is not open
// the right way.
std::unique_ptr<StreamLine> OpenStdioLine(const StreamLineOptions& options = {});

// The caller on `descriptor`, a connected stream socket the board passed down. The descriptor's
// flags stay as the board set them (they are the board's too). Throws FileError naming what was
// looked for when it is not open (EBADF), not a socket (ENOTSOCK), or not connected (ENOTCONN).
std::unique_ptr<StreamLine> OpenSocketLine(int descriptor, const StreamLineOptions& options = {});

// The caller on a TCP connection to `host`:`port`, which must be this machine: 127.0.0.1, ::1 or
// localhost (tried on both). Throws PortError for any other host or a port outside 1 to 65535,
// FileError with the reason when the connection fails.
std::unique_ptr<StreamLine> ConnectLine(const std::string& host, int port,
                                        const StreamLineOptions& options = {});

}  // namespace dustmarrow
