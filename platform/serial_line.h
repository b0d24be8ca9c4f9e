// The caller's line on a serial device (a UART, a USB modem) or on a pseudo-terminal standing in
// for one. Private to the platform library; the tests reach in to shorten how long a send may
// stall.
#pragma once

#include <termios.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/line_calls.h"
#include "platform/platform.h"
#include "platform/serial_settings.h"

namespace dustmarrow {

// The termios constant for a speed in bits per second; nothing for a speed that has none (B0,
// which would hang the line up, included).
std::optional<speed_t> SpeedConstant(long speed);

// Puts the line's settings into `mode`: raw eight-bit transfer (or the word length and parity the
// settings ask for, the rest left as the device has them) with no flow control and CLOCAL, so
// that neither opening nor sending ever waits on CTS, DSR or carrier detect; the carrier is
// watched by asking for it. Without a `speed` the mode keeps the speed it has.
void SetLineMode(struct termios& mode, const SerialSettings& settings,
                 std::optional<speed_t> speed);

struct SerialLineOptions {
  // How long Send waits for the device to take more bytes before it gives up; 0 for a limit
  // worked out from the line's speed.
  int stall_limit_ms = 0;
};

class SerialLine : public CallerLine {
 public:
  SerialLine(std::string path, int descriptor, int stall_limit_ms);
  ~SerialLine() override;
  SerialLine(const SerialLine&) = delete;
  SerialLine& operator=(const SerialLine&) = delete;

  void Send(std::string_view bytes) override;
  std::optional<unsigned char> Receive() override;
  bool CarrierDetect() override;
  // Never fails: it runs on the way out, when a line that has gone needs nothing more.
  void RaiseDtr() override;
  void Close() override;

  std::shared_ptr<LineWatch> Watch() const { return watch_; }

  // The line is the board's, noted with BorrowDescriptors: Close gives it back its mode and
  // descriptor flags (DTR kept up).
  void GiveBackAtClose() { borrowed_ = true; }

 private:
  bool Usable() const { return watch_->Usable(); }
  void HangUp() { watch_->hung_up = true; }

  std::string path_;
  std::shared_ptr<LineWatch> watch_;
  ReceivedBlock received_;
  int stall_limit_ms_;
  bool stalled_ = false;
  bool modem_lines_ = true;  // false once the device has said it has none (a pseudo-terminal)
  bool borrowed_ = false;
};

// Opens and sets up the line of a request. Throws FileError when the device cannot be found
// (ENODEV) or opened (EACCES and the like), PortError when it cannot be set up as asked.
std::unique_ptr<SerialLine> OpenSerialLine(const PortRequest& request,
                                           const SerialLineOptions& options = {});

// The caller on `descriptor`, a serial line the board opened and handed down (DOOR32.SYS comm type
// 1). It keeps the speed and framing the board set; the door makes it raw and non-blocking while
// it runs and gives it back as it was at Close. Throws FileError naming what was looked for when
// the descriptor is not open (EBADF) or not a serial line (ENOTTY).
std::unique_ptr<SerialLine> OpenInheritedSerialLine(int descriptor,
                                                    const SerialLineOptions& options = {});

}  // namespace dustmarrow
