// The settings text the door opens its port with, "COM1:2400,N,8,1,CS,DS,CD", and the device a
// port name stands for on this machine.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dustmarrow {

struct SerialSettings {
  std::string PortName;  // "COM1"
  long Speed = 0;        // bits per second; 0 when the text gives none
  // Empty or zero: the device's own default.
  char Parity = 0;   // 'N' none, 'E' even, 'O' odd
  int DataBits = 0;  // 5 to 8
  int StopBits = 0;  // 1 or 2
};

// Reads a settings text; nothing when it is not of that form (no colon, a speed that is neither
// empty nor a number, a parity, word length or stop bits the port cannot take). After the stop bits
// only the words CS, DS and CD may follow, each without a number: the port never waits for CTS, DSR
// or carrier detect, so a time to wait for one of them is a setting it cannot take.
std::optional<SerialSettings> ParseSerialSettings(std::string_view text);

// The port number of "COM1" to "COM4"; nothing for any other name.
std::optional<int> ComPortNumber(std::string_view port_name);

}  // namespace dustmarrow
