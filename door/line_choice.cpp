// Where the caller is: what a board file says of its line, weighed against the options and the
// descriptors the door was started with. Every format's reader ends here.
#include "door/drop_reading.h"

namespace dustmarrow::drop_files {

// Works from what the reader has already stored: SpeedText and LineSettings must be filled in
// before the call, while the two line numbers serve only the messages.
void FileReader::Serial(int port, std::size_t port_line, std::size_t speed_line) {
  info_.line.kind = LineRequest::Kind::kSerialPort;
  info_.PortName = "COM" + std::to_string(port);
  info_.port_speed = info_.SpeedText;
  if (info_.port_speed.empty()) {
    Refuse(Where(speed_line) + ": no speed to open " + info_.PortName + " at");
    return;
  }
  // Settings taken from the file win; the default only fills a gap.
  if (info_.LineSettings.empty()) info_.LineSettings = ",N,8,1,CS,DS,CD";
  StandardAddresses(port, info_);
  info_.port_guessable = true;
  Note("caller: on the serial port " + info_.PortName + " at " + info_.port_speed + " (" +
       Where(port_line) + "; a board that hands the caller on standard I/O needs --stdio)");
}

// Goes through Stdio, so a local caller is refused too when standard input or output is closed.
// LocalMode is not set here.
void FileReader::Local(const std::string& why) {
  Stdio(why + ", local, read as a caller on standard I/O without the sysop's keys");
}

void FileReader::Stdio(const std::string& why) {
  // Both directions are needed. With both closed the message names only input, and the line's kind
  // stays as it was.
  if (probe_(0) == DescriptorKind::kClosed || probe_(1) == DescriptorKind::kClosed) {
    Refuse(why + ": the caller is on standard I/O, but standard " +
           std::string(probe_(0) == DescriptorKind::kClosed ? "input" : "output") + " is not open");
    return;
  }
  info_.line.kind = LineRequest::Kind::kStdio;
  Note("caller: on standard I/O (" + why + ")");
}

void FileReader::Socket(int descriptor, const std::string& why) {
  // The probe comes before anything is stored, so a refused descriptor never reaches info_.line.
  const DescriptorKind kind = probe_(descriptor);
  if (kind != DescriptorKind::kConnectedSocket) {
    const std::string number = std::to_string(descriptor);
    Refuse(why + ": descriptor " + number +
           (kind == DescriptorKind::kClosed        ? " is not open"
            : kind == DescriptorKind::kOtherSocket ? " is a socket without a connection"
                                                   : " is not a socket"));
    return;
  }
  info_.line.kind = LineRequest::Kind::kSocket;
  info_.line.descriptor = descriptor;
  Note("caller: on the socket " + std::to_string(descriptor) + " (" + why + ")");
}

// True means the options have settled the line and the file's own account of it is to be skipped.
// It is also true when Stdio or Socket refused, so success has to be read from refused().
bool FileReader::LineOption() {
  switch (options_.line) {
    case DoorOptions::Line::kFromFile:
      return false;
    case DoorOptions::Line::kStdio:
      Stdio("--stdio");
      break;
    case DoorOptions::Line::kSocket:
      Socket(options_.socket, "--socket " + std::to_string(options_.socket));
      break;
    case DoorOptions::Line::kConnect:
      // There is no descriptor to probe yet; only the target is recorded.
      info_.line.kind = LineRequest::Kind::kConnect;
      info_.line.host = options_.host;
      info_.line.tcp_port = options_.tcp_port;
      Note("caller: on a connection to " + options_.host + " port " +
           std::to_string(options_.tcp_port) + " (--connect)");
      break;
  }
  return true;
}

// Runs after the line is chosen, since both the default and the checks depend on its kind.
void FileReader::Telnet() {
  if (refused()) return;
  const LineRequest::Kind kind = info_.line.kind;
  const bool remote = !info_.LocalMode && kind != LineRequest::Kind::kSerialPort;
  if (!remote) {
    // An explicit --no-telnet passes here, as it asks for nothing the line lacks.
    if (options_.telnet.value_or(false) || options_.negotiate) {
      Refuse(std::string(options_.negotiate ? "--negotiate" : "--telnet") +
             ": the caller is not on a socket or standard I/O");
    }
    return;
  }
  // Without an option, a socket gets telnet, while standard I/O and --connect do not.
  info_.line.telnet = options_.telnet.value_or(kind == LineRequest::Kind::kSocket);
  // --connect is refused here even with --telnet, and so is --socket with --no-telnet.
  if (options_.negotiate && (kind != LineRequest::Kind::kSocket || !info_.line.telnet)) {
    Refuse("--negotiate: only the door's own telnet socket (--socket with telnet) is negotiated");
    return;
  }
  info_.line.negotiate = options_.negotiate;
  Note(std::string(info_.line.telnet ? "telnet on the line" : "no telnet on the line") +
       (options_.telnet ? " (" + std::string(*options_.telnet ? "--telnet" : "--no-telnet") + ")"
                        : std::string(" (the default for this line)")) +
       (info_.line.negotiate ? ", the door negotiates (--negotiate)" : ""));
}

}  // namespace dustmarrow::drop_files
