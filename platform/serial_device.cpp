#include "platform/serial_device.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>

#include "common/errors.h"
#include "platform/serial_settings.h"

namespace dustmarrow {
namespace {

std::optional<std::string> ReadSmallFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::string text;
  if (!in || !std::getline(in, text)) return std::nullopt;
  return text;
}

// The kernel's description of a serial port: its base address and UART type (0 when no UART
// answered at that address). Nothing when it has none for this device.
struct UartDescription {
  unsigned long base;
  int type;
};

std::optional<UartDescription> DescribeFromSysfs(const std::filesystem::path& directory) {
  const std::optional<std::string> port = ReadSmallFile(directory / "port");
  const std::optional<std::string> type = ReadSmallFile(directory / "type");
  if (!port || !type) return std::nullopt;
  return UartDescription{std::strtoul(port->c_str(), nullptr, 0),
                         static_cast<int>(std::strtol(type->c_str(), nullptr, 10))};
}

std::optional<UartDescription> DescribeFromDevice(const std::filesystem::path& device) {
  const int descriptor = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return std::nullopt;
  struct serial_struct serial {};
  const bool known = ::ioctl(descriptor, TIOCGSERIAL, &serial) == 0;
  ::close(descriptor);
  if (!known) return std::nullopt;
  return UartDescription{serial.port, serial.type};
}

}  // namespace

std::optional<int> FindUartAt(unsigned long base, const std::filesystem::path& sysfs_tty,
                              const std::filesystem::path& devices) {
  for (int number = 0; number < 32; ++number) {
    const std::string name = "ttyS" + std::to_string(number);
    std::optional<UartDescription> uart = DescribeFromSysfs(sysfs_tty / name);
    // Opening a port only to ask about it is a last resort: the first open of a serial device
    // raises its DTR.
    if (!uart && !std::filesystem::exists(sysfs_tty / name))
      uart = DescribeFromDevice(devices / name);
    if (uart && uart->type != PORT_UNKNOWN && uart->base == base) return number;
  }
  return std::nullopt;
}

std::string SerialDevicePath(const PortRequest& request) {
  const std::optional<int> number = ComPortNumber(request.PortName);
  if (!number) throw FileError(ENODEV, "open " + request.PortName + ": no such serial port");
  const std::string variable = "DUSTMARROW_COM" + std::to_string(*number);
  if (const char* configured = std::getenv(variable.c_str()); configured && *configured) {
    return configured;
  }
  // The modem-control register sits at base + 4, the modem-status register at base + 6.
  unsigned long base = 0;
  if (request.ModemControlPort > 4) {
    base = static_cast<unsigned long>(request.ModemControlPort - 4);
  } else if (request.ModemStatusPort > 6) {
    base = static_cast<unsigned long>(request.ModemStatusPort - 6);
  }
  if (base != 0) {
    if (const std::optional<int> found = FindUartAt(base, "/sys/class/tty", "/dev")) {
      return "/dev/ttyS" + std::to_string(*found);
    }
  }
  return "/dev/ttyS" + std::to_string(*number - 1);
}

}  // namespace dustmarrow
