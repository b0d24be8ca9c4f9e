#include "platform/serial_device.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "common/errors.h"
#include "tests/support/temp_dir.h"

namespace dustmarrow {
namespace {

// A made-up /sys/class/tty: the first port's UART at 0x3F8, the second port registered but with
// no UART behind it, the third at 0x3E8, and the sixth at 0x2E8.
TEST(FindUartAt, MatchesTheBaseAddressOfAUartThatExists) {
  testing::TempDir root;
  const std::filesystem::path sysfs = root / "sys";
  const struct {
    const char* device;
    const char* port;
    const char* type;
  } kPorts[] = {{"ttyS0", "0x3F8\n", "4\n"},
                {"ttyS1", "0x2F8\n", "0\n"},
                {"ttyS2", "0x3E8\n", "4\n"},
                {"ttyS5", "0x2E8\n", "16\n"}};
  for (const auto& p : kPorts) {
    std::filesystem::create_directories(sysfs / p.device);
    root.Write(std::string("sys/") + p.device + "/port", p.port);
    root.Write(std::string("sys/") + p.device + "/type", p.type);
  }
  // A device with no description, which is no serial device either.
  std::filesystem::create_directories(root / "dev");
  root.Write("dev/ttyS7", "");

  EXPECT_EQ(FindUartAt(0x3F8, sysfs, root / "dev"), 0);
  EXPECT_EQ(FindUartAt(0x3E8, sysfs, root / "dev"), 2);
  EXPECT_EQ(FindUartAt(0x2E8, sysfs, root / "dev"), 5);
  EXPECT_FALSE(FindUartAt(0x2F8, sysfs, root / "dev"));
  EXPECT_FALSE(FindUartAt(0x100, sysfs, root / "dev"));
}

TEST(SerialDevicePath, TheVariableWinsElseThePortNumber) {
  ::unsetenv("DUSTMARROW_COM2");
  ::unsetenv("DUSTMARROW_COM4");
  // Without register addresses (a port name start-up knows no addresses for) the port number
  // alone picks the device.
  EXPECT_EQ(SerialDevicePath({"COM2", "COM2:2400", 0, 0}), "/dev/ttyS1");
  EXPECT_EQ(SerialDevicePath({"COM4", "COM4:2400", 0, 0}), "/dev/ttyS3");
  ::setenv("DUSTMARROW_COM2", "/dev/ttyUSB0", 1);
  EXPECT_EQ(SerialDevicePath({"COM2", "COM2:2400", 764, 766}), "/dev/ttyUSB0");
  ::setenv("DUSTMARROW_COM2", "", 1);
  EXPECT_EQ(SerialDevicePath({"COM2", "COM2:2400", 0, 0}), "/dev/ttyS1");
  ::unsetenv("DUSTMARROW_COM2");
  try {
    SerialDevicePath({"COM5", "COM5:2400", 0, 0});
    ADD_FAILURE() << "COM5 named a device";
  } catch (const FileError& error) {
    EXPECT_EQ(error.ErrorNumber(), ENODEV);
  }
}

}  // namespace
}  // namespace dustmarrow
