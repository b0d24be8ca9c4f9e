// The door program from its command line on the fake machine: what is refused before the machine
// is even made, which line is opened for each board's way of handing the caller over, and what the
// sysop is told when that line is not there.
#include "door/door_program.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <sstream>

#include "door/visit.h"
#include "dustmarrow_version.h"
#include "tests/support/fake_platform.h"
#include "tests/support/temp_dir.h"

namespace dustmarrow {
namespace {

using Arguments = std::vector<std::string>;

// The last line gets its CR LF too, so a list of n lines is read back as n lines.
std::string CrLf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// A DOOR32.SYS that names socket 7. The harness has no descriptor 7 of its own: a test that adds
// it gets the socket, and one that does not gets the caller on standard I/O from the very same
// lines.
const std::vector<std::string> kDoor32Socket = {
    "2", "7", "38400", "Mystic", "1", "Wyatt Earp", "Deadeye", "100", "58", "1", "3"};

std::vector<std::string> DoorSysLines(const std::string& port) {
  std::vector<std::string> lines(52, "0");
  lines[0] = port;
  lines[1] = "57600";
  lines[9] = "Wyatt Earp";
  lines[18] = "45";
  lines[19] = "GR";
  lines[35] = "";
  return lines;
}

class ProgramHarness {
 public:
  ProgramHarness() {
    platform.clock.Set({1989, 12, 21, 16, 34, 5});
    dir.Write("guns.dat", "");  // a game directory as installed
  }

  // The functions handed over refer back to the harness, so descriptors or flags changed after it
  // was built still count. The return value is the exit status: 0 for a finished visit, 1 for one
  // ended by an error, 2 for a start that was refused.
  int Run(const Arguments& arguments) {
    DoorProgramEnvironment environment{
        [this](const std::string& text) { out << text; },
        [this](const std::string& text) { err << text; },
        dir.Path(),
        platform.clock,
        [this](int fd) {
          // Looked up at the time of the call; a descriptor without an entry is closed, as in the
          // tests of the drop files.
          const auto it = descriptors.find(fd);
          return it == descriptors.end() ? DescriptorKind::kClosed : it->second;
        },
        [this] { return standard_error_is_input; },
        [this](const DoorStart& start) -> Platform& {
          // Counting here shows whether the machine was ever asked for. A refusal must leave the
          // count at 0, and a visit brings it to 1.
          ++made;
          on_stdio = CallerOnStdio(start);
          return platform;
        },
        game,
    };
    return DoorProgram(arguments, environment);
  }
  std::string Path(const std::string& name) const { return (dir / name).string(); }
  // Lines are cut at LF only, so the CR of each line end stays on the text, and an exact
  // comparison has to include it.
  std::vector<std::string> ErrorLog() const {
    std::vector<std::string> lines;
    std::istringstream log(dir.Read("dustm.err"));
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    return lines;
  }

  testing::TempDir dir;
  FakePlatform platform;
  std::ostringstream out;
  std::ostringstream err;
  std::map<int, DescriptorKind> descriptors = {{0, DescriptorKind::kTerminal},
                                               {1, DescriptorKind::kTerminal}};
  // One line of text is enough to show that the game ran and that its output reached the caller.
  // Tests that look into the visit put their own function here.
  std::function<void(Visit&)> game = [](Visit& v) { v.Line("hello"); };
  // When up, standard error and standard input are the same terminal, so anything written to the
  // one shows up on the caller's screen.
  bool standard_error_is_input = false;
  int made = 0;
  bool on_stdio = false;
};

TEST(DoorProgram, HelpAndVersionPrintOnStandardOutputAndTouchNothing) {
  for (const char* option : {"--help", "-h", "--version"}) {
    ProgramHarness h;
    EXPECT_EQ(h.Run({option}), 0);
    // The product's version, not the title screen's "v1.0a" that callers know.
    EXPECT_NE(h.out.str().find(option == std::string("--version")
                                   ? std::string("Dustmarrow ") + kProductVersion + "\n"
                                   : std::string("Usage: dustmarrow")),
              std::string::npos);
    EXPECT_EQ(h.err.str(), "");
    EXPECT_EQ(h.made, 0);
    // Nothing beside the game's own guns.dat.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(h.dir.Path()), {}), 1) << option;
  }
}

// Started where no game is, the door says so in one line naming the directory, and leaves it as
// it was: no player.dat, no mess.dat, no dustm.err.
TEST(DoorProgram, ADirectoryWithoutAGameIsRefusedAndLeftAsItWas) {
  for (const char* start : {"LOCAL", "door.inf"}) {
    SCOPED_TRACE(start);
    ProgramHarness h;
    std::filesystem::remove(h.dir / "guns.dat");
    EXPECT_EQ(h.Run({start}), 2);
    EXPECT_EQ(h.err.str(), "dustmarrow: " + h.dir.Path().string() +
                               " is not a game directory (no player.dat, mess.dat or guns.dat)\n");
    EXPECT_EQ(h.made, 0);
    EXPECT_TRUE(std::filesystem::is_empty(h.dir.Path()));
  }
}

// A drop file refused where no game is leaves no dustm.err behind either: in a shared directory
// such as /tmp that file may be another user's, and the refusal names the board's paths.
TEST(DoorProgram, ARefusedDropFileOutsideAGameWritesNoLog) {
  ProgramHarness h;
  std::filesystem::remove(h.dir / "guns.dat");
  testing::TempDir board;
  board.Write("DOOR32.SYS", "7\r\n");
  EXPECT_EQ(h.Run({(board / "DOOR32.SYS").string()}), 2);
  EXPECT_NE(h.err.str().find("DOOR32.SYS has no line 2"), std::string::npos) << h.err.str();
  EXPECT_EQ(h.made, 0);
  EXPECT_TRUE(std::filesystem::is_empty(h.dir.Path()));
}

// Whatever is wrong ends before the machine is made: one line on standard error and in dustm.err,
// status 64 for a wrong command line and 2 for a refused file, no data file created.
TEST(DoorProgram, RefusalsAreOneLineAndWriteNoDataFile) {
  std::string binary;
  for (int i = 0; i < 3000; ++i) binary += static_cast<char>((i * 131 + 7) % 256);
  std::vector<std::string> negative = kDoor32Socket;
  negative[8] = "-30";
  std::vector<std::string> huge = kDoor32Socket;
  huge[8] = "99999999999999999999";
  std::string large;
  while (large.size() < 70 * 1024) large += "0\r\n";
  struct {
    const char* name;
    Arguments arguments;
    const char* file;  // written as DOOR32.SYS unless empty
    std::string bytes;
    const char* refusal;
    int status = 2;
  } const kCases[] = {
      {"an unknown option", {"--speed", "9600", "x"}, "", "", "unknown option --speed", 64},
      {"an argument that would move the sysop's cursor",
       {"--sp\r\n\x1b[2J\x7f", "x"},
       "",
       "",
       "unknown option --sp???[2J?",
       64},
      {"no drop file", {"--stdio", "@DOOR32.SYS"}, "", "", "cannot read"},
      {"binary garbage", {"@DOOR32.SYS"}, "DOOR32.SYS", binary, "holds control characters"},
      {"a megabyte line",
       {"@DOOR32.SYS"},
       "DOOR32.SYS",
       std::string(1 << 20, 'x'),
       "larger than 64 KiB"},
      {"a long line",
       {"@DOOR32.SYS"},
       "DOOR32.SYS",
       "2\r\n" + std::string(5000, 'x'),
       "line 2 is longer than 1024"},
      {"an empty DOOR.SYS", {"@DOOR.SYS"}, "DOOR.SYS", "", "DOOR.SYS has no line 1"},
      {"negative minutes", {"@DOOR32.SYS"}, "DOOR32.SYS", CrLf(negative), "\"-30\""},
      {"huge minutes", {"@DOOR32.SYS"}, "DOOR32.SYS", CrLf(huge), "line 9"},
      {"a file too large", {"@DOOR32.SYS"}, "DOOR32.SYS", large, "larger than 64 KiB"},
      {"a socket that is not open",
       {"--socket", "9", "@DOOR32.SYS"},
       "DOOR32.SYS",
       CrLf(kDoor32Socket),
       "--socket 9: descriptor 9 is not open"},
      {"a drop type forced on our own file",
       {"--drop-type", "dorinfo", "@door.inf"},
       "door.inf",
       "Dry Gulch\r\n0\r\n0\r\nDROP.DAT\r\nNO\r\n",
       "DORINFO1.DEF line 4"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ProgramHarness h;
    if (*c.file != '\0') h.dir.Write(c.file, c.bytes);
    Arguments arguments = c.arguments;
    for (std::string& argument : arguments) {
      if (argument[0] == '@') argument = h.Path(argument.substr(1));
    }
    EXPECT_EQ(h.Run(arguments), c.status);
    const std::string err = h.err.str();
    EXPECT_EQ(err.rfind("dustmarrow: ", 0), 0u) << err;
    EXPECT_NE(err.find(c.refusal), std::string::npos) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
    const std::vector<std::string> log = h.ErrorLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].rfind("Dustmarrow start-up on 12-21-1989 at 16:34:05: ", 0), 0u) << log[0];
    EXPECT_NE(log[0].find(c.refusal), std::string::npos);
    EXPECT_EQ(h.made, 0);
    EXPECT_FALSE(h.dir.Exists("player.dat"));
    EXPECT_FALSE(h.dir.Exists("mess.dat"));
  }
}

TEST(DoorProgram, EachBoardsWayOfHandingTheCallerOver) {
  struct {
    const char* name;
    const char* file;
    std::vector<std::string> lines;
    Arguments options;
    std::map<int, DescriptorKind> descriptors;
    bool local;
    LineRequest::Kind kind;
    bool telnet;
    bool on_stdio;
  } const kCases[] = {
      {"DOOR32.SYS with the board's socket",
       "DOOR32.SYS",
       kDoor32Socket,
       {},
       {{7, DescriptorKind::kConnectedSocket}},
       false,
       LineRequest::Kind::kSocket,
       true,
       false},
      {"DOOR32.SYS with the caller on standard I/O",
       "door32.sys",
       kDoor32Socket,
       {},
       {},
       false,
       LineRequest::Kind::kStdio,
       false,
       true},
      {"DOOR.SYS and --stdio",
       "DOOR.SYS",
       DoorSysLines("COM1:"),
       {"--stdio"},
       {},
       false,
       LineRequest::Kind::kStdio,
       false,
       true},
      {"DOOR.SYS and --connect",
       "DOOR.SYS",
       DoorSysLines("COM1:"),
       {"--connect", "127.0.0.1:4000"},
       {},
       false,
       LineRequest::Kind::kConnect,
       false,
       false},
      {"DORINFO1.DEF and --socket",
       "DORINFO1.DEF",
       {"Dry Gulch", "Jed", "Sysop", "COM1", "57600 BAUD,N,8,1", "0", "WYATT", "WYATT", "x", "1",
        "0", "30"},
       {"--socket", "5"},
       {{5, DescriptorKind::kConnectedSocket}},
       false,
       LineRequest::Kind::kSocket,
       true,
       false},
      {"DOOR.SYS COM0: on a terminal is the caller on standard I/O, not the sysop",
       "DOOR.SYS",
       DoorSysLines("COM0:"),
       {},
       {},
       false,
       LineRequest::Kind::kStdio,
       false,
       true},
      {"DOOR32.SYS comm type 0 on a terminal, the same",
       "DOOR32.SYS",
       {"0", "0", "0", "WWIV", "1", "Wyatt Earp", "Deadeye", "100", "58", "1", "3"},
       {},
       {},
       false,
       LineRequest::Kind::kStdio,
       false,
       true},
      {"--local is the sysop's own game",
       "",
       {},
       {"--local"},
       {},
       true,
       LineRequest::Kind::kSerialPort,
       false,
       false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ProgramHarness h;
    for (const auto& [fd, kind] : c.descriptors) h.descriptors[fd] = kind;
    Arguments arguments = c.options;
    if (*c.file != '\0') {
      h.dir.Write(c.file, CrLf(c.lines));
      arguments.push_back(h.Path(c.file));
    }
    std::string caller;
    h.game = [&](Visit& v) {
      caller = v.CallerName;
      EXPECT_EQ(v.Setup().LocalMode, c.local ? 1 : 0);
      v.Line("hello");
    };
    EXPECT_EQ(h.Run(arguments), 0) << h.err.str();
    EXPECT_EQ(h.made, 1);
    EXPECT_EQ(h.on_stdio, c.on_stdio);
    EXPECT_FALSE(caller.empty());
    if (c.local) {
      EXPECT_TRUE(h.platform.opened_lines.empty());
      EXPECT_TRUE(h.platform.opened.empty());
      continue;
    }
    ASSERT_EQ(h.platform.opened_lines.size(), 1u);
    EXPECT_EQ(h.platform.opened_lines[0].kind, c.kind);
    EXPECT_EQ(h.platform.opened_lines[0].telnet, c.telnet);
    EXPECT_NE(h.platform.line.sent.find("hello\r\n"), std::string::npos);
    EXPECT_EQ(h.err.str(), "");
  }
}

// DOOR.SYS names COM1 for a telnet caller too: when that port is not there, the error trap's
// account of the failure tells the sysop that a board handing the caller on standard I/O needs
// --stdio.
TEST(DoorProgram, ASerialPortThatFailsFromDoorSysPointsAtStdio) {
  ProgramHarness h;
  h.dir.Write("DOOR.SYS", CrLf(DoorSysLines("COM1:")));
  h.platform.open_error = EACCES;
  EXPECT_EQ(h.Run({h.Path("DOOR.SYS")}), 1);
  ASSERT_EQ(h.platform.opened.size(), 1u);
  EXPECT_EQ(h.platform.opened[0].settings_text, "COM1:57600,N,8,1,CS,DS,CD");
  EXPECT_EQ(h.platform.opened[0].ModemControlPort, 1020);
  const std::vector<std::string> log = h.ErrorLog();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], "Dustmarrow ERROR 70 at line 0 on 12-21-1989 at 16:34:05\r");
  EXPECT_NE(log[1].find("a board that hands the caller on standard I/O needs --stdio"),
            std::string::npos)
      << log[1];
  ASSERT_EQ(h.platform.reports.size(), 1u);
  EXPECT_NE(h.platform.reports[0].find("needs --stdio"), std::string::npos);
}

// The board's server for the door refused the connection: an error number of its own, which the
// guide's table sends to the board's port, not to the disk; the system's reason on the second line.
TEST(DoorProgram, AConnectionTheBoardRefusesIsErrorSixtyEight) {
  for (const int error_number : {ECONNREFUSED, ETIMEDOUT, ECONNRESET}) {
    SCOPED_TRACE(error_number);
    ProgramHarness h;
    h.dir.Write("DOOR.SYS", CrLf(DoorSysLines("COM1:")));
    h.platform.open_error = error_number;
    EXPECT_EQ(h.Run({"--connect", "127.0.0.1:4000", h.Path("DOOR.SYS")}), 1);
    const std::vector<std::string> log = h.ErrorLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "Dustmarrow ERROR 68 at line 0 on 12-21-1989 at 16:34:05\r");
    EXPECT_NE(log[1].find(std::strerror(error_number)), std::string::npos) << log[1];
  }
}

// Our own door files without options: the same visit, the same error trap, the same log line.
TEST(DoorProgram, OurOwnDoorFilesAsEver) {
  ProgramHarness h;
  h.dir.Write("door.inf", "Dry Gulch\r\n0\r\n0\r\n" + h.Path("missing.dat") + "\r\nNO\r\n");
  EXPECT_EQ(h.Run({h.Path("door.inf")}), 1);
  EXPECT_EQ(h.dir.Read("dustm.err"),
            "Dustmarrow ERROR 53 at line 0 on 12-21-1989 at 16:34:05\r\n  open " +
                h.Path("missing.dat") + ": No such file or directory\r\n");
  EXPECT_EQ(h.err.str(), "");
  EXPECT_NE(h.platform.terminal.output.find("File not found"), std::string::npos);

  ProgramHarness remote;
  std::vector<std::string> drop(29, "0");
  drop[0] = "John Smith";
  drop[1] = "3";
  drop[4] = "60";
  drop[5] = "COLOR";
  drop[26] = "8";
  drop[27] = "";
  drop[28] = "COM2";
  remote.dir.Write("DROP.DAT", CrLf(drop));
  remote.dir.Write("door.inf", "Dry Gulch\r\n0\r\n0\r\n" + remote.Path("DROP.DAT") + "\r\nNO\r\n");
  EXPECT_EQ(remote.Run({remote.Path("door.inf")}), 0);
  ASSERT_EQ(remote.platform.opened.size(), 1u);
  EXPECT_EQ(remote.platform.opened[0].settings_text, "COM2:9600,N,8,1,CS,DS,CD");
  EXPECT_TRUE(remote.platform.opened_lines.empty());
  EXPECT_FALSE(remote.dir.Exists("dustm.err"));
}

// Options on top of the original forms: a local game under the board's name, our own door files
// with the caller on standard I/O.
TEST(DoorProgram, OptionsOnTopOfTheOldForms) {
  ProgramHarness local;
  std::string bbs;
  local.game = [&](Visit& v) { bbs = v.Setup().BbsName; };
  EXPECT_EQ(local.Run({"--bbs", "Dry Gulch", "--verbose", "local"}), 0);
  EXPECT_EQ(bbs, "Dry Gulch");
  EXPECT_NE(local.err.str().find("chose a local game (LOCAL)"), std::string::npos);
  EXPECT_TRUE(local.platform.opened_lines.empty());

  ProgramHarness own;
  std::vector<std::string> drop(29, "0");
  drop[0] = "John Smith";
  drop[4] = "60";
  drop[5] = "MONO";
  drop[28] = "COM1";
  own.dir.Write("DROP.DAT", CrLf(drop));
  own.dir.Write("door.inf", "Dry Gulch\r\n0\r\n0\r\n" + own.Path("DROP.DAT") + "\r\nNO\r\n");
  EXPECT_EQ(own.Run({"--stdio", own.Path("door.inf")}), 0);
  EXPECT_TRUE(own.on_stdio);
  EXPECT_TRUE(own.platform.opened.empty());
  ASSERT_EQ(own.platform.opened_lines.size(), 1u);
  EXPECT_EQ(own.platform.opened_lines[0].kind, LineRequest::Kind::kStdio);
  EXPECT_FALSE(own.platform.opened_lines[0].telnet);
}

// Our own two files are shown as read: the door-information file's five lines and the drop
// file's lines up to its last, an empty line among them kept in its place.
TEST(DoorProgram, VerboseShowsOurOwnDoorFilesAsRead) {
  ProgramHarness h;
  std::vector<std::string> drop(29, "0");
  drop[0] = "John Smith";
  drop[2] = "";
  drop[4] = "60";
  drop[5] = "MONO";
  drop[28] = "COM1";
  h.dir.Write("DROP.DAT", CrLf(drop));
  h.dir.Write("door.inf", "Dry Gulch\r\n0\r\n0\r\n" + h.Path("DROP.DAT") + "\r\nNO\r\n");
  EXPECT_EQ(h.Run({"--verbose", h.Path("door.inf")}), 0);
  const std::string err = h.err.str();
  const std::vector<std::string> kShown = {
      "read " + h.Path("door.inf") + " as the door-information file, 5 lines read:",
      "  line 1: \"Dry Gulch\"",
      "  line 4: \"" + h.Path("DROP.DAT") + "\"",
      "read the drop file it names, 29 lines read:",
      "  line 1: \"John Smith\"",
      "  line 3: \"\"",
      "  line 29: \"COM1\"",
  };
  for (const std::string& text : kShown) {
    EXPECT_NE(err.find(text), std::string::npos) << text << "\n" << err;
  }
  EXPECT_EQ(err.find("  line 30:"), std::string::npos) << err;
  // Without --verbose nothing of them is told.
  ProgramHarness quiet;
  quiet.dir.Write("DROP.DAT", CrLf(drop));
  quiet.dir.Write("door.inf", "Dry Gulch\r\n0\r\n0\r\n" + quiet.Path("DROP.DAT") + "\r\nNO\r\n");
  EXPECT_EQ(quiet.Run({quiet.Path("door.inf")}), 0);
  EXPECT_EQ(quiet.err.str().find("lines read"), std::string::npos) << quiet.err.str();
}

TEST(DoorProgram, VerboseShowsTheLinesAsReadAndWhatWasChosen) {
  ProgramHarness h;
  // Opens descriptor 7 to the caller, so the account has a socket and telnet to tell of.
  h.descriptors[7] = DescriptorKind::kConnectedSocket;
  h.dir.Write("DOOR32.SYS", CrLf(kDoor32Socket));
  EXPECT_EQ(h.Run({"--verbose", h.Path("DOOR32.SYS")}), 0);
  const std::string err = h.err.str();
  for (const char* text : {"as DOOR32.SYS, 11 lines read", "  line 7: \"Deadeye\"",
                           "chose caller: \"Deadeye\" (DOOR32.SYS line 7, the handle)",
                           "chose caller: on the socket 7", "chose telnet on the line"}) {
    EXPECT_NE(err.find(text), std::string::npos) << text << "\n" << err;
  }
  // The account goes to the log as well, not only to standard error.
  EXPECT_NE(h.dir.Read("dustm.err").find("  line 9: \"58\""), std::string::npos);

  // With the caller on standard I/O and standard error the same terminal, only dustm.err has it;
  // a refusal is told there too.
  for (const bool refused : {false, true}) {
    ProgramHarness on_stdio;
    on_stdio.standard_error_is_input = true;
    std::vector<std::string> lines = kDoor32Socket;
    if (refused) lines[8] = "-1";
    on_stdio.dir.Write("DOOR32.SYS", CrLf(lines));
    EXPECT_EQ(on_stdio.Run({"--verbose", on_stdio.Path("DOOR32.SYS")}), refused ? 2 : 0);
    // Empty exactly when the visit ran: the account must stay off the caller's screen, but a
    // refusal is still told there because no game follows it.
    EXPECT_EQ(on_stdio.err.str().empty(), !refused) << on_stdio.err.str();
    const bool logged =
        on_stdio.dir.Read("dustm.err").find("chose caller: on standard I/O") != std::string::npos;
    // A refused file leads to no chosen line, so the log may not claim one.
    EXPECT_EQ(logged, !refused);
  }
}

// A sysop of the modem days may have named his own five-line door-information file like a board's
// drop file: it is read as ours when its line 4 names a file that is there and line 5 is a speed or
// NO. Otherwise the refusal says how to have it read as ours.
TEST(DoorProgram, OurOwnDoorInformationFileUnderABoardsName) {
  std::vector<std::string> drop(29, "0");
  drop[0] = "John Smith";
  drop[1] = "3";
  drop[4] = "60";
  drop[5] = "MONO";
  drop[28] = "COM2";
  for (const char* name : {"DORINFO1.DEF", "door.sys", "DOOR32.SYS"}) {
    SCOPED_TRACE(name);
    ProgramHarness h;
    h.dir.Write("DROP.DAT", CrLf(drop));
    h.dir.Write(name, "Dry Gulch\r\n0\r\n0\r\n" + h.Path("DROP.DAT") + "\r\nNO\r\n");
    std::string caller;
    h.game = [&](Visit& v) { caller = v.CallerName; };
    EXPECT_EQ(h.Run({h.Path(name)}), 0) << h.err.str();
    EXPECT_EQ(caller, "John Smith");
    ASSERT_EQ(h.platform.opened.size(), 1u);
    EXPECT_EQ(h.platform.opened[0].settings_text, "COM2:9600");
  }

  ProgramHarness missing;
  missing.dir.Write("DORINFO1.DEF", "Dry Gulch\r\n0\r\n0\r\nDROP.DAT\r\nNO\r\n");
  EXPECT_EQ(missing.Run({missing.Path("DORINFO1.DEF")}), 2);
  EXPECT_NE(
      missing.err.str().find("DORINFO1.DEF line 4: the port \"DROP.DAT\" is not COM0 to COM99 "
                             "(for the door-information file: --drop-type dustmarrow)"),
      std::string::npos)
      << missing.err.str();
  EXPECT_FALSE(missing.dir.Exists("player.dat"));

  // A board's whole drop file refused is not sent to our own format.
  ProgramHarness board;
  std::vector<std::string> negative = kDoor32Socket;
  negative[8] = "-30";
  board.dir.Write("DOOR32.SYS", CrLf(negative));
  EXPECT_EQ(board.Run({board.Path("DOOR32.SYS")}), 2);
  EXPECT_EQ(board.err.str().find("--drop-type"), std::string::npos) << board.err.str();
}

// Our own door files hold what a caller or another local user may have put there: a name with
// control sequences, a device without end. Each is refused before the visit as a board's drop
// file is; a sound file still plays as ever (OurOwnDoorFilesAsEver).
TEST(DoorProgram, OurOwnDoorFilesAreRefusedForWhatNoFileHolds) {
  std::vector<std::string> drop(29, "0");
  drop[4] = "60";
  drop[5] = "MONO";
  drop[28] = "COM1";
  const auto drop_named = [&](const std::string& name) {
    std::vector<std::string> lines = drop;
    lines[0] = name;
    return CrLf(lines);
  };
  struct {
    const char* name;
    std::string door_info;  // "{drop}" stands for the drop file's path
    std::string drop;
    const char* refusal;
  } const kCases[] = {
      {"a window title and a clipboard write in the name",
       "Dry Gulch\r\n0\r\n0\r\n{drop}\r\nNO\r\n", drop_named("\x1b]0;x\a\x1b[2J\x1b]52;c;eA==\a"),
       "DROP.DAT line 1 holds control characters"},
      {"a bell in the board's name", "Dry\aGulch\r\n0\r\n0\r\n{drop}\r\nNO\r\n",
       drop_named("John Smith"), "door.inf line 1 holds control characters"},
      {"a drop file without end", "Dry Gulch\r\n0\r\n0\r\n/dev/zero\r\nNO\r\n", "",
       "/dev/zero is larger than 64 KiB"},
      {"a door-information file too large",
       "Dry Gulch\r\n0\r\n0\r\n{drop}\r\nNO\r\n" + std::string(70 * 1024, '\n'),
       drop_named("John Smith"), "door.inf is larger than 64 KiB"},
      {"a drop line without end", "Dry Gulch\r\n0\r\n0\r\n{drop}\r\nNO\r\n",
       "John Smith\r\n" + std::string(5000, '0'), "DROP.DAT line 2 is longer than 1024"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ProgramHarness h;
    std::string door_info = c.door_info;
    const std::size_t at = door_info.find("{drop}");
    if (at != std::string::npos) door_info.replace(at, 6, h.Path("DROP.DAT"));
    h.dir.Write("door.inf", door_info);
    h.dir.Write("DROP.DAT", c.drop);
    EXPECT_EQ(h.Run({h.Path("door.inf")}), 2);
    const std::string err = h.err.str();
    EXPECT_NE(err.find(c.refusal), std::string::npos) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
    const std::vector<std::string> log = h.ErrorLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find(c.refusal), std::string::npos);
    EXPECT_EQ(h.made, 0);
    EXPECT_FALSE(h.dir.Exists("player.dat"));
    EXPECT_FALSE(h.dir.Exists("mess.dat"));
  }
}

// Mystic writes door32.sys; a script names DOOR32.SYS. The one file whose name differs only in
// case is taken, never through a link, and never when two would do.
TEST(DoorProgram, TheDropFileWhateverTheCaseOfItsName) {
  ProgramHarness h;
  h.descriptors[7] = DescriptorKind::kConnectedSocket;
  h.dir.Write("door32.sys", CrLf(kDoor32Socket));
  std::string caller;
  h.game = [&](Visit& v) { caller = v.CallerName; };
  EXPECT_EQ(h.Run({h.Path("DOOR32.SYS")}), 0) << h.err.str();
  EXPECT_EQ(caller, "Deadeye");

  ProgramHarness two;
  two.dir.Write("door32.sys", CrLf(kDoor32Socket));
  two.dir.Write("Door32.Sys", CrLf(kDoor32Socket));
  EXPECT_EQ(two.Run({two.Path("DOOR32.SYS")}), 2);
  EXPECT_NE(two.err.str().find("differ only in case"), std::string::npos) << two.err.str();

  ProgramHarness linked;
  linked.dir.Write("elsewhere", CrLf(kDoor32Socket));
  std::filesystem::create_symlink(linked.dir / "elsewhere", linked.dir / "door32.sys");
  EXPECT_EQ(linked.Run({linked.Path("DOOR32.SYS")}), 2);
  EXPECT_NE(linked.err.str().find("cannot read " + linked.Path("DOOR32.SYS") +
                                  ": No such file or directory"),
            std::string::npos)
      << linked.err.str();
}

// The line that sends the caller back: the board program DOOR32.SYS names, a neutral wait where
// the file names none, and the old line only for our own files read the old way.
TEST(DoorProgram, TheExitLineNamesTheBoardTheCallerIsOn) {
  std::vector<std::string> own_drop(29, "0");
  own_drop[0] = "John Smith";
  own_drop[4] = "60";
  own_drop[5] = "MONO";
  own_drop[28] = "COM1";
  struct {
    const char* name;
    const char* file;
    std::string bytes;
    Arguments options;
    const char* says;
  } const kCases[] = {
      {"DOOR32.SYS", "DOOR32.SYS", CrLf(kDoor32Socket), {}, ". Please wait while Mystic loads! "},
      {"DOOR.SYS", "DOOR.SYS", CrLf(DoorSysLines("COM1:")), {"--stdio"}, ". Please wait... "},
      {"our own files",
       "door.inf",
       "Dry Gulch\r\n0\r\n0\r\n{drop}\r\nNO\r\n",
       {},
       ". Please wait while Wildcat loads! "},
      {"our own files on standard I/O",
       "door.inf",
       "Dry Gulch\r\n0\r\n0\r\n{drop}\r\nNO\r\n",
       {"--stdio"},
       ". Please wait... "},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ProgramHarness h;
    h.descriptors[7] = DescriptorKind::kConnectedSocket;
    h.dir.Write("DROP.DAT", CrLf(own_drop));
    std::string bytes = c.bytes;
    const std::size_t at = bytes.find("{drop}");
    if (at != std::string::npos) bytes.replace(at, 6, h.Path("DROP.DAT"));
    h.dir.Write(c.file, bytes);
    h.game = [](Visit& v) { v.ExitToBBS(); };
    Arguments arguments = c.options;
    arguments.push_back(h.Path(c.file));
    EXPECT_EQ(h.Run(arguments), 0) << h.err.str();
    EXPECT_NE(h.platform.terminal.output.find(c.says), std::string::npos)
        << h.platform.terminal.output;
  }
}

// The banner of old stays as it was; standard error names the way to the help.
TEST(DoorProgram, TheBannerPointsAtTheHelp) {
  ProgramHarness h;
  EXPECT_EQ(h.Run({}), 0);
  EXPECT_NE(h.platform.terminal.output.find("Invalid comand line parameters."), std::string::npos);
  EXPECT_EQ(h.err.str(),
            "dustmarrow: give the board's drop file or LOCAL; dustmarrow --help says more\n");
}

}  // namespace
}  // namespace dustmarrow
