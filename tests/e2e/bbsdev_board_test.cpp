// The built door started by a board that writes BBSDEV.DRP and names it in BBSDEV_DRP, the door's
// whole environment: no argument, no TERM, no option. The caller on standard I/O (a
// pseudo-terminal in cooked mode), on a raw socket, and at the board's own terminal ("local"),
// where he is a caller like any other and the sysop's keys do nothing.
#include <gtest/gtest.h>

#include <ctime>

#include "tests/support/board_process.h"
#include "tests/support/temp_dir.h"

namespace dustmarrow {
namespace {

using testing::BoardProcess;
using testing::TempDir;
using Hand = BoardProcess::Hand;

// A moment `seconds` from now, as the file writes it.
std::string UtcFromNow(std::time_t seconds) {
  const std::time_t moment = std::time(nullptr) + seconds;
  std::tm utc{};
  gmtime_r(&moment, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

class BbsdevBoardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A block and a byte 255, which telnet would have doubled.
    dir.Write("OPEN1.ANS", "\x1b[1;33mThe picture \xdb\xff\r\n");
  }

  BoardProcess::Options Board(Hand hand, const std::string& comm, const std::string& parameter,
                              const std::string& charset = "IBM437",
                              const std::string& deadline = UtcFromNow(3600)) {
    std::string file;
    for (const std::string& line :
         {std::string("1.0"), comm, parameter, std::string("Example User"),
          std::string("550e8400-e29b-41d4-a716-446655440000"), std::string("80"), std::string("25"),
          std::string("Y"), std::string("N"), std::string("1.332"), deadline, charset,
          std::string("en-US"), std::string("Synchronet 3.21"), std::string("Example Board"),
          std::string("Example Sysop"), std::string("90"), std::string("1"), std::string("Y")}) {
      file += line + "\r\n";
    }
    dir.Write("BBSDEV.DRP", file);
    BoardProcess::Options options;
    options.directory = dir.Path();
    options.hand = hand;
    options.environment = {{{"BBSDEV_DRP", (dir / "BBSDEV.DRP").string()}}};
    return options;
  }

  TempDir dir;
};

// From the title to the menu; `at_the_title` is typed at the title, which takes any typing.
::testing::AssertionResult ToTheMenu(BoardProcess& door, const std::string& at_the_title = "\r") {
  const struct {
    const char* prompt;
    const char* answer;
  } kSteps[] = {
      {"[ Enter To Start ] ", at_the_title.c_str()},
      {"[ENTER]", "\r"},
      {"Use an Alias [y/n]? ", "n\r"},
      {" Command? ", ""},
  };
  for (const auto& step : kSteps) {
    if (!door.WaitForCaller(step.prompt)) {
      return ::testing::AssertionFailure()
             << "no '" << step.prompt << "'; the caller got '" << door.CallerBytes() << "'";
    }
    door.CallerTypes(step.answer);
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult QuitToTheBoard(BoardProcess& door) {
  door.CallerTypes("q\r");
  if (!door.WaitForCaller(" Are you Sure [")) {
    return ::testing::AssertionFailure() << "no question; the caller got '" << door.CallerBytes();
  }
  door.CallerTypes("y\r");
  if (!door.WaitForCaller("Example Board")) {
    return ::testing::AssertionFailure() << "not sent back; the caller got '" << door.CallerBytes();
  }
  return ::testing::AssertionSuccess();
}

// The character set of line 12 decides the picture's bytes, and nothing asks the terminal.
TEST_F(BbsdevBoardTest, OnStandardIoEachCharacterSetIsSentAsTheFileSays) {
  const struct {
    const char* charset;
    const char* picture;
  } kCases[] = {
      {"IBM437", "The picture \xdb\xff\r\n"},
      {"UTF-8", "The picture \xe2\x96\x88\xc2\xa0\r\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.charset);
    std::filesystem::remove(dir / "player.dat");
    BoardProcess door(Board(Hand::kStdio, "stdio", "", c.charset));
    ASSERT_TRUE(ToTheMenu(door));
    ASSERT_TRUE(QuitToTheBoard(door));
    EXPECT_EQ(door.WaitForExit(), 0);
    const std::string& bytes = door.CallerBytes();
    EXPECT_NE(bytes.find(c.picture), std::string::npos) << bytes;
    EXPECT_EQ(bytes.find("\x1b[6n"), std::string::npos);
    // Output processing is off: no line end doubled.
    EXPECT_EQ(bytes.find("\r\r\n"), std::string::npos);
    EXPECT_NE(dir.Read("player.dat").find("Example"), std::string::npos);
  }
}

TEST_F(BbsdevBoardTest, OnTheFilesSocketTheLineIsRaw) {
  BoardProcess door(Board(Hand::kSocket, "socket", "5"));
  ASSERT_TRUE(ToTheMenu(door));
  ASSERT_TRUE(QuitToTheBoard(door));
  EXPECT_EQ(door.WaitForExit(), 0);
  // Byte 255 goes out once: no telnet on the line.
  EXPECT_NE(door.CallerBytes().find("The picture \xdb\xff\r\n"), std::string::npos);
}

// "local": the board's own terminal, but a caller's. Alt+D, F10, F7, F2 and the arrow keys are
// the sysop's keys at a game he starts himself; here they are typing, which the title ignores.
TEST_F(BbsdevBoardTest, LocalIsACallerWithoutTheSysopsKeys) {
  BoardProcess door(Board(Hand::kStdio, "local", ""));
  const std::string sysop_keys = std::string("\x1b") + "d\x1b[21~\x1b[18~\x1bOQ\x1b[A\x1b[B\r";
  ASSERT_TRUE(ToTheMenu(door, sysop_keys));
  ASSERT_TRUE(QuitToTheBoard(door));
  EXPECT_EQ(door.WaitForExit(), 0);
  const std::string& bytes = door.CallerBytes();
  for (const char* sysop : {"dropped to DOS", "Sysop has requested", "CHAT", "Credits"}) {
    EXPECT_EQ(bytes.find(sysop), std::string::npos) << sysop;
  }
}

// A file the board got wrong: one line on the caller's terminal, and nothing else written.
TEST_F(BbsdevBoardTest, ADeadlinePastIsRefusedAndTouchesNothing) {
  BoardProcess door(Board(Hand::kStdio, "stdio", "", "IBM437", UtcFromNow(-60)));
  EXPECT_EQ(door.WaitForExit(), 2);
  const std::string& shown = door.CallerBytes();
  EXPECT_EQ(shown.rfind("dustmarrow: BBSDEV.DRP line 11: the deadline ", 0), 0u) << shown;
  EXPECT_EQ(shown.find("\r\n"), shown.size() - 2) << shown;
  EXPECT_FALSE(dir.Exists("player.dat"));
  EXPECT_FALSE(dir.Exists("mess.dat"));
}

}  // namespace
}  // namespace dustmarrow
