// The door program as a board and a sysop run it: a local game in a terminal, a remote caller on
// a pseudo-terminal line, and the ways a visit ends.
#include <gtest/gtest.h>

#include <csignal>

#include "tests/support/door_process.h"
#include "tests/support/temp_dir.h"

namespace dustmarrow {
namespace {

using testing::DoorProcess;
using testing::TempDir;

// A game directory with the pictures and the files a remote caller's board writes.
class DoorProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Write("OPEN1.ANS", "\x1b[1;33mThe picture \xdb\r\n");
    dir.Write("OPEN1.ASC", "The plain picture\r\n");
  }
  std::string DoorFiles(const std::string& graphics, const std::string& speed_code = "0") {
    std::string drop;
    for (int line = 1; line <= 35; ++line) {
      switch (line) {
        case 1:
          drop += "John Smith";
          break;
        case 2:
          drop += speed_code;
          break;
        case 5:
          drop += "60";
          break;
        case 6:
          drop += graphics;
          break;
        case 27:
          drop += "8";
          break;
        case 29:
          drop += "COM1";
          break;
        default:
          break;
      }
      drop += "\r\n";
    }
    dir.Write("DROP.DAT", drop);
    dir.Write("door.inf", "Boothollow\r\n\r\n\r\n" + (dir / "DROP.DAT").string() + "\r\nNO\r\n");
    return (dir / "door.inf").string();
  }
  DoorProcess::Options Remote(const std::string& graphics, const std::string& speed_code = "0") {
    DoorProcess::Options options;
    options.directory = dir.Path();
    options.arguments = {DoorFiles(graphics, speed_code)};
    options.caller_line = true;
    return options;
  }
  TempDir dir;
};

TEST_F(DoorProgramTest, ARemoteCallerSeesTheTitleScreenByteForByte) {
  DoorProcess door(Remote("COLOR"));
  std::string title = "\x1b[2J\x1b[1;33;40m\x0c\r\n\r\n\r\n\x1b[1;33;40m" + std::string(31, ' ') +
                      "Dustmarrow \r\n";
  for (int i = 0; i < 17; ++i) title += "\r\n";
  title += "\x1b[1;31;40m" + std::string(28, ' ') + "[ Enter To Start ] ";
  ASSERT_TRUE(door.WaitForCaller(title)) << door.CallerBytes();
  EXPECT_EQ(door.CallerBytes(), title);
  door.CallerTypes("\r");
  ASSERT_TRUE(door.WaitForCaller("\x1b[1;33mThe picture \xdb\r\n\r")) << door.CallerBytes();
  ASSERT_TRUE(door.WaitForCaller("Press \x1b[1;31;40m[ENTER]"));
  // The sysop watches the same visit, the picture's block character shown as UTF-8.
  EXPECT_TRUE(door.WaitForSysop("John Smith"));  // the status row
  EXPECT_TRUE(door.WaitForSysop("The picture \xe2\x96\x88"));
  door.Signal(SIGTERM);
  EXPECT_EQ(door.WaitForExit(), 0);
}

TEST_F(DoorProgramTest, APlainTextCallerGetsNoEscapeSequences) {
  DoorProcess door(Remote("MONO"));
  ASSERT_TRUE(door.WaitForCaller("[ Enter To Start ] "));
  door.CallerTypes("\r");
  ASSERT_TRUE(door.WaitForCaller("\r\nThe plain picture\r\n\r\nPress [ENTER] to continue..."))
      << door.CallerBytes();
  EXPECT_EQ(door.CallerBytes().find('\x1b'), std::string::npos);
  door.Signal(SIGTERM);
  EXPECT_EQ(door.WaitForExit(), 0);
}

// A speed code the door has no speed for, with door-information line 5 NO: the port is opened at
// the speed it has, and the caller plays.
TEST_F(DoorProgramTest, ACallerWithAnUnknownSpeedCodeIsServedAtThePortsOwnSpeed) {
  DoorProcess door(Remote("MONO", "5"));
  ASSERT_TRUE(door.WaitForCaller("[ Enter To Start ] ")) << door.CallerBytes();
  EXPECT_FALSE(dir.Exists("dustm.err"));
  door.Signal(SIGTERM);
  EXPECT_EQ(door.WaitForExit(), 0);
}

TEST_F(DoorProgramTest, HangingUpEndsTheVisitAsALostCarrier) {
  DoorProcess door(Remote("COLOR"));
  ASSERT_TRUE(door.WaitForCaller("[ Enter To Start ] "));
  door.HangUpCaller();
  EXPECT_EQ(door.WaitForExit(), 0);
  EXPECT_NE(door.SysopBytes().find("Carrier Dropped - Returning to Boothollow"), std::string::npos);
  // The sysop's terminal is left scrolling whole and in plain colours.
  const std::string& screen = door.SysopBytes();
  EXPECT_NE(screen.rfind("\x1b[r"), std::string::npos);
  EXPECT_GT(screen.rfind("\x1b[r"), screen.rfind("Carrier Dropped"));
}

TEST_F(DoorProgramTest, TheBoardsHangUpSignalIsALostCarrierToo) {
  DoorProcess door(Remote("MONO"));
  ASSERT_TRUE(door.WaitForCaller("[ Enter To Start ] "));
  door.Signal(SIGHUP);
  EXPECT_EQ(door.WaitForExit(), 0);
  EXPECT_NE(door.SysopBytes().find("Carrier Dropped"), std::string::npos);
}

// The credits box waits for the sysop's Enter alone; a request to stop or a hang-up still ends
// the visit in order, with the sysop's terminal given back in its normal mode.
TEST_F(DoorProgramTest, EveryStopSignalEndsTheCreditsBoxInOrder) {
  const struct {
    int signal_number;
    const char* sysop_sees;  // nothing for a silent end
  } kCases[] = {
      {SIGTERM, nullptr},
      {SIGINT, nullptr},
      {SIGQUIT, nullptr},
      {SIGHUP, "Carrier Dropped - Returning to Boothollow"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.signal_number);
    DoorProcess door(Remote("MONO"));
    ASSERT_TRUE(door.WaitForCaller("[ Enter To Start ] "));
    door.SysopTypes("\x1bOQ");  // F2
    ASSERT_TRUE(door.WaitForCaller("Views The Credits! \r\n")) << door.CallerBytes();
    ASSERT_TRUE(door.WaitForSysop("Press Return to Continue...")) << door.SysopBytes();
    door.Forget();
    door.Signal(c.signal_number);
    EXPECT_EQ(door.WaitForExit(), 0);
    EXPECT_EQ(door.CallerBytes().find("The Sysop is Now Done!"), std::string::npos);
    if (c.sysop_sees != nullptr) {
      EXPECT_TRUE(door.WaitForSysop(c.sysop_sees, 0));
    }
    const struct termios mode = door.SysopMode();
    EXPECT_EQ(mode.c_lflag & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO));
  }
}

TEST_F(DoorProgramTest, ALocalGameRunsInTheSysopsTerminal) {
  DoorProcess::Options options;
  options.directory = dir.Path();
  options.arguments = {"LOCAL"};
  DoorProcess door(options);
  ASSERT_TRUE(door.WaitForSysop("Sysop"));  // the status row
  ASSERT_TRUE(door.WaitForSysop("[ Enter To Start ]"));
  door.SysopTypes("\r");
  ASSERT_TRUE(door.WaitForSysop("The picture"));
  door.Signal(SIGTERM);
  EXPECT_EQ(door.WaitForExit(), 0);
}

TEST_F(DoorProgramTest, WithoutACommandLineTheDoorShowsItsBanner) {
  DoorProcess::Options options;
  options.directory = dir.Path();
  DoorProcess door(options);
  EXPECT_EQ(door.WaitForExit(), 0);
  EXPECT_NE(door.SysopBytes().find("Invalid comand line parameters."), std::string::npos);
}

TEST_F(DoorProgramTest, AMissingDropFileIsLoggedAndTheDoorEnds) {
  DoorProcess::Options options = Remote("COLOR");
  dir.Remove("DROP.DAT");
  DoorProcess door(options);
  EXPECT_EQ(door.WaitForExit(), 1);
  EXPECT_NE(door.SysopBytes().find("File not found"), std::string::npos);
  EXPECT_EQ(dir.Read("dustm.err").substr(0, 30), "Dustmarrow ERROR 53 at line 0 ");
  // What failed, in the log and on the sysop's terminal once the door has given it back.
  const std::string failure = "open " + (dir / "DROP.DAT").string() + ": No such file or directory";
  EXPECT_NE(dir.Read("dustm.err").find("\r\n  " + failure + "\r\n"), std::string::npos);
  const std::string& screen = door.SysopBytes();
  const std::size_t reported = screen.rfind("dustmarrow: " + failure);
  ASSERT_NE(reported, std::string::npos) << screen;
  EXPECT_GT(reported, screen.rfind("Door and Returning to BBS"));
  EXPECT_EQ(door.CallerBytes(), "");
}

TEST_F(DoorProgramTest, ADoorWithoutATerminalStillServesTheCaller) {
  DoorProcess::Options options = Remote("MONO");
  options.local_terminal = false;
  DoorProcess door(options);
  ASSERT_TRUE(door.WaitForCaller("[ Enter To Start ] "));
  door.HangUpCaller();
  EXPECT_EQ(door.WaitForExit(), 0);
}

}  // namespace
}  // namespace dustmarrow
