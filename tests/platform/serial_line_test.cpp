// The caller's line over a real pseudo-terminal: the test holds the master side, as the board's
// modem would be, and points COM1 at the slave.
#include "platform/serial_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "common/errors.h"
#include "platform/linux_platform.h"
#include "tests/platform/pty_helpers.h"
#include "tests/support/temp_dir.h"

namespace dustmarrow {
namespace {

using testing::PtyPair;

constexpr char kSettings[] = "COM1:9600,N,8,1,CS,DS,CD";

// The serial port of a request, as start-up opens it.
std::unique_ptr<CallerLine> OpenPort(Platform& platform, const PortRequest& port) {
  LineRequest request;
  request.port = port;
  return platform.OpenCallerLine(request);
}

struct termios ModeOf(const std::string& device) {
  struct termios mode {};
  const int descriptor = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  EXPECT_GE(descriptor, 0) << device;
  EXPECT_EQ(::tcgetattr(descriptor, &mode), 0);
  ::close(descriptor);
  return mode;
}

class PtyLine : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("DUSTMARROW_COM1", pty_.SlavePath().c_str(), 1);
    platform_ = MakeLinuxPlatform();
  }
  void TearDown() override { ::unsetenv("DUSTMARROW_COM1"); }

  std::unique_ptr<CallerLine> Open(const std::string& settings = kSettings) {
    return OpenPort(*platform_, PortRequest{"COM1", settings, 1020, 1022});
  }

  PtyPair pty_;
  std::unique_ptr<Platform> platform_;
};

TEST_F(PtyLine, CarriesEveryByteValueExactlyBothWays) {
  const std::unique_ptr<CallerLine> line = Open();
  EXPECT_TRUE(line->CarrierDetect());
  const std::string bytes = testing::EveryByteValue() + "\r\n\r\x1b[0m" + testing::EveryByteValue();

  line->Send(bytes);
  EXPECT_EQ(testing::ReadBytes(pty_.Master(), bytes.size()), bytes);

  testing::WriteAll(pty_.Master(), bytes);
  EXPECT_EQ(testing::ReceiveBytes(*platform_, *line, bytes.size()), bytes);
  EXPECT_FALSE(line->Receive());
  EXPECT_TRUE(line->CarrierDetect());
}

TEST_F(PtyLine, ALargeSendArrivesWholeWhileTheFarSideReadsSlowly) {
  const std::unique_ptr<CallerLine> line = Open();
  std::string screen;
  // More than a pty buffers (640 KiB), so that the line has to wait for room again and again.
  while (screen.size() < 2 * 1024 * 1024) screen += testing::EveryByteValue();

  std::string arrived;
  std::thread reader([&] {
    const std::int64_t give_up = testing::SteadyMillis() + testing::kGiveUpMillis;
    while (arrived.size() < screen.size() && testing::SteadyMillis() < give_up) {
      struct pollfd master {
        pty_.Master(), POLLIN, 0
      };
      if (::poll(&master, 1, 100) <= 0) continue;
      char chunk[4096];
      const ssize_t count = ::read(pty_.Master(), chunk, sizeof chunk);
      if (count > 0) arrived.append(chunk, static_cast<std::size_t>(count));
      ::usleep(200);
    }
  });
  EXPECT_NO_THROW(line->Send(screen));
  reader.join();
  EXPECT_TRUE(arrived == screen) << arrived.size() << " of " << screen.size() << " bytes arrived";
}

TEST_F(PtyLine, ASendThatNothingTakesFailsInsteadOfHanging) {
  const std::unique_ptr<SerialLine> line =
      OpenSerialLine({"COM1", kSettings, 0, 0}, SerialLineOptions{200});
  const std::string flood(4 * 1024 * 1024, 'x');
  EXPECT_THROW(line->Send(flood), PortError);
}

// A limit far longer than the hang-up takes to arrive: a send that waited for it would throw.
TEST_F(PtyLine, TheBoardsHangUpEndsAStalledSendAtOnce) {
  const std::unique_ptr<SerialLine> line =
      OpenSerialLine({"COM1", kSettings, 0, 0}, SerialLineOptions{20000});
  std::thread board([] {
    ::usleep(100000);
    ::kill(::getpid(), SIGHUP);
  });
  EXPECT_NO_THROW(line->Send(std::string(4 * 1024 * 1024, 'x')));
  board.join();
  EXPECT_FALSE(line->CarrierDetect());
  EXPECT_TRUE(platform_->TakeHangUp());
}

// However the hang-up is first noticed, the carrier is gone from then on and nothing fails.
TEST(PtyLineHangUp, EveryCallTakesAHangUpAsALostCarrier) {
  const struct {
    const char* noticed_by;
    std::function<void(Platform&, CallerLine&)> notice;
  } kCases[] = {
      {"CarrierDetect", [](Platform&, CallerLine& line) { EXPECT_FALSE(line.CarrierDetect()); }},
      {"Send", [](Platform&, CallerLine& line) { EXPECT_NO_THROW(line.Send("lost?\r\n")); }},
      {"Receive", [](Platform&, CallerLine& line) { EXPECT_FALSE(line.Receive()); }},
      {"Wait", [](Platform& platform,
                  CallerLine&) { EXPECT_TRUE(testing::WokenBy(platform, "the hang-up")); }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.noticed_by);
    PtyPair pty;
    ::setenv("DUSTMARROW_COM1", pty.SlavePath().c_str(), 1);
    const std::unique_ptr<Platform> platform = MakeLinuxPlatform();
    const std::unique_ptr<CallerLine> line =
        OpenPort(*platform, PortRequest{"COM1", kSettings, 1020, 1022});
    ASSERT_TRUE(line->CarrierDetect());

    pty.HangUp();
    c.notice(*platform, *line);
    EXPECT_FALSE(line->CarrierDetect());
    EXPECT_NO_THROW(line->Send(std::string(100000, 'x')));
    EXPECT_FALSE(line->Receive());
    EXPECT_FALSE(line->CarrierDetect());
    EXPECT_NO_THROW(line->RaiseDtr());
    EXPECT_NO_THROW(line->Close());
  }
  ::unsetenv("DUSTMARROW_COM1");
}

// A door that finds the hang-up in a read or a send goes on to wait for input; that wait must end
// at once, or the door would see the lost carrier only a whole timeout later. Found by the
// hang-up torture, where one door in a hundred took a second to end.
TEST(PtyLineHangUp, AHangUpTheLineNoticedEndsTheNextWaitOnly) {
  const struct {
    const char* noticed_by;
    std::function<void(CallerLine&)> notice;
  } kCases[] = {
      {"Receive", [](CallerLine& line) { EXPECT_FALSE(line.Receive()); }},
      {"Send", [](CallerLine& line) { EXPECT_NO_THROW(line.Send("lost?\r\n")); }},
      {"CarrierDetect", [](CallerLine& line) { EXPECT_FALSE(line.CarrierDetect()); }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.noticed_by);
    PtyPair pty;
    ::setenv("DUSTMARROW_COM1", pty.SlavePath().c_str(), 1);
    const std::unique_ptr<Platform> platform = MakeLinuxPlatform();
    const std::unique_ptr<CallerLine> line =
        OpenPort(*platform, PortRequest{"COM1", kSettings, 1020, 1022});
    pty.HangUp();
    c.notice(*line);
    EXPECT_TRUE(testing::WokenBy(*platform, "a hang-up the line had noticed"));
    EXPECT_LE(testing::WaitsInHalfASecond(*platform), 12);
  }
  ::unsetenv("DUSTMARROW_COM1");
}

TEST_F(PtyLine, WaitWakesForAByteAndSleepsOnceTheLineHasHungUp) {
  const std::unique_ptr<CallerLine> line = Open();
  std::thread caller([this] {
    ::usleep(50000);
    testing::WriteAll(pty_.Master(), "Y");
  });
  EXPECT_TRUE(testing::WokenBy(*platform_, "the byte's arrival"));
  caller.join();
  EXPECT_EQ(testing::ReceiveBytes(*platform_, *line, 1), "Y");

  pty_.HangUp();
  EXPECT_TRUE(testing::WokenBy(*platform_, "the hang-up"));
  EXPECT_LE(testing::WaitsInHalfASecond(*platform_), 12);
  EXPECT_FALSE(line->CarrierDetect());
}

// The line reads what has arrived in one go: the bytes it holds after handing out the first are
// waiting input, and the door's wait returns at once for them instead of sleeping.
TEST_F(PtyLine, BytesReadInOneBlockAreWaitingInput) {
  const std::unique_ptr<CallerLine> line = Open();
  testing::WriteAll(pty_.Master(), "abc");
  EXPECT_EQ(testing::ReceiveBytes(*platform_, *line, 1), "a");
  EXPECT_TRUE(testing::WokenBy(*platform_, "the bytes the line holds"));
  EXPECT_EQ(testing::ReceiveBytes(*platform_, *line, 2), "bc");
  EXPECT_FALSE(line->Receive());
  EXPECT_LE(testing::WaitsInHalfASecond(*platform_), 12) << "the line holds nothing now";
}

TEST_F(PtyLine, WaitForgetsALineThatIsClosedOrGone) {
  std::unique_ptr<CallerLine> line = Open();
  testing::WriteAll(pty_.Master(), "unread");
  line->Close();
  EXPECT_LE(testing::WaitsInHalfASecond(*platform_), 12);
  line = Open();
  testing::WriteAll(pty_.Master(), "unread");
  line.reset();
  EXPECT_LE(testing::WaitsInHalfASecond(*platform_), 12);
}

TEST_F(PtyLine, OpenSetsUpARawLineThatNeverWaitsOnModemLines) {
  const struct {
    const char* settings;
    speed_t speed;
    bool two_stop_bits;
  } kCases[] = {
      {"COM1:300,N,8,1,CS,DS,CD", B300, false},
      {"COM1:2400,E,7,1,CS,DS,CD", B2400, false},  // a pty makes it 8 bits without parity
      {"COM1:115200,N,8,2", B115200, true},
      {"COM1:57600", B57600, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.settings);
    std::unique_ptr<CallerLine> line = Open(c.settings);
    struct termios mode = ModeOf(pty_.SlavePath());
    EXPECT_EQ(::cfgetospeed(&mode), c.speed);
    EXPECT_EQ(::cfgetispeed(&mode), c.speed);
    EXPECT_EQ((mode.c_cflag & CSTOPB) != 0, c.two_stop_bits);
    EXPECT_EQ(mode.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(mode.c_oflag & OPOST, 0u);
    EXPECT_EQ(mode.c_iflag & (ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP), 0u);
    EXPECT_NE(mode.c_cflag & CLOCAL, 0u);
    EXPECT_EQ(mode.c_cflag & CRTSCTS, 0u);
    // Left clear from the open on, so that however the door ends the board keeps the call.
    EXPECT_EQ(mode.c_cflag & HUPCL, 0u);
    line->Close();
    EXPECT_EQ(ModeOf(pty_.SlavePath()).c_cflag & HUPCL, 0u);

    // Put the pty back as the next open would find a fresh one.
    mode.c_cflag |= HUPCL;
    mode.c_cflag &= ~static_cast<tcflag_t>(CSTOPB);
    const int descriptor = ::open(pty_.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ::tcsetattr(descriptor, TCSANOW, &mode);
    ::close(descriptor);
  }
}

// A speed no port runs at, or none (a caller's speed code the door has no speed for): the port
// opens at the speed it has, and the rest of the settings still count.
TEST_F(PtyLine, ASpeedWithoutATermiosConstantKeepsThePortsOwnSpeed) {
  const int held = ::open(pty_.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  struct termios before = ModeOf(pty_.SlavePath());
  ::cfsetospeed(&before, B1200);
  ::cfsetispeed(&before, B1200);
  before.c_cflag |= CSTOPB;
  ASSERT_EQ(::tcsetattr(held, TCSANOW, &before), 0);
  for (const char* settings :
       {"COM1:,N,8,1,CS,DS,CD", "COM1:14400,N,8,1,CS,DS,CD", "COM1:2401,N,8,1", "COM1:0,N,8,1"}) {
    SCOPED_TRACE(settings);
    std::unique_ptr<CallerLine> line;
    ASSERT_NO_THROW(line = Open(settings));
    const struct termios mode = ModeOf(pty_.SlavePath());
    EXPECT_EQ(::cfgetospeed(&mode), B1200);
    EXPECT_EQ(::cfgetispeed(&mode), B1200);
    EXPECT_EQ(mode.c_cflag & CSTOPB, 0u);
    EXPECT_EQ(mode.c_lflag & (ICANON | ECHO), 0u);
    line->Close();
    ASSERT_EQ(::tcsetattr(held, TCSANOW, &before), 0);
  }
  ::close(held);
}

TEST_F(PtyLine, RaisingDtrAndClosingAPtyDoNotFail) {
  // Holds the slave open, so that the master sees data rather than the hang-up of a last close.
  const int held = ::open(pty_.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  std::unique_ptr<CallerLine> line = Open();
  EXPECT_NO_THROW(line->RaiseDtr());
  EXPECT_NO_THROW(line->Close());
  // The door closes the port first and raises DTR after, as its exits always have.
  EXPECT_NO_THROW(line->RaiseDtr());
  EXPECT_NO_THROW(line->Close());
  EXPECT_EQ(ModeOf(pty_.SlavePath()).c_cflag & HUPCL, 0u);
  // A closed line is a line without a carrier; sending to it does nothing.
  EXPECT_FALSE(line->CarrierDetect());
  EXPECT_NO_THROW(line->Send("after close"));
  EXPECT_FALSE(line->Receive());
  line.reset();
  // Nothing reached the far side after the close.
  struct pollfd master {
    pty_.Master(), POLLIN, 0
  };
  EXPECT_EQ(::poll(&master, 1, 0), 0);
  ::close(held);
}

// A report for the sysop goes to standard error, except when standard error is the caller's line
// itself (a board that hands the door the modem on every descriptor).
TEST_F(PtyLine, AReportForTheSysopNeverGoesDownTheCallersLine) {
  int sysop[2];
  ASSERT_EQ(::pipe(sysop), 0);
  for (const bool on_the_line : {true, false}) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const int error_output =
          on_the_line ? ::open(pty_.SlavePath().c_str(), O_RDWR | O_NOCTTY) : sysop[1];
      if (::dup2(error_output, STDERR_FILENO) < 0) ::_exit(100);
      const std::unique_ptr<CallerLine> line = Open();
      line->Close();
      platform_->ReportToSysop(on_the_line ? "for the caller's eyes" : "for the sysop's eyes");
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  ::close(sysop[1]);
  EXPECT_EQ(testing::ReadUntil(sysop[0], [](const std::string&) { return false; }),
            "for the sysop's eyes\n");
  ::close(sysop[0]);
  struct pollfd master {
    pty_.Master(), POLLIN, 0
  };
  std::string line_bytes;
  while (::poll(&master, 1, 0) > 0 && (master.revents & POLLIN) != 0) {
    char chunk[256];
    const ssize_t count = ::read(pty_.Master(), chunk, sizeof chunk);
    if (count <= 0) break;
    line_bytes.append(chunk, static_cast<std::size_t>(count));
  }
  EXPECT_EQ(line_bytes, "");
}

int ErrorNumberOfOpen(Platform& platform, const PortRequest& request) {
  try {
    OpenPort(platform, request);
  } catch (const FileError& error) {
    return error.ErrorNumber();
  } catch (const PortError&) {
    return -1;
  }
  return 0;
}

constexpr int kPortError = -1;

TEST_F(PtyLine, OpenRefusesPortsAndSettingsItCannotUse) {
  testing::TempDir directory;
  directory.Write("plain-file", "not a device");
  const struct {
    const char* port;
    const char* settings;
    std::string device;  // what DUSTMARROW_COM1 names
    int expected;        // the FileError's errno, or kPortError
  } kCases[] = {
      {"COM1", "COM1:96OO,N,8,1,CS,DS,CD", pty_.SlavePath(), kPortError},
      {"COM1", "COM1:2400,N,8,1,CS1000", pty_.SlavePath(), kPortError},
      {"COM1", "COM1", pty_.SlavePath(), kPortError},
      {"COM5", "COM5:2400,N,8,1,CS,DS,CD", pty_.SlavePath(), ENODEV},
      {"LPT1", "LPT1:2400", pty_.SlavePath(), ENODEV},
      {"", ":2400", pty_.SlavePath(), ENODEV},
      {"COM1", kSettings, (directory / "no-such-device").string(), ENODEV},
      {"COM1", kSettings, (directory / "plain-file").string(), ENODEV},
      {"COM1", kSettings, directory.Path().string(), ENODEV},
  };
  for (const auto& c : kCases) {
    ::setenv("DUSTMARROW_COM1", c.device.c_str(), 1);
    EXPECT_EQ(ErrorNumberOfOpen(*platform_, {c.port, c.settings, 1020, 1022}), c.expected)
        << c.port << " " << c.settings << " on " << c.device;
  }
}

TEST_F(PtyLine, ADeviceThatMayNotBeOpenedIsPermissionDenied) {
  testing::TempDir directory;
  directory.Write("locked", "");
  ::chmod((directory / "locked").c_str(), 0);
  ::chmod(directory.Path().c_str(), 0755);
  ::setenv("DUSTMARROW_COM1", (directory / "locked").c_str(), 1);
  // Root opens anything; the open is tried by an ordinary user in a child process instead.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::geteuid() == 0 && ::setuid(65534) != 0) ::_exit(100);
    ::_exit(ErrorNumberOfOpen(*platform_, {"COM1", kSettings, 1020, 1022}) == EACCES ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace dustmarrow
