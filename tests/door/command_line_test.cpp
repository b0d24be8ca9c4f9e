// The command line: the board's single argument of old read exactly as ever, the options of
// today's boards, and one clear line for whatever cannot be right.
#include "door/command_line.h"

#include <gtest/gtest.h>

#include "dustmarrow_version.h"

namespace dustmarrow {
namespace {

using Action = CommandLine::Action;
using Arguments = std::vector<std::string>;

// Parses arguments that must be accepted. A refusal is recorded as a failure, yet the command is
// still returned, so the checks of the calling test run on. It must be an EXPECT: gtest's ASSERT
// macros return without a value and do not compile in a function that returns one.
CommandLine Parse(const Arguments& arguments) {
  const CommandLineResult result = ParseCommandLine(arguments);
  EXPECT_EQ(result.refusal, "");
  return result.command;
}

// With no argument, or one of blanks only, the action is the banner. The word LOCAL counts in
// either case and with a blank before it; anything else is a file, whose name keeps its case and
// loses its leading blanks.
TEST(CommandLine, TheBoardsSingleArgumentOfOld) {
  struct {
    Arguments arguments;
    Action action;
    const char* file;
  } const kCases[] = {
      {{}, Action::kBanner, ""},
      {{"  "}, Action::kBanner, ""},
      {{"local"}, Action::kLocal, ""},
      {{" LOCAL"}, Action::kLocal, ""},
      {{"/etc/bbs/door.inf"}, Action::kFile, "/etc/bbs/door.inf"},
      // A path with blanks comes in pieces and is joined again.
      {{"C:\\my", "door", "files\\door.inf"}, Action::kFile, "C:\\my door files\\door.inf"},
      {{"  door.inf"}, Action::kFile, "door.inf"},
      {{"DOOR32.SYS"}, Action::kFile, "DOOR32.SYS"},
  };
  for (const auto& c : kCases) {
    const CommandLine command = Parse(c.arguments);
    EXPECT_EQ(command.action, c.action) << c.file;
    EXPECT_EQ(command.file, c.file);
    // False for every row, since a bare file name or LOCAL is no option. TheOptionsOfTodaysBoards
    // checks the other side, where options are given and the flag must be true.
    EXPECT_FALSE(command.any_option);
  }
}

TEST(CommandLine, HelpAndVersion) {
  // Help must win wherever it stands: after a drop file's name, and even after an option that
  // would be refused by itself. Parse adds the second half of the check, that no refusal comes
  // along with the help.
  for (const Arguments& arguments :
       {Arguments{"--help"}, Arguments{"-h"}, Arguments{"DOOR32.SYS", "--help"},
        Arguments{"--bogus", "-h"}}) {
    EXPECT_EQ(Parse(arguments).action, Action::kHelp) << arguments[0];
  }
  EXPECT_EQ(Parse({"--version"}).action, Action::kVersion);
  EXPECT_EQ(Parse({"--version"}).answer, std::string("Dustmarrow ") + kProductVersion + "\n");
  // The answer is the door's own help, from the table the options are read by.
  const CommandLine help = Parse({"-h"});
  EXPECT_EQ(help.answer, UsageText());
  // Searching backwards from position 0 can only match at the very start, so a result of 0 means
  // that the answer begins with these two lines. The same text further down would give npos and
  // fail.
  EXPECT_EQ(help.answer.rfind("Usage: dustmarrow [OPTIONS] FILE\n"
                              "       dustmarrow [OPTIONS] LOCAL\n",
                              0),
            0u)
      << help.answer;
  // The names of the values are part of the searched text, so renaming FD or HOST:PORT in the
  // option table breaks this list as well as removing an option would.
  for (const char* option : {"--drop-type TYPE", "--socket FD", "--connect HOST:PORT", "--node N",
                             "--bbs NAME", "--no-telnet", "--real-name", "--local", "--verbose"}) {
    EXPECT_NE(help.answer.find(option), std::string::npos) << option;
  }
  // After "--" a "-h" is a file's name, as every other argument there is.
  const CommandLine named = Parse({"--", "-h"});
  EXPECT_EQ(named.action, Action::kFile);
  EXPECT_EQ(named.file, "-h");
}

TEST(CommandLine, TheOptionsOfTodaysBoards) {
  // Mixes both spellings of a value, after a blank and after "=", and puts the file last. The name
  // /tmp/drop.txt tells nothing of its format, which is why --drop-type matters here; its value is
  // taken in upper case too.
  CommandLine all = Parse({"--bbs", "Dry Gulch", "--node=2", "--alias", "--verbose", "--drop-type",
                           "DOOR32", "--telnet", "--negotiate", "--socket=5", "/tmp/drop.txt"});
  EXPECT_EQ(all.action, Action::kFile);
  EXPECT_EQ(all.file, "/tmp/drop.txt");
  EXPECT_TRUE(all.any_option);
  EXPECT_EQ(all.options.bbs_name, "Dry Gulch");
  EXPECT_EQ(all.options.node, 2);
  EXPECT_EQ(all.options.name_key, DoorOptions::NameKey::kAlias);
  EXPECT_TRUE(all.options.verbose);
  EXPECT_EQ(all.options.drop_type, DropType::kDoor32);
  // Compared with true because the setting has three states: on, off and not given. Left out, the
  // line decides, as the Door32 tests show: on for a socket, off for standard I/O.
  EXPECT_EQ(all.options.telnet, true);
  EXPECT_TRUE(all.options.negotiate);
  EXPECT_EQ(all.options.line, DoorOptions::Line::kSocket);
  EXPECT_EQ(all.options.socket, 5);

  struct {
    Arguments arguments;
    DoorOptions::Line line;
    const char* host;
    int port;
  } const kLines[] = {
      {{"DOOR.SYS", "--stdio"}, DoorOptions::Line::kStdio, "", 0},
      {{"--connect", "127.0.0.1:2000", "DOOR.SYS"}, DoorOptions::Line::kConnect, "127.0.0.1", 2000},
      {{"--connect=localhost:23", "x"}, DoorOptions::Line::kConnect, "127.0.0.1", 23},
      {{"--connect", "[::1]:9999", "x"}, DoorOptions::Line::kConnect, "::1", 9999},
      {{"--connect", "127.1.2.3:65535", "x"}, DoorOptions::Line::kConnect, "127.1.2.3", 65535},
      {{"--no-telnet", "x"}, DoorOptions::Line::kFromFile, "", 0},
  };
  for (const auto& c : kLines) {
    const CommandLine command = Parse(c.arguments);
    EXPECT_EQ(command.options.line, c.line) << c.arguments[0];
    EXPECT_EQ(command.options.host, c.host);
    // Rows without --connect expect port 0 and an empty host, so nothing of an address may appear
    // when none was given.
    EXPECT_EQ(command.options.tcp_port, c.port);
  }
  EXPECT_EQ(Parse({"--no-telnet", "x"}).options.telnet, false);
  EXPECT_EQ(Parse({"--real-name", "x"}).options.name_key, DoorOptions::NameKey::kRealName);
  // After "--" a leading dash no longer makes an option, and a blank inside a single argument
  // stays in the name.
  EXPECT_EQ(Parse({"--", "-odd name.sys"}).file, "-odd name.sys");
  // LOCAL goes together with options that merely describe the board. Those that place a caller on
  // a line, such as --stdio, are refused with it in the table of refusals below.
  const CommandLine local = Parse({"--bbs", "Home", "LOCAL"});
  EXPECT_EQ(local.action, Action::kLocal);
  EXPECT_EQ(local.options.bbs_name, "Home");
  // --local is the word LOCAL as an option, options and all.
  const CommandLine option = Parse({"--local", "--bbs", "Home"});
  EXPECT_EQ(option.action, Action::kLocal);
  EXPECT_EQ(option.options.bbs_name, "Home");
}

// The first row fixes the default: without --charset the caller gets code page 437, so boards set
// up before the option existed see no change. The option may stand before or after the file.
TEST(CommandLine, TheCallersCharset) {
  struct {
    Arguments arguments;
    Charset charset;
  } const kCases[] = {
      {{"door.inf"}, Charset::kCp437},
      {{"--charset", "cp437", "door.inf"}, Charset::kCp437},
      {{"--charset", "utf8", "door.inf"}, Charset::kUtf8},
      {{"DOOR32.SYS", "--charset=auto"}, Charset::kAuto},
  };
  for (const auto& c : kCases) {
    const CommandLine command = Parse(c.arguments);
    EXPECT_EQ(command.options.charset, c.charset) << c.arguments[0];
    EXPECT_EQ(command.action, Action::kFile) << c.arguments[0];
  }
  EXPECT_NE(UsageText().find("--charset SET"), std::string::npos);
}

// Each row makes one mistake and gives a fragment of the refusal it must get. Numbers are the
// subtle part: "-0" and "+3" would pass a plain conversion to a number, and twenty nines do not
// fit in 64 bits, so both the digits and the range have to be checked. The host 127.0.0.1.5 starts
// like this machine's address but has five parts.
TEST(CommandLine, WhatCannotBeRightIsRefusedInOneLine) {
  struct {
    Arguments arguments;
    const char* refusal;
  } const kCases[] = {
      {{"--connect", "example.com:23", "x"}, "the door connects only to this machine"},
      {{"--connect", "10.0.0.1:23", "x"}, "only to this machine"},
      {{"--connect", "127.0.0.1.5:23", "x"}, "only to this machine"},
      {{"--connect", "127.0.0.1", "x"}, "not HOST:PORT"},
      {{"--connect", "127.0.0.1:0", "x"}, "a port from 1 to 65535"},
      {{"--connect", "127.0.0.1:70000", "x"}, "a port from 1 to 65535"},
      {{"--stdio", "--socket", "3", "x"},
       "--stdio and --socket: the caller can be on one line only"},
      {{"--telnet", "--no-telnet", "x"}, "contradict each other"},
      {{"--alias", "--real-name", "x"}, "contradict each other"},
      {{"--node", "0", "x"}, "--node 0: not a node number"},
      {{"--node", "two", "x"}, "--node two: not a node number"},
      {{"--socket", "-1", "x"}, "--socket -1: not a descriptor number"},
      {{"--socket", "3x", "x"}, "not a descriptor number"},
      {{"--bogus", "x"}, "unknown option --bogus"},
      {{"-v", "x"}, "unknown option -v"},
      {{"--stdio"}, "no drop file named"},
      {{"--stdio", "a", "b"}, "one drop file only"},
      {{"--node", "2", "--node", "3", "x"}, "--node is given twice"},
      {{"--drop-type", "pcboard", "x"}, "--drop-type pcboard: not door32"},
      {{"--stdio", "LOCAL"}, "LOCAL is a game at this keyboard"},
      {{"--local", "DOOR32.SYS"}, "--local is a game at this keyboard: it reads no drop file"},
      {{"--local", "--stdio"}, "LOCAL is a game at this keyboard"},
      {{"--local", "--local"}, "--local is given twice"},
      {{"--stdio=yes", "x"}, "--stdio takes no value"},
      {{"--bbs", " ", "x"}, "--bbs needs the board's name"},
      {{"x", "--node"}, "--node needs a value"},
      {{"--charset", "latin1", "x"}, "--charset latin1: not cp437, utf8 or auto"},
      {{"--charset=UTF-8", "x"}, "--charset UTF-8: not cp437, utf8 or auto"},
      {{"--charset", "utf8", "--charset", "auto", "x"}, "--charset is given twice"},
      {{"x", "--charset"}, "--charset needs a value"},
      // Digits only: a sign is no part of a descriptor, a port or an address.
      {{"--socket", "-0", "x"}, "--socket -0: not a descriptor number"},
      {{"--socket", "+3", "x"}, "--socket +3: not a descriptor number"},
      {{"--socket", "65536", "x"}, "--socket 65536: not a descriptor number"},
      {{"--node", "99999999999999999999", "x"}, "not a node number"},
      {{"--connect", "127.0.0.-0:23", "x"}, "only to this machine"},
      {{"--connect", "127.0.0.1:+23", "x"}, "a port from 1 to 65535"},
      // The refusal names the two as they were given.
      {{"--no-telnet", "--telnet", "x"}, "--no-telnet and --telnet contradict each other"},
      {{"--connect=127.0.0.1:23", "--stdio", "x"},
       "--connect and --stdio: the caller can be on one line only"},
      {{"--drop-type", "door32", "--local"}, "LOCAL is a game at this keyboard"},
  };
  for (const auto& c : kCases) {
    const CommandLineResult result = ParseCommandLine(c.arguments);
    // This also catches a row that is wrongly accepted: its refusal is empty, and no fragment can
    // be found in an empty text.
    EXPECT_NE(result.refusal.find(c.refusal), std::string::npos)
        << c.arguments[0] << ": " << result.refusal;
    // A refusal is to be a single line, so even the ones that quote an argument may hold no line
    // break.
    EXPECT_EQ(result.refusal.find('\n'), std::string::npos);
  }
}

}  // namespace
}  // namespace dustmarrow
