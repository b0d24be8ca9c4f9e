// The built door started the ways today's boards start a native door: the caller on standard I/O
// (a pseudo-terminal in cooked mode), on an inherited socket carrying telnet, or on a connection
// back to a server on 127.0.0.1, and on a serial port named by DOOR.SYS or DORINFO1.DEF; each
// with DOOR32.SYS, DOOR.SYS and DORINFO1.DEF. Also how a hang-up ends such a visit, and what a
// drop file no board writes gets.
#include <gtest/gtest.h>
#include <termios.h>

#include <csignal>
#include <fstream>
#include <iterator>

#include "tests/support/board_process.h"
#include "tests/support/door_process.h"
#include "tests/support/temp_dir.h"

namespace dustmarrow {
namespace {

using testing::BoardProcess;
using testing::DoorProcess;
using testing::TempDir;
using Hand = BoardProcess::Hand;

enum class Drop { kDoor32, kDoorSys, kDorInfo };

std::string CrLf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

class BoardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Write("OPEN1.ANS", "\x1b[1;33mThe picture \xdb\r\n");
    dir.Write("OPEN1.ASC", "The plain picture\r\n");
  }

  // The drop file the board writes for Wyatt Earp, handle Deadeye (DORINFO1.DEF has no handle);
  // `handle` is DOOR32.SYS line 2. Returns its path.
  std::string WriteDrop(Drop drop, const std::string& port, const std::string& handle = "-1") {
    switch (drop) {
      case Drop::kDoor32:
        dir.Write("DOOR32.SYS", CrLf({"2", handle, "38400", "Mystic", "1", "Wyatt Earp", "Deadeye",
                                      "100", "60", "1", "1"}));
        return (dir / "DOOR32.SYS").string();
      case Drop::kDoorSys: {
        std::vector<std::string> lines(52, "0");
        lines[0] = port + ":";
        lines[1] = "57600";
        lines[3] = "1";
        lines[9] = "Wyatt Earp";
        lines[18] = "60";
        lines[19] = "GR";
        lines[35] = "Deadeye";
        dir.Write("DOOR.SYS", CrLf(lines));
        return (dir / "DOOR.SYS").string();
      }
      case Drop::kDorInfo:
        dir.Write("DORINFO1.DEF",
                  CrLf({"Dry Gulch BBS", "Jed", "Sysop", port, "57600 BAUD,N,8,1", "0", "WYATT",
                        "EARP", "Tombstone", "1", "250", "60", "-1"}));
        return (dir / "DORINFO1.DEF").string();
    }
    return {};
  }

  static std::string CallerName(Drop drop) { return drop == Drop::kDorInfo ? "WYATT" : "Deadeye"; }

  std::string Players() const { return dir.Read("player.dat"); }

  TempDir dir;
};

struct HandCase {
  Hand hand;
  const char* name;
};
constexpr HandCase kHands[] = {
    {Hand::kStdio, "standard I/O"}, {Hand::kSocket, "socket"}, {Hand::kConnect, "connect"}};

// What the board passes for each way and drop file: DOOR32.SYS says the line itself, the others
// need the option.
std::vector<std::string> Arguments(Hand hand, Drop drop, const std::string& path) {
  std::vector<std::string> arguments;
  if (hand == Hand::kConnect) {
    arguments = {"--connect", "127.0.0.1:{port}"};
  } else if (drop != Drop::kDoor32) {
    arguments = hand == Hand::kStdio ? std::vector<std::string>{"--stdio"}
                                     : std::vector<std::string>{"--socket", "{fd}"};
  }
  arguments.push_back(path);
  return arguments;
}

BoardProcess::Options Board(const TempDir& dir, Hand hand, std::vector<std::string> arguments) {
  BoardProcess::Options options;
  options.directory = dir.Path();
  options.hand = hand;
  options.arguments = std::move(arguments);
  return options;
}

// A new caller through the title and the picture, enrolled under his board name, at the menu;
// for either kind of door process.
template <typename Door>
::testing::AssertionResult NewCallerToTheMenu(Door& door) {
  const struct {
    const char* prompt;
    const char* answer;
  } kSteps[] = {
      {"[ Enter To Start ] ", "\r"},
      {"[ENTER]", "\r"},
      {"Use an Alias [y/n]? ", "n\r"},
      {" Command? ", ""},
  };
  for (const auto& step : kSteps) {
    if (!door.WaitForCaller(step.prompt)) {
      return ::testing::AssertionFailure()
             << "no '" << step.prompt << "'; the caller got '" << door.CallerBytes() << "'";
    }
    if (*step.answer != 0) door.CallerTypes(step.answer);
  }
  return ::testing::AssertionSuccess();
}

// Quits from the menu.
template <typename Door>
::testing::AssertionResult QuitFromTheMenu(Door& door) {
  door.CallerTypes("q\r");
  if (!door.WaitForCaller(" Are you Sure [")) {
    return ::testing::AssertionFailure()
           << "no question; the caller got '" << door.CallerBytes() << "'";
  }
  door.CallerTypes("y\r");
  return ::testing::AssertionSuccess();
}

// A whole visit for each way the caller is handed over and each drop file: from the title to the
// menu and back to the board, with telnet negotiation mixed into the typing on the socket.
TEST_F(BoardTest, EachBoardsWayWithEachDropFilePlaysAVisit) {
  for (const HandCase& hand : kHands) {
    for (const Drop drop : {Drop::kDoor32, Drop::kDoorSys, Drop::kDorInfo}) {
      SCOPED_TRACE(std::string(hand.name) + " " + std::to_string(static_cast<int>(drop)));
      std::filesystem::remove(dir / "player.dat");
      const std::string path = WriteDrop(drop, "COM1", hand.hand == Hand::kSocket ? "5" : "-1");
      BoardProcess door(Board(dir, hand.hand, Arguments(hand.hand, drop, path)));
      const bool telnet = hand.hand == Hand::kSocket;
      ASSERT_TRUE(door.WaitForCaller("[ Enter To Start ] ")) << door.CallerBytes();
      door.CallerTypes(telnet ? "\xff\xfb\x18\r\0" : "\r");
      ASSERT_TRUE(door.WaitForCaller("[ENTER]")) << door.CallerBytes();
      door.CallerTypes(telnet ? std::string("\xff\xfa\x18\0xterm\xff\xf0\r\n", 12) : "\r");
      ASSERT_TRUE(door.WaitForCaller("Use an Alias [y/n]? ")) << door.CallerBytes();
      door.CallerTypes(telnet ? "\xff\xfd\x01n\r\n" : "n\r");
      ASSERT_TRUE(door.WaitForCaller(" Command? ")) << door.CallerBytes();
      // A cursor key on the way is dropped whole.
      door.CallerTypes("\x1b[Aq\r");
      ASSERT_TRUE(door.WaitForCaller(" Are you Sure [")) << door.CallerBytes();
      door.CallerTypes("y\r");
      EXPECT_EQ(door.WaitForExit(), 0);
      // Output processing is off on standard I/O: no line end doubled.
      EXPECT_EQ(door.CallerBytes().find("\r\r\n"), std::string::npos);
      EXPECT_NE(Players().find(CallerName(drop)), std::string::npos);
    }
  }
}

// The board sends SIGHUP when the caller goes, or the door sees his end of the line close: either
// way the visit ends as a lost carrier, at a prompt or in the middle of a screen, and the cowboy
// is saved long before the board's SIGTERM would come. A returning cowboy is written only when the
// visit ends, so his date of last play shows the save.
TEST_F(BoardTest, AHangUpEndsTheVisitWithTheCowboySaved) {
  const std::string path = WriteDrop(Drop::kDoor32, "COM1", "-1");
  {
    BoardProcess first(Board(dir, Hand::kStdio, {path}));
    ASSERT_TRUE(NewCallerToTheMenu(first));
    ASSERT_TRUE(QuitFromTheMenu(first));
    ASSERT_EQ(first.WaitForExit(), 0);
  }
  for (const HandCase& hand : kHands) {
    for (const bool by_signal : {false, true}) {
      for (const bool mid_screen : {false, true}) {
        SCOPED_TRACE(std::string(hand.name) + (by_signal ? " SIGHUP" : " closed") +
                     (mid_screen ? " mid-screen" : " at a prompt"));
        std::string players = Players();
        ASSERT_EQ(players.size(), 142u);
        players.replace(0, 10, "01-01-2000");
        dir.Write("player.dat", players);
        WriteDrop(Drop::kDoor32, "COM1", hand.hand == Hand::kSocket ? "5" : "-1");
        BoardProcess door(Board(dir, hand.hand, Arguments(hand.hand, Drop::kDoor32, path)));
        ASSERT_TRUE(door.WaitForCaller("[ Enter To Start ] ")) << door.CallerBytes();
        door.CallerTypes("\r");
        ASSERT_TRUE(door.WaitForCaller("[ENTER]"));
        door.CallerTypes("\r");
        ASSERT_TRUE(door.WaitForCaller(" Command? ")) << door.CallerBytes();
        if (mid_screen) door.CallerTypes("l\r");  // the list of cowboys is on its way
        if (by_signal) {
          door.Signal(SIGHUP);
        } else {
          door.HangUpCaller();
        }
        EXPECT_EQ(door.WaitForExit(5), 0);
        EXPECT_NE(Players().substr(0, 10), "01-01-2000");
        EXPECT_EQ(Players().substr(10, 7), "Deadeye");
      }
    }
  }
}

// DOOR32.SYS comm type 1: the board opened the serial line and hands its handle down.
TEST_F(BoardTest, AnInheritedSerialLineFromDoor32) {
  dir.Write("DOOR32.SYS", CrLf({"1", "5", "19200", "Mystic", "1", "Wyatt Earp", "Deadeye", "100",
                                "60", "0", "1"}));
  BoardProcess door(Board(dir, Hand::kInheritedSerial, {(dir / "DOOR32.SYS").string()}));
  ASSERT_TRUE(NewCallerToTheMenu(door));
  EXPECT_NE(door.CallerBytes().find("The plain picture\r\n"), std::string::npos);
  // Emulation 0: plain text, no escape sequence at all.
  EXPECT_EQ(door.CallerBytes().find('\x1b'), std::string::npos);
  door.HangUpCaller();
  EXPECT_EQ(door.WaitForExit(5), 0);
  EXPECT_NE(Players().find("Deadeye"), std::string::npos);
}

// A modem caller with today's drop files: DOOR.SYS and DORINFO1.DEF name the port.
TEST_F(BoardTest, ASerialCallerNamedByDoorSysOrDorInfo) {
  for (const Drop drop : {Drop::kDoorSys, Drop::kDorInfo}) {
    SCOPED_TRACE(static_cast<int>(drop));
    std::filesystem::remove(dir / "player.dat");
    DoorProcess::Options options;
    options.directory = dir.Path();
    options.arguments = {WriteDrop(drop, "COM1")};
    options.caller_line = true;
    DoorProcess door(options);
    ASSERT_TRUE(NewCallerToTheMenu(door));
    EXPECT_TRUE(door.WaitForSysop("(57600)"));
    ASSERT_TRUE(QuitFromTheMenu(door));
    EXPECT_TRUE(door.WaitForCaller(drop == Drop::kDorInfo ? "Dry Gulch BBS " : "the BBS "));
    EXPECT_EQ(door.WaitForExit(), 0);
    EXPECT_NE(Players().find(CallerName(drop)), std::string::npos);
  }
}

// A drop file no board writes, with the caller on the door's standard I/O: one line on the
// caller's terminal, which is left in the mode it was given, and nothing written but dustm.err.
TEST_F(BoardTest, AGarbageDropFileIsOneLineAndTheTerminalIsLeftAlone) {
  std::string binary;
  for (int i = 0; i < 3000; ++i) binary += static_cast<char>((i * 131 + 7) % 256);
  const struct {
    const char* name;
    std::string bytes;
  } kCases[] = {
      {"binary garbage", binary},
      {"a megabyte line", std::string(1 << 20, 'x')},
      {"negative minutes", CrLf({"2", "-1", "0", "X", "1", "A B", "", "0", "-5"})},
      {"a missing line", CrLf({"2"})},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir game;
    game.Write("guns.dat", "");  // a game directory as installed, where the refusal is logged
    game.Write("DOOR32.SYS", c.bytes);
    BoardProcess door(Board(game, Hand::kStdio, {(game / "DOOR32.SYS").string()}));
    EXPECT_EQ(door.WaitForExit(), 2);
    const std::string& shown = door.CallerBytes();
    EXPECT_EQ(shown.rfind("dustmarrow: ", 0), 0u) << shown;
    EXPECT_EQ(shown.find("\r\n"), shown.size() - 2) << shown;
    EXPECT_EQ(shown.find('\x1b'), std::string::npos);
    EXPECT_FALSE(game.Exists("player.dat"));
    EXPECT_FALSE(game.Exists("mess.dat"));
    const std::string log = game.Read("dustm.err");
    EXPECT_EQ(log.find("\r\n"), log.size() - 2) << log;
  }
}

// A socket straight from a plain listener (socat, inetd) to a telnet client: Debian's telnet, given
// a port, sends nothing and waits in line mode, echoing what its user types itself. With
// --negotiate the door opens by offering to echo and to suppress go-ahead, and the client's
// answer (the bytes that telnet sends back, DO ECHO and DO SUPPRESS-GO-AHEAD) never reaches the
// game; without it the door sends no telnet command at all, so such a client would stay in line
// mode. Board sockets, on which the board has negotiated already, are that second case.
TEST_F(BoardTest, NegotiateTakesAPlainTelnetClientOutOfLineMode) {
  const std::string kWillEchoAndSga = "\xff\xfb\x01\xff\xfb\x03";
  const std::string kDebianTelnetAnswers = "\xff\xfd\x01\xff\xfd\x03";
  for (const bool negotiate : {true, false}) {
    SCOPED_TRACE(negotiate ? "--negotiate" : "without --negotiate");
    std::filesystem::remove(dir / "player.dat");
    const std::string path = WriteDrop(Drop::kDoorSys, "COM1");
    std::vector<std::string> arguments = {"--socket", "{fd}", "--telnet"};
    if (negotiate) arguments.push_back("--negotiate");
    arguments.push_back(path);
    BoardProcess door(Board(dir, Hand::kSocket, arguments));
    ASSERT_TRUE(door.WaitForCaller("[ Enter To Start ] ")) << door.CallerBytes();
    const std::string opening = door.CallerBytes();
    const std::size_t title = opening.find("[ Enter To Start ] ");
    if (negotiate) {
      EXPECT_EQ(opening.rfind(kWillEchoAndSga, 0), 0u) << "the door's first bytes";
      door.CallerTypes(kDebianTelnetAnswers + "\r\n");
    } else {
      EXPECT_EQ(opening.substr(0, title).find('\xff'), std::string::npos);
      door.CallerTypes("\r\n");
    }
    ASSERT_TRUE(door.WaitForCaller("[ENTER]")) << door.CallerBytes();
    door.CallerTypes("\r\n");
    ASSERT_TRUE(door.WaitForCaller("Use an Alias [y/n]? ")) << door.CallerBytes();
    door.CallerTypes("n\r\n");
    ASSERT_TRUE(door.WaitForCaller(" Command? ")) << door.CallerBytes();
    ASSERT_TRUE(QuitFromTheMenu(door));
    EXPECT_EQ(door.WaitForExit(), 0);
    // The door echoes the answer itself, once; the client's answers were no typing.
    const std::string& shown = door.CallerBytes();
    const std::size_t asked = shown.find("Use an Alias [y/n]? ");
    EXPECT_EQ(shown.substr(asked + 20, 1), "n");
    EXPECT_NE(Players().find("Deadeye"), std::string::npos);
  }
}

// The board's server for the door is gone by the time the door connects: the error number sends
// the sysop to the board's port, and dustm.err's second line says the connection was refused.
TEST_F(BoardTest, ARefusedConnectionIsErrorSixtyEight) {
  // A port of this machine on which nothing listens any more.
  const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  socklen_t length = sizeof address;
  ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  const std::string port = std::to_string(ntohs(address.sin_port));
  ::close(probe);

  const std::string path = WriteDrop(Drop::kDoor32, "COM1");
  BoardProcess door(Board(dir, Hand::kStdio, {"--connect", "127.0.0.1:" + port, path}));
  EXPECT_EQ(door.WaitForExit(), 1);
  const std::string log = dir.Read("dustm.err");
  EXPECT_EQ(log.rfind("Dustmarrow ERROR 68 at line 0 on ", 0), 0u) << log;
  EXPECT_NE(log.find("\r\n  connect to 127.0.0.1:" + port + ": Connection refused"),
            std::string::npos)
      << log;
}

}  // namespace
}  // namespace dustmarrow
