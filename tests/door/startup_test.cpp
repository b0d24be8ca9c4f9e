/*
 * Starts the door on a fake machine in a scratch directory and checks what each command line and
 * each set of door files leads to. Tests that expect a visit call the harness's Start and then
 * inspect the Visit it leaves behind. Tests that expect none call RunDoor with a body that fails
 * the test if it is reached, and check the exit status: 0 for the banner, 1 for a failure, 2 for a
 * refused drop file. Results are read from the fake's recorded port requests, terminal output,
 * reports and clock, and from the files left in the directory. A test with several cases builds a
 * new harness for each, so nothing carries over.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "tests/support/visit_harness.h"

namespace dustmarrow {
namespace {

using testing::DropFile;
using testing::VisitHarness;

TEST(StartUp, AnEmptyCommandLineShowsTheBannerAndEnds) {
  VisitHarness h;
  // Its presence is what marks the directory as a game; in the next test, which lacks it, the same
  // banner creates no files.
  h.dir.Write("guns.dat", "");  // a game directory as installed
  // A command line of blanks alone counts as empty. The body fails the test if a visit begins, so
  // the 0 comes from the banner alone.
  EXPECT_EQ(RunDoor(h.platform, "   ", h.dir.Path(), [](Visit&) { FAIL(); }), 0);
  EXPECT_EQ(h.platform.seeded, 0);
  EXPECT_TRUE(h.platform.opened.empty());
  // Only the two data files were touched.
  EXPECT_TRUE(h.dir.Exists("player.dat"));
  EXPECT_TRUE(h.dir.Exists("mess.dat"));
  const std::string& screen = h.platform.terminal.output;
  EXPECT_NE(screen.find("       Dustmarrow! "), std::string::npos);
  EXPECT_NE(screen.find("Invalid comand line parameters."), std::string::npos);
}

// Outside a game directory (a bare dustmarrow typed in /tmp) the banner lays out no game.
TEST(StartUp, TheBannerWhereNoGameIsCreatesNothing) {
  VisitHarness h;
  EXPECT_EQ(RunDoor(h.platform, "", h.dir.Path(), [](Visit&) { FAIL(); }), 0);
  EXPECT_NE(h.platform.terminal.output.find("Invalid comand line parameters."), std::string::npos);
  // Stricter than looking for the two data files: an error log left behind would fail it as well.
  EXPECT_TRUE(std::filesystem::is_empty(h.dir.Path()));
}

// Leading blanks and letter case don't matter in the command. No door files are written here, so
// caller name, board name and graphics mode must come from the door's own defaults.
TEST(StartUp, LocalInAnyCaseStartsALocalGame) {
  for (const char* command : {"LOCAL", "local", "  Local"}) {
    VisitHarness h;
    ASSERT_TRUE(h.Start(command)) << command;
    const Visit& v = *h.visit;
    EXPECT_TRUE(v.Setup().LocalMode);
    EXPECT_EQ(v.CallerName, "Sysop");
    EXPECT_EQ(v.Setup().BbsName, "Boothollow");
    EXPECT_EQ(v.Setup().SpeedText, "Local");
    EXPECT_EQ(v.Setup().GraphicsMode, "COLOR");
    // A local game gets 999 minutes and one minute is held back: 999 * 60 - 60 = 59880.
    EXPECT_EQ(v.VisitEnd - v.VisitStart, 59880);
    EXPECT_EQ(v.Setup().ColourTable.Colour[12], "");
    EXPECT_TRUE(h.platform.opened.empty());
    EXPECT_EQ(h.platform.seeded, 1);
    // The local screen shows the full 999, not the 998 that remain after the held-back minute.
    EXPECT_EQ(v.Local.RowText(1).substr(0, 4), "999 ");
    EXPECT_EQ(v.Local.ForegroundAt(1, 1), 13);
  }
}

// Unlike the LOCAL command, this route reads the door files, so the caller, the board and the
// minutes are theirs; only the port is left unopened.
TEST(StartUp, ADropFileSaysLocalForTheBoardsOwnKeyboard) {
  VisitHarness h;
  DropFile drop;
  drop.local = "LOCAL";
  drop.minutes = "30";
  ASSERT_TRUE(h.Start(h.WriteDoorFiles(drop, "Dry Gulch")));
  const Visit& v = *h.visit;
  EXPECT_TRUE(v.Setup().LocalMode);
  EXPECT_EQ(v.CallerName, "John Smith");
  EXPECT_EQ(v.Setup().BbsName, "Dry Gulch");
  EXPECT_EQ(v.Setup().SpeedText, "Local");
  EXPECT_EQ(v.Setup().ColourTable.Clear, "");
  EXPECT_EQ(v.Setup().ColourTable.Colour[14], "");
  EXPECT_EQ(v.VisitEnd - v.VisitStart, 30 * 60 - 60);
  EXPECT_TRUE(h.platform.opened.empty());
}

// The speed line overrides the drop file's speed code unless it says NO, in either case. The
// override reaches only the port settings: with code 0 and a line of 9600 the port opens at 9600,
// yet SpeedText stays 2400. Word length 7 brings even parity and 8 none, and "8N1" reads as 8. A
// code that is no number, such as "abc", counts as 0 and gives 2400.
TEST(StartUp, PortSettingsAndSpeeds) {
  struct {
    const char* speed_code;
    const char* word_length;
    const char* port;
    const char* speed_line;
    const char* settings;
    const char* speed_text;
    int control;
    int status;
  } const kCases[] = {
      {"0", "8", "COM1", "NO", "COM1:2400,N,8,1,CS,DS,CD", "2400", 1020, 1022},
      {"0", "8", "COM1", "no", "COM1:2400,N,8,1,CS,DS,CD", "2400", 1020, 1022},
      {"0", "8", "COM1", "9600", "COM1:9600,N,8,1,CS,DS,CD", "2400", 1020, 1022},
      {"3", "8", "COM2", "NO", "COM2:9600,N,8,1,CS,DS,CD", "9600", 764, 766},
      {"1", "7", "COM2", "NO", "COM2:300,E,7,1,CS,DS,CD", "300", 764, 766},
      {"2", "", "COM1", "NO", "COM1:1200", "1200", 1020, 1022},
      {"2", "8N1", "COM1", "NO", "COM1:1200,N,8,1,CS,DS,CD", "1200", 1020, 1022},
      {"5", "8", "COM1", "2400", "COM1:2400,N,8,1,CS,DS,CD", "", 1020, 1022},
      {"", "8", "COM1", "NO", "COM1:2400,N,8,1,CS,DS,CD", "2400", 1020, 1022},
      {"abc", "8", "COM1", "NO", "COM1:2400,N,8,1,CS,DS,CD", "2400", 1020, 1022},
      {"0", "8", "COM5", "NO", "COM5:2400,N,8,1,CS,DS,CD", "2400", 0, 0},
  };
  for (const auto& c : kCases) {
    VisitHarness h;
    DropFile drop;
    drop.speed_code = c.speed_code;
    drop.word_length = c.word_length;
    drop.port = c.port;
    ASSERT_TRUE(h.Start(h.WriteDoorFiles(drop, "Boothollow", c.speed_line))) << c.settings;
    // Must stop the test here on failure, because the next line takes the first element.
    ASSERT_EQ(h.platform.opened.size(), 1u);
    const PortRequest& opened = h.platform.opened[0];
    EXPECT_EQ(opened.settings_text, c.settings);
    EXPECT_EQ(opened.PortName, c.port);
    // COM1 and COM2 have fixed addresses, the status port two above the control port. An unknown
    // name such as COM5 gets 0 for both and is still opened.
    EXPECT_EQ(opened.ModemControlPort, c.control) << c.settings;
    EXPECT_EQ(opened.ModemStatusPort, c.status) << c.settings;
    EXPECT_EQ(h.visit->Setup().SpeedText, c.speed_text) << c.settings;
    EXPECT_FALSE(h.visit->Setup().LocalMode);
  }
}

// For these two ports the addresses come from a file named after the port: control on the first
// line, status on the second.
TEST(StartUp, ComThreeAndFourReadTheirAddressFiles) {
  VisitHarness h;
  h.dir.Write("COM3.DEF", "1000\r\n1002\r\n");
  DropFile drop;
  drop.port = "COM3";
  ASSERT_TRUE(h.Start(h.WriteDoorFiles(drop)));
  EXPECT_EQ(h.platform.opened.at(0).ModemControlPort, 1000);
  EXPECT_EQ(h.platform.opened.at(0).ModemStatusPort, 1002);

  // A second harness has a directory of its own with no COM4.DEF in it. The address file is read
  // before the port is opened, so no request is recorded.
  VisitHarness missing;
  drop.port = "COM4";
  EXPECT_FALSE(missing.Start(missing.WriteDoorFiles(drop)));
  EXPECT_TRUE(missing.platform.opened.empty());
  EXPECT_EQ(missing.dir.Read("dustm.err"),
            "Dustmarrow ERROR 53 at line 0 on 12-21-1989 at 16:34:05\r\n"
            "  open " +
                (missing.dir / "COM4.DEF").string() + ": No such file or directory\r\n");
}

// The match is exact, unlike that of LOCAL and NO: "color" in small letters leaves the caller
// without colour.
TEST(StartUp, GraphicsModes) {
  struct {
    const char* mode;
    bool colour;
  } const kCases[] = {{"COLOR", true}, {"MONO", false}, {"color", false}, {"", false}};
  for (const auto& c : kCases) {
    VisitHarness h;
    DropFile drop;
    drop.graphics = c.mode;
    ASSERT_TRUE(h.Start(h.WriteDoorFiles(drop)));
    const ColourSequences& table = h.visit->Setup().ColourTable;
    EXPECT_EQ(table.Clear, c.colour ? "\x1b[2J" : "") << c.mode;
    EXPECT_EQ(table.Colour[9], c.colour ? "\x1b[1;34;40m" : "") << c.mode;
    EXPECT_EQ(table.Colour[7], c.colour ? "\x1b[1;47;40m" : "") << c.mode;
    EXPECT_EQ(table.Colour[6], c.colour ? "\x1b[1;43;40m" : "") << c.mode;
  }
}

TEST(StartUp, OneMinuteLeftEndsAtTheFirstLineAfterTheStartSecond) {
  VisitHarness h;
  DropFile drop;
  drop.minutes = "1";
  ASSERT_TRUE(h.Start(h.WriteDoorFiles(drop)));
  // 1 * 60 - 60 = 0 seconds, so the end falls on the start itself; the visit must begin all the
  // same.
  EXPECT_EQ(h.visit->VisitEnd, h.visit->VisitStart);
}

TEST(StartUp, MissingDoorFilesEndInTheErrorTrapOnTheLocalScreenOnly) {
  for (const bool drop_missing : {true, false}) {
    VisitHarness h;
    std::string command = h.WriteDoorFiles();
    std::string missing = (h.dir / "DROP.DAT").string();
    if (drop_missing) {
      h.dir.Remove("DROP.DAT");
    } else {
      // DROP.DAT stays in place here, so the failure has to name the file from the command line.
      command = (h.dir / "nothing.inf").string();
      missing = command;
    }
    EXPECT_EQ(RunDoor(h.platform, command, h.dir.Path(), [](Visit&) { FAIL(); }), 1);
    EXPECT_EQ(h.Caller(), "");
    // The door files are read before the port is opened, so there is no line yet on which the
    // caller could be told.
    EXPECT_TRUE(h.platform.opened.empty());
    const std::string& screen = h.platform.terminal.output;
    for (const char* text : {"File not found", "Please notify SYSOP: Pgm failure in Dustmarrow",
                             "Error  53 in line  0", "Door and Returning to BBS -- Please Wait"}) {
      EXPECT_NE(screen.find(text), std::string::npos) << text;
    }
    // The line of the code as it always was, then what failed and why.
    const std::string failure = "open " + missing + ": No such file or directory";
    EXPECT_EQ(h.dir.Read("dustm.err"),
              "Dustmarrow ERROR 53 at line 0 on 12-21-1989 at 16:34:05\r\n  " + failure + "\r\n");
    // And once more for the sysop when the door has ended.
    EXPECT_EQ(h.platform.reports, std::vector<std::string>{"dustmarrow: " + failure});
  }
}

// The path comes from the board's command line and may hold anything; the log keeps one line for
// it all the same.
TEST(StartUp, TheFailuresAccountStaysOneLineOfTheLog) {
  VisitHarness h;
  const std::string command = (h.dir / "door\r\n\x1b[2Jinfo").string();
  EXPECT_EQ(RunDoor(h.platform, command, h.dir.Path(), [](Visit&) { FAIL(); }), 1);
  EXPECT_EQ(h.dir.Read("dustm.err"),
            "Dustmarrow ERROR 53 at line 0 on 12-21-1989 at 16:34:05\r\n  open " +
                (h.dir / "door???[2Jinfo").string() + ": No such file or directory\r\n");
}

// A system error from the open is turned into the trap's own number, ENODEV into 64 and EACCES
// into 70. A port that opens but can't be set up has no system error, so it gets 57 and the log
// quotes the settings instead.
TEST(StartUp, PortFailuresAreNamedByTheErrorTrap) {
  struct {
    std::optional<int> error_number;
    bool port_error;
    const char* log;
    const char* failure;  // the log's second line
  } const kCases[] = {
      {ENODEV, false, "Dustmarrow ERROR 64 at line 0", "  open COM1: No such device"},
      {EACCES, false, "Dustmarrow ERROR 70 at line 0", "  open COM1: Permission denied"},
      {std::nullopt, true, "Dustmarrow ERROR 57 at line 0",
       "  cannot set up COM1:2400,N,8,1,CS,DS,CD"},
  };
  for (const auto& c : kCases) {
    VisitHarness h;
    h.platform.open_error = c.error_number;
    h.platform.open_port_error = c.port_error;
    EXPECT_EQ(RunDoor(h.platform, h.WriteDoorFiles(), h.dir.Path(), [](Visit&) { FAIL(); }), 1);
    const std::string log = h.dir.Read("dustm.err");
    EXPECT_EQ(log.substr(0, 29), c.log);
    // Takes everything after the first line end, so a third line in the log would fail the test
    // too.
    EXPECT_EQ(log.substr(log.find('\n') + 1), std::string(c.failure) + "\r\n");
  }
}

TEST(StartUp, AnUnopenablePlayerFileEndsWithTheSystemsOwnReport) {
  VisitHarness h;
  // A directory of that name can't be opened as a data file, whatever rights the test runs with.
  std::filesystem::create_directory(h.dir / "player.dat");
  EXPECT_EQ(RunDoor(h.platform, "LOCAL", h.dir.Path(), [](Visit&) { FAIL(); }), 1);
  // The status is 1 as for a trapped error, but this failure leaves no log; the report is its only
  // account.
  EXPECT_FALSE(h.dir.Exists("dustm.err"));
  // The report goes the way of every report to the sysop, once his terminal is given back, once.
  ASSERT_EQ(h.platform.reports.size(), 1u);
  // rfind with position 0 tests only the start of the string.
  EXPECT_EQ(h.platform.reports[0].rfind("dustmarrow: ", 0), 0u) << h.platform.reports[0];
  EXPECT_NE(h.platform.reports[0].find("player.dat"), std::string::npos) << h.platform.reports[0];
  EXPECT_EQ(h.platform.terminal.suspended, 1);
}

TEST(StartUp, MidnightDoesNotResetTheClock) {
  VisitHarness h;
  // Has to come before Start, which takes the start of the visit from this clock: 23:59:00 is
  // second 86340.
  h.platform.clock.Set({1989, 12, 21, 23, 59, 0});
  DropFile drop;
  drop.minutes = "10";
  ASSERT_TRUE(h.Start(h.WriteDoorFiles(drop)));
  h.platform.clock.Advance(5 * 60);  // 00:04:00 the next day
  // The count runs on past 86400. If it fell back to 240, the end of the visit would lie almost a
  // day ahead.
  EXPECT_EQ(h.visit->SecondsOfDay(), 86400 + 240);
  EXPECT_TRUE(h.Play([](Visit& v) { v.Line("still here"); }));
  // The visit ends at 86340 + 10 * 60 - 60 = 86880. The clock now stands at 86400 + 240 + 241 =
  // 86881, one second past it.
  h.platform.clock.Advance(4 * 60 + 1);
  EXPECT_FALSE(h.Play([](Visit& v) { v.Line("time is up"); }));
  EXPECT_NE(h.CallerText().find("TIME LIMIT EXCEEDED!"), std::string::npos);
}

}  // namespace
}  // namespace dustmarrow

namespace dustmarrow {
namespace {

// Door files as a broken board or a damaged disk might leave them: the visit ends in order
// whatever they hold, never with a crash, a hang or an internal fault caught by the error trap.
// Minutes that read as none (garbage, nothing, a negative number) end the visit at the first line
// end, as a caller with no time left; the rest play on to the end of the game. What no board or
// sysop writes (control characters, an endless line) is refused before any game file is opened.
TEST(StartUp, DamagedDoorFilesEndInOrder) {
  std::string binary;
  for (int i = 0; i < 4000; ++i) binary += static_cast<char>((i * 131 + 7) % 256);
  std::string many_lines;
  // 10000 lines of 6 bytes make 60000, just under the 64 KiB limit, so the file is read and not
  // refused.
  for (int i = 0; i < 10000; ++i) many_lines += "line\r\n";
  const std::string kTimeUp = "hello\r\nTIME LIMIT EXCEEDED!\r";
  const std::string kGameOver = "hello\r\n\r\n\r\n \r\n Closing Dustmarrow";
  struct {
    const char* what;
    std::string drop;
    std::string speed_line;
    // A reference to one of the two strings above, which must outlive the table.
    const std::string& shown;  // what the caller's screen starts with
  } const kCases[] = {
      {"ten thousand lines", many_lines, "NO", kTimeUp},
      {"empty", "", "NO", kTimeUp},
      {"huge minutes", "John Smith\r\n0\r\n\r\n\r\n1e40\r\nCOLOR\r\n", "NO", kGameOver},
      {"negative minutes", "John Smith\r\n0\r\n\r\n\r\n-5\r\nMONO\r\n", "NO", kTimeUp},
      {"garbage speed line", "John Smith\r\n0\r\n", "96oo", kTimeUp},
      {"unknown speed code", "John Smith\r\n7\r\n", "NO", kTimeUp},
  };
  for (const auto& c : kCases) {
    VisitHarness h;
    const std::string command = h.WriteDoorFiles({}, "Boothollow", c.speed_line);
    // Must follow WriteDoorFiles, which writes a sound DROP.DAT of its own that this one replaces.
    h.dir.Write("DROP.DAT", c.drop);
    // Typed ahead so that ReadLine returns in the case that has time left; the others end at the
    // "hello" line before reading it.
    h.platform.CallerTypes("\r");
    const int status = RunDoor(h.platform, command, h.dir.Path(), [](Visit& v) {
      v.Line("hello");
      v.ReadLine();
    });
    // Running out of time is an ordinary end, so it gives 0 just like playing to the close.
    EXPECT_EQ(status, 0) << c.what;
    EXPECT_FALSE(h.dir.Exists("dustm.err")) << c.what << ": " << h.dir.Read("dustm.err");
    EXPECT_EQ(h.CallerText().substr(0, c.shown.size()), c.shown) << c.what;
    // Every way out leaves the sysop's terminal scrolling whole again.
    EXPECT_NE(h.platform.terminal.output.rfind("\x1b[r"), std::string::npos) << c.what;
  }

  const struct {
    const char* what;
    std::string drop;
    const char* report;
  } kRefused[] = {
      {"binary garbage", binary, "DROP.DAT line 1 holds control characters"},
      {"one line of a megabyte", std::string(1 << 20, 'x'), "DROP.DAT is larger than 64 KiB"},
  };
  for (const auto& c : kRefused) {
    VisitHarness h;
    const std::string command = h.WriteDoorFiles({}, "Boothollow", "NO");
    h.dir.Write("DROP.DAT", c.drop);
    // Status 2 sets a refused file apart from the 1 of a failure. The refusal comes before the
    // game files are laid out and goes to the sysop as a single report, not to the log.
    EXPECT_EQ(RunDoor(h.platform, command, h.dir.Path(), [](Visit&) { FAIL(); }), 2) << c.what;
    ASSERT_EQ(h.platform.reports.size(), 1u) << c.what;
    EXPECT_NE(h.platform.reports[0].find(c.report), std::string::npos) << h.platform.reports[0];
    EXPECT_FALSE(h.dir.Exists("player.dat")) << c.what;
    EXPECT_FALSE(h.dir.Exists("mess.dat")) << c.what;
    EXPECT_FALSE(h.dir.Exists("dustm.err")) << c.what;
  }
}

}  // namespace
}  // namespace dustmarrow
