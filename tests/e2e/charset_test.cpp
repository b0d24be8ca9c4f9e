// The door program with a caller on an ordinary terminal of today: the caller's screen is
// libvterm's, fed from the door's line over a pseudo-terminal, and it answers the door's cursor
// question as a real terminal does. What the caller sees is compared with the sysop's screen,
// itself the sysop's terminal bytes shown by libvterm.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "door/charset_probe.h"
#include "tests/support/door_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/vterm_screen.h"

namespace dustmarrow {
namespace {

using testing::DoorProcess;
using testing::TempDir;
using testing::VtermScreen;

const std::string kEnterToStart = "[ Enter To Start ] ";

std::string SourceFile(const std::string& name) {
  std::ifstream in(std::string(DUSTMARROW_SOURCE_DIR) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class CharsetProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Write("OPEN1.ANS", SourceFile("data/OPEN1.ANS"));
    std::string drop;
    for (int line = 1; line <= 35; ++line) {
      if (line == 1) drop += "John Smith";
      if (line == 2) drop += "0";
      if (line == 5) drop += "60";
      if (line == 6) drop += "COLOR";
      if (line == 27) drop += "8";
      if (line == 29) drop += "COM1";
      drop += "\r\n";
    }
    dir.Write("DROP.DAT", drop);
    dir.Write("door.inf", "Boothollow\r\n\r\n\r\n" + (dir / "DROP.DAT").string() + "\r\nNO\r\n");
  }
  DoorProcess::Options Remote(const std::string& charset) {
    DoorProcess::Options options;
    options.directory = dir.Path();
    options.arguments = {"--charset", charset, (dir / "door.inf").string()};
    options.caller_line = true;
    return options;
  }
  // The caller's terminal shows what the door sends and answers it, until `text` has come.
  bool CallerSees(DoorProcess& door, VtermScreen& caller, std::string_view text,
                  bool answers = true) {
    for (int pass = 0; pass < 400; ++pass) {
      Show(door, caller, answers);
      if (door.WaitForCaller(text, 0.05)) {
        Show(door, caller, answers);
        return true;
      }
    }
    return false;
  }
  void Show(DoorProcess& door, VtermScreen& caller, bool answers) {
    const std::string& bytes = door.CallerBytes();
    caller.Feed(std::string_view(bytes).substr(shown_));
    shown_ = bytes.size();
    const std::string answer = caller.TakeAnswers();
    if (answers && !answer.empty()) door.CallerTypes(answer);
  }
  static std::unique_ptr<VtermScreen> SysopScreen(DoorProcess& door) {
    auto sysop = std::make_unique<VtermScreen>(true);
    sysop->Feed(door.SysopBytes());
    return sysop;
  }
  // The caller's rows 2 to 24 against the sysop's print window, rows 1 to 23: the caller's screen
  // begins a row lower, below the line end that follows the clear.
  static void ExpectSameRows(const VtermScreen& caller, const VtermScreen& sysop) {
    for (int row = 1; row <= 23; ++row) {
      EXPECT_EQ(caller.RowText(row + 1), sysop.RowText(row)) << "row " << row;
    }
  }

  TempDir dir;
  std::size_t shown_ = 0;
};

TEST_F(CharsetProgramTest, AUtf8CallerSeesTheTitleAndThePictureAsTheSysopDoes) {
  DoorProcess door(Remote("utf8"));
  VtermScreen caller(true);
  // The board left the cursor low on the screen: the clear must bring it home.
  caller.Feed("Welcome to the board\r\n\x1b[12;1HStarting the door...\r\n");
  ASSERT_TRUE(CallerSees(door, caller, kEnterToStart)) << door.CallerBytes();
  EXPECT_EQ(caller.RowText(4), std::string(31, ' ') + "Dustmarrow");
  EXPECT_EQ(caller.RowText(22), std::string(28, ' ') + "[ Enter To Start ]");
  ASSERT_TRUE(door.WaitForSysop(kEnterToStart));
  ExpectSameRows(caller, *SysopScreen(door));
  EXPECT_EQ(SysopScreen(door)->RowText(24).substr(68, 5), "UTF-8");

  door.Forget();
  door.CallerTypes("\r");
  ASSERT_TRUE(CallerSees(door, caller, "continue...")) << door.CallerBytes();
  ASSERT_TRUE(door.WaitForSysop("continue..."));
  ExpectSameRows(caller, *SysopScreen(door));
  // The picture's title in its blocks, drawn with the same glyphs on both screens.
  EXPECT_NE(caller.Text().find("██▀▀█▄"), std::string::npos) << caller.Text();
  EXPECT_NE(caller.Text().find("Ride in, partner."), std::string::npos);

  door.Signal(SIGTERM);
  EXPECT_EQ(door.WaitForExit(), 0);
}

TEST_F(CharsetProgramTest, AutoTellsAUtf8TerminalFromAnEightBitOneAndOneThatNeverAnswers) {
  const struct {
    const char* name;
    bool utf8;
    bool answers;
    const char* shown;
    std::string clear;
  } kCases[] = {
      {"a UTF-8 terminal", true, true, "UTF-8", "\x1b[2J\x1b[H\x1b[1;33;40m\r\n"},
      {"an 8-bit terminal", false, true, "CP437", "\x1b[2J\x1b[1;33;40m\x0c\r\n"},
      {"a terminal that never answers", true, false, "CP437", "\x1b[2J\x1b[1;33;40m\x0c\r\n"},
  };
  for (const auto& c : kCases) {
    shown_ = 0;
    DoorProcess door(Remote("auto"));
    VtermScreen caller(c.utf8);
    caller.Feed("Starting the door...\r\n");
    ASSERT_TRUE(CallerSees(door, caller, kEnterToStart, c.answers)) << c.name;
    const std::string& bytes = door.CallerBytes();
    EXPECT_EQ(bytes.substr(0, CharsetProbe::Question().size()), CharsetProbe::Question()) << c.name;
    // After the probe, the title as that terminal needs it; the probe left nothing behind.
    EXPECT_NE(bytes.find(c.clear + "\r\n\r\n\x1b[1;33;40m" + std::string(31, ' ') + "Dustmarrow"),
              std::string::npos)
        << c.name;
    ASSERT_TRUE(door.WaitForSysop(kEnterToStart)) << c.name;
    EXPECT_EQ(SysopScreen(door)->RowText(24).substr(68, 5), c.shown) << c.name;
    // Enter at the title is echoed as a line end only: no answer was taken for typing.
    door.Forget();
    door.CallerTypes("\r");
    ASSERT_TRUE(door.WaitForCaller("\x1b[2J")) << c.name;
    EXPECT_NE(door.CallerBytes().find(kEnterToStart + "\r\n\r\n\x1b[2J"), std::string::npos)
        << c.name;
    door.Signal(SIGTERM);
    EXPECT_EQ(door.WaitForExit(), 0) << c.name;
  }
}

TEST_F(CharsetProgramTest, AnUnknownCharsetIsRefusedBeforeAnythingHappens) {
  const std::vector<std::string> kRefused[] = {
      {"--charset", "latin1"},
      {"--charset=UTF-8"},
  };
  for (const std::vector<std::string>& options : kRefused) {
    DoorProcess::Options run = Remote("cp437");
    run.arguments = options;
    run.arguments.push_back((dir / "door.inf").string());
    run.local_terminal = false;
    DoorProcess door(run);
    EXPECT_EQ(door.WaitForExit(), 64) << options[0];
    EXPECT_EQ(door.CallerBytes(), "") << options[0];
    EXPECT_FALSE(dir.Exists("player.dat")) << options[0];
  }
}

TEST_F(CharsetProgramTest, TheCharsetMayBeJoinedToItsOption) {
  DoorProcess::Options run = Remote("cp437");
  run.arguments = {"--charset=utf8", (dir / "door.inf").string()};
  DoorProcess door(run);
  ASSERT_TRUE(door.WaitForCaller("\x1b[2J\x1b[H")) << door.CallerBytes();
  door.Signal(SIGTERM);
  EXPECT_EQ(door.WaitForExit(), 0);
}

}  // namespace
}  // namespace dustmarrow
