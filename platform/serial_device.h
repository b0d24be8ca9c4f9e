// Which device file is the caller's serial port: the sysop's own choice, else the UART at the
// register addresses the board gave, else the port's usual name. Private to the platform library;
// the tests reach in to find a UART under a made-up device tree.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace dustmarrow {

// The number n of the /dev/ttySn whose UART has its registers at `base` (0x3F8 for the first
// port), as the kernel describes its serial ports under `sysfs_tty` (normally /sys/class/tty).
// Where that description is missing, the device itself is asked under `devices` (normally /dev).
// Nothing when no such UART exists.
std::optional<int> FindUartAt(unsigned long base, const std::filesystem::path& sysfs_tty,
                              const std::filesystem::path& devices);

// The device file a request opens: the one named by DUSTMARROW_COMn for port n, else the serial
// device whose UART sits at the request's register addresses, else /dev/ttyS(n-1). Throws
// FileError(ENODEV) for a name that is not COM1 to COM4.
std::string SerialDevicePath(const PortRequest& request);

}  // namespace dustmarrow
