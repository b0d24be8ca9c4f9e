#include "platform/serial_settings.h"

#include <gtest/gtest.h>

#include "platform/serial_line.h"

namespace dustmarrow {
namespace {

TEST(ParseSerialSettings, ReadsTheFormsStartUpBuilds) {
  struct {
    const char* text;
    const char* port;
    long speed;
    char parity;
    int data_bits;
    int stop_bits;
  } const kCases[] = {
      {"COM1:2400,N,8,1,CS,DS,CD", "COM1", 2400, 'N', 8, 1},
      {"COM2:9600,E,7,1,CS,DS,CD", "COM2", 9600, 'E', 7, 1},
      // Empty line settings: the device keeps its own parity, word length and stop bits.
      {"COM3:300", "COM3", 300, 0, 0, 0},
      {"COM4:115200,o,5,2", "COM4", 115200, 'O', 5, 2},
      {"COM1:1200,,,", "COM1", 1200, 0, 0, 0},
      {"COM1:1200,,7", "COM1", 1200, 0, 7, 0},
      {"COM1:2400,n,8,1,cs,ds,cd", "COM1", 2400, 'N', 8, 1},
      {"COM1:38400,N,8,1,CD", "COM1", 38400, 'N', 8, 1},
      // Any number is read; whether a port can run at it is decided when it is opened.
      {"COM1:2401,N,8,1", "COM1", 2401, 'N', 8, 1},
      {"COM1:0", "COM1", 0, 0, 0, 0},
      {"LPT1:9600", "LPT1", 9600, 0, 0, 0},
      // No speed (a caller's speed code the door has no speed for): the port keeps its own.
      {"COM1:,N,8,1,CS,DS,CD", "COM1", 0, 'N', 8, 1},
      {"COM2:", "COM2", 0, 0, 0, 0},
  };
  for (const auto& c : kCases) {
    const std::optional<SerialSettings> settings = ParseSerialSettings(c.text);
    ASSERT_TRUE(settings) << c.text;
    EXPECT_EQ(settings->PortName, c.port) << c.text;
    EXPECT_EQ(settings->Speed, c.speed) << c.text;
    EXPECT_EQ(settings->Parity, c.parity) << c.text;
    EXPECT_EQ(settings->DataBits, c.data_bits) << c.text;
    EXPECT_EQ(settings->StopBits, c.stop_bits) << c.text;
  }
}

TEST(ParseSerialSettings, RefusesWhatAPortCannotTake) {
  const char* const kTexts[] = {
      "COM1",                         // no colon
      ":2400",                        // no port
      "COM1:24OO",                    // letters in the speed
      "COM1:-2400",                   //
      "COM1: 2400",                   //
      "COM1:1234567890",              // more digits than any speed
      "COM1:2400,X,8,1",              // parity
      "COM1:2400,NE,8,1",             //
      "COM1:2400,N,9,1",              // word length
      "COM1:2400,N,4,1",              //
      "COM1:2400,N,8,3",              // stop bits
      "COM1:2400,N,8,0",              //
      "COM1:2400,N,8,1,CS1000",       // a time to wait for CTS: the port never waits
      "COM1:2400,N,8,1,CS,DS,CD500",  //
      "COM1:2400,N,8,1,RS",           // an option it does not know
      "COM1:2400,N,8,1,",             // an empty option
  };
  for (const char* text : kTexts) EXPECT_FALSE(ParseSerialSettings(text)) << text;
}

TEST(ComPortNumber, OnlyTheFourPortsByTheirExactNames) {
  EXPECT_EQ(ComPortNumber("COM1"), 1);
  EXPECT_EQ(ComPortNumber("COM2"), 2);
  EXPECT_EQ(ComPortNumber("COM3"), 3);
  EXPECT_EQ(ComPortNumber("COM4"), 4);
  for (const char* name : {"COM0", "COM5", "COM10", "COM", "com1", " COM1", "COM1 ", "LPT1", ""}) {
    EXPECT_FALSE(ComPortNumber(name)) << '"' << name << '"';
  }
}

TEST(SpeedConstant, OnlySpeedsTermiosHasAConstantFor) {
  struct {
    long speed;
    speed_t constant;
  } const kKnown[] = {{300, B300},       {1200, B1200},     {2400, B2400},
                      {9600, B9600},     {19200, B19200},   {115200, B115200},
                      {230400, B230400}, {921600, B921600}, {4000000, B4000000}};
  for (const auto& c : kKnown) EXPECT_EQ(SpeedConstant(c.speed), c.constant) << c.speed;
  // 0 would be B0, which hangs the line up; 14400 and 28800 are modem speeds, not port speeds.
  for (const long speed : {0L, 1L, 2401L, 14400L, 28800L, 4000001L}) {
    EXPECT_FALSE(SpeedConstant(speed)) << speed;
  }
}

// The two line settings start-up asks for, on the termios structure itself, from a mode that has
// every bit clear and from one that has every bit set: each bit is put, never inherited.
TEST(SetLineMode, TheWordLengthsOfTheDropFile) {
  const struct {
    const char* settings;
    tcflag_t size;
    bool parity;
  } kCases[] = {
      {"COM1:2400,E,7,1,CS,DS,CD", CS7, true},
      {"COM1:2400,N,8,1,CS,DS,CD", CS8, false},
  };
  for (const auto& c : kCases) {
    for (const bool all_set : {false, true}) {
      SCOPED_TRACE(std::string(c.settings) + (all_set ? " over every bit set" : " over none"));
      struct termios mode {};
      if (all_set) {
        mode.c_iflag = mode.c_oflag = mode.c_cflag = mode.c_lflag = ~tcflag_t{0};
      }
      ::cfsetospeed(&mode, B300);
      ::cfsetispeed(&mode, B300);
      SetLineMode(mode, *ParseSerialSettings(c.settings), B2400);
      EXPECT_EQ(mode.c_cflag & CSIZE, c.size);
      EXPECT_EQ((mode.c_cflag & PARENB) != 0, c.parity);
      if (c.parity) {
        EXPECT_EQ(mode.c_cflag & PARODD, 0u);  // even
      }
      EXPECT_EQ(mode.c_cflag & CSTOPB, 0u);  // one stop bit
      EXPECT_EQ(mode.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
      EXPECT_EQ(mode.c_cflag & (CRTSCTS | HUPCL), 0u);
      EXPECT_EQ(mode.c_iflag & (ISTRIP | IXON | IXOFF | ICRNL), 0u);
      EXPECT_EQ(::cfgetospeed(&mode), B2400);
      EXPECT_EQ(::cfgetispeed(&mode), B2400);
    }
  }
}

TEST(SetLineMode, WithoutASpeedTheModeKeepsItsOwn) {
  struct termios mode {};
  ::cfsetospeed(&mode, B1200);
  ::cfsetispeed(&mode, B1200);
  SetLineMode(mode, *ParseSerialSettings("COM1:,N,8,1,CS,DS,CD"), std::nullopt);
  EXPECT_EQ(::cfgetospeed(&mode), B1200);
  EXPECT_EQ(::cfgetispeed(&mode), B1200);
  EXPECT_EQ(mode.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
}

}  // namespace
}  // namespace dustmarrow
