// BBSDEV.DRP: the example file as the board meant it, one refusal for each rule a file can break,
// where the caller's line is for each comm type and option, the character set and the minutes the
// file gives, how the environment names the file, and the whole door program started on it.
#include "door/bbsdev_drop.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "door/command_line.h"
#include "door/door_program.h"
#include "door/title.h"
#include "door/visit.h"
#include "tests/support/fake_platform.h"
#include "tests/support/temp_dir.h"

namespace dustmarrow {
namespace {

// 2026-08-29 19:15:30 UTC: 44 and a half minutes before the example's deadline.
constexpr std::int64_t kNow = 1788030930;

// Binary mode keeps each CR LF as the file has it. A file that cannot be opened gives an empty
// string here, with no error of its own; the first test's ASSERT_EQ against ExampleLines then
// stops that test.
std::string ExampleBytes() {
  std::ifstream in(std::string(DUSTMARROW_SOURCE_DIR) + "/examples/BBSDEV.DRP", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The example's nineteen lines, to change one at a time.
std::vector<std::string> ExampleLines() {
  return {"1.0",
          "socket",
          "5",
          "Example User",
          "550e8400-e29b-41d4-a716-446655440000",
          "80",
          "25",
          "Y",
          "N",
          "1.332",
          "2026-08-29T20:00:00Z",
          "IBM437",
          "en-US",
          "Synchronet 3.21",
          "Example Board",
          "Example Sysop",
          "90",
          "1",
          "Y"};
}

// The end goes after the last line too, so the text closes with a line end. A case that wants an
// unfinished last line has to cut it off itself.
std::string Joined(const std::vector<std::string>& lines, const std::string& end = "\r\n") {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

// The example with line `number` replaced.
std::string With(std::size_t number, const std::string& text) {
  // Numbers count from 1, as the refusals do: With(4, x) changes lines[3]. A number outside 1 to
  // 19 would index past the vector, as nothing here checks it.
  std::vector<std::string> lines = ExampleLines();
  lines[number - 1] = text;
  return Joined(lines);
}

// Standard I/O a terminal, descriptor 5 the board's connected socket, nothing else open.
DescriptorKind Descriptors(int fd) {
  // Descriptor 6 therefore counts as closed, which is what the refusal "descriptor 6 is not open"
  // rests on.
  if (fd == 0 || fd == 1) return DescriptorKind::kTerminal;
  return fd == 5 ? DescriptorKind::kConnectedSocket : DescriptorKind::kClosed;
}

// The descriptor probe and the clock are both fixed here, so the result depends on the bytes and
// options alone and not on what the test process has open or on the day it runs.
DoorInfoResult Read(std::string_view bytes, const DoorOptions& options = {},
                    std::int64_t now = kNow) {
  return DoorInfoFromBbsdev(bytes, options, Descriptors, now);
}

// Matches part of an entry, so a test can name just the words it cares about and leave the rest of
// the sentence free to change.
bool Chose(const DoorInfo& info, std::string_view text) {
  for (const std::string& chosen : info.chosen) {
    if (chosen.find(text) != std::string::npos) return true;
  }
  return false;
}

TEST(BbsdevDrop, TheExampleIsReadAsTheBoardMeantIt) {
  // Ties the copy in ExampleLines to the shipped example. The other tests change one line of that
  // copy, so if the two drifted apart they would be testing a file nobody is given; the ASSERT
  // ends the test before the cases can mislead.
  ASSERT_EQ(ExampleBytes(), Joined(ExampleLines()));
  const struct {
    const char* name;
    // Each case is the same content in another wrapping, so one set of expectations serves them
    // all. The third drops exactly two bytes, the final CR LF.
    std::string bytes;
  } kCases[] = {
      {"the example, CR LF", ExampleBytes()},
      {"LF alone", Joined(ExampleLines(), "\n")},
      {"the last line without its end", ExampleBytes().substr(0, ExampleBytes().size() - 2)},
      {"version 1.7 with a line of its own after line 19", Joined([] {
         std::vector<std::string> lines = ExampleLines();
         // A higher minor version may carry lines the door does not know, and they are passed
         // over. Under 1.0 the same twentieth line is refused, as the next test's "one line too
         // many" case shows.
         lines[0] = "1.7";
         lines.push_back("something 1.7 adds");
         return lines;
       }())},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const DoorInfoResult result = Read(c.bytes);
    ASSERT_TRUE(result.info) << result.refusal;
    const DoorInfo& info = *result.info;
    EXPECT_EQ(info.type, DropType::kBbsdev);
    EXPECT_FALSE(info.LocalMode);
    EXPECT_EQ(info.line.kind, LineRequest::Kind::kSocket);
    EXPECT_EQ(info.line.descriptor, 5);
    EXPECT_FALSE(info.line.telnet);  // the file's socket is raw
    EXPECT_EQ(info.CallerName, "Example User");
    EXPECT_EQ(info.caller_key, "550e8400-e29b-41d4-a716-446655440000");
    EXPECT_EQ(info.GraphicsMode, "COLOR");
    // From 19:15:30 to 20:00:00 is 44 minutes 30 seconds. The half minute is dropped, not rounded
    // up, so the visit cannot outlast the deadline.
    EXPECT_EQ(info.minutes_left, "44");
    EXPECT_EQ(info.charset, Charset::kCp437);
    EXPECT_EQ(info.BbsName, "Example Board");
    EXPECT_EQ(info.board_software, "Synchronet 3.21");
    EXPECT_EQ(info.node, 1);
    EXPECT_FALSE(info.small_screen);
    // --verbose shows what has no other place: the key, the board software, the screen.
    EXPECT_TRUE(Chose(info, "550e8400-e29b-41d4-a716-446655440000"));
    EXPECT_TRUE(Chose(info, "\"Synchronet 3.21\""));
    EXPECT_TRUE(Chose(info, "screen: 80 by 25"));
  }
}

TEST(BbsdevDrop, EachRuleBrokenIsOneLineNamingTheLine) {
  // Each turn adds three bytes, so the loop ends at 65538, two past the limit of 65536. The lines
  // would also fail as a drop file, "0" being no version, yet the size is what must be reported.
  std::string long_file;
  while (long_file.size() <= 64 * 1024) long_file += "0\r\n";
  const std::string example = ExampleBytes();
  const struct {
    const char* name;
    std::string bytes;
    // A part of the refusal, not the whole: enough to show that the right rule on the right line
    // spoke, since a broken file could also be refused for some other reason.
    const char* refusal;
  } kCases[] = {
      {"a byte-order mark", "\xEF\xBB\xBF" + example, "BBSDEV.DRP line 1 begins with a byte-order"},
      {"invalid UTF-8", With(4, "Jos\xE9"), "BBSDEV.DRP line 4 is not valid UTF-8"},
      {"an overlong form", With(15, "\xC0\xAF"), "BBSDEV.DRP line 15 is not valid UTF-8"},
      {"a character cut off at the end", example + "\xE2\x96", "line 20 is not valid UTF-8"},
      {"a bare CR", With(7, "25\r26"), "BBSDEV.DRP line 7 ends in a CR without its LF"},
      {"a CR at the very end", example.substr(0, example.size() - 1), "line 19 ends in a CR"},
      {"an escape sequence in the alias", With(4, "\x1b[2JBad"), "line 4 holds control"},
      {"a C1 control in the terminal text",
       With(10,
            "x\xC2\x9B"
            "2J"),
       "line 10 holds control"},
      {"a tab in the board's name", With(15, "Dry\tGulch"), "line 15 holds control"},
      {"a line over 1024 bytes", With(16, std::string(1025, 'x')), "line 16 is longer than 1024"},
      {"a file over 64 KiB", long_file, "larger than 64 KiB"},
      {"an empty file", "", "BBSDEV.DRP is empty"},
      {"too short", Joined({"1.0", "stdio", "", "A", "k"}), "has no line 6 (the screen width)"},
      {"a version that is no version", With(1, "one"), "line 1: the format version \"one\""},
      {"major version 2", With(1, "2.0"), "line 1: format version 2.0 is newer"},
      {"major version 0", With(1, "0.9"), "line 1: format version 0.9 is not one"},
      {"1.0 with a line too many", example + "more\r\n", "line 20: one line too many"},
      {"an unknown comm type", With(2, "websocket"), "line 2: the comm type \"websocket\""},
      {"a comm type in capitals", With(2, "SOCKET"), "line 2: the comm type \"SOCKET\""},
      {"a hardware line", With(2, "serial"), "\"serial\" is a hardware line"},
      {"a parameter for stdio",
       [] {
         std::vector<std::string> lines = ExampleLines();
         lines[1] = "stdio";
         return Joined(lines);
       }(),
       "line 3: \"5\" for stdio"},
      {"a socket that is no number", With(3, "five"), "line 3: the socket \"five\""},
      {"a socket the board did not hand down", With(3, "6"), "descriptor 6 is not open"},
      {"an empty alias", With(4, ""), "line 4: the caller's alias is empty"},
      {"an alias of blanks", With(4, "   "), "line 4: the caller's alias is empty"},
      {"an empty key", With(5, ""), "line 5: the caller's key is empty"},
      {"width 0", With(6, "0"), "line 6: the screen width \"0\" is not a number from 1 to 65535"},
      {"height 65536", With(7, "65536"), "line 7: the screen height \"65536\""},
      {"a signed width", With(6, "+80"), "line 6: the screen width \"+80\""},
      {"lower-case y", With(8, "y"), "line 8: ANSI available \"y\" is not Y or N"},
      {"RIP as a word", With(9, "No"), "line 9: RIP available \"No\""},
      {"a malformed deadline", With(11, "2026-08-29 20:00:00"), "line 11: the deadline"},
      {"a deadline with an offset", With(11, "2026-08-29T20:00:00+00:00"), "line 11: the deadline"},
      {"a day no month has", With(11, "2026-02-29T20:00:00Z"), "line 11: the deadline"},
      {"a deadline past", With(11, "2026-08-29T19:15:30Z"),
       "line 11: the deadline 2026-08-29T19:15:30Z has passed (it is 2026-08-29T19:15:30Z)"},
      {"an empty character set", With(12, ""), "line 12: the character set is empty"},
      {"an empty language", With(13, ""), "line 13: the language is empty"},
      {"an empty board software", With(14, ""), "line 14: the board software is empty"},
      {"an empty board name", With(15, ""), "line 15: the board's name is empty"},
      {"an empty sysop", With(16, ""), "line 16: the sysop's alias is empty"},
      {"access level operator", With(17, "operator"), "line 17: the access level \"operator\""},
      {"node -1", With(18, "-1"), "line 18: the node number \"-1\" is not a whole number"},
      {"a local display of x", With(19, "x"), "line 19: the local display \"x\""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const DoorInfoResult result = Read(c.bytes);
    EXPECT_FALSE(result.info);
    EXPECT_NE(result.refusal.find(c.refusal), std::string::npos) << result.refusal;
    // The refusal quotes text from the file, and some of these files hold a bare CR or an escape
    // sequence. None of that may reach the message, or it would break into several lines or act on
    // the sysop's terminal.
    EXPECT_EQ(result.refusal.find_first_of("\r\n\x1b"), std::string::npos) << result.refusal;
  }
}

TEST(BbsdevDrop, TheCallersLineIsTheFilesUnlessAnOptionSaysOtherwise) {
  // Each options object stands for one switch on the command line, set directly so that the parser
  // plays no part in this test.
  DoorOptions stdio;
  stdio.line = DoorOptions::Line::kStdio;
  DoorOptions socket7;
  socket7.line = DoorOptions::Line::kSocket;
  // Descriptor 7 differs from the file's 5, so a result of 7 can have come from the option alone.
  socket7.socket = 7;
  DoorOptions telnet;
  telnet.telnet = true;
  DoorOptions connect;
  connect.line = DoorOptions::Line::kConnect;
  connect.host = "127.0.0.1";
  connect.tcp_port = 4000;
  // Adds 0, 1 and 7 as connected sockets and leaves the rest to Descriptors, where 5 is one
  // already. Without it "socket 0" would meet a terminal, and --socket 7 a closed descriptor.
  const auto probe = [](int fd) {
    return fd == 0 || fd == 1 || fd == 7 ? DescriptorKind::kConnectedSocket : Descriptors(fd);
  };
  const struct {
    const char* name;
    const char* comm;
    const char* parameter;
    DoorOptions options;
    LineRequest::Kind kind;
    // -1 means the kind of line has no descriptor to compare; the loop then skips that check. Zero
    // cannot serve as the mark because socket 0 is a real case.
    int descriptor;
    // The default depends on who named the socket: one from the file is raw unless --telnet is
    // given, while --socket 7 expects telnet although its options leave that flag alone.
    bool telnet;
  } kCases[] = {
      {"local: a caller on standard I/O", "local", "", {}, LineRequest::Kind::kStdio, -1, false},
      {"stdio", "stdio", "", {}, LineRequest::Kind::kStdio, -1, false},
      {"socket 0 is a descriptor too", "socket", "0", {}, LineRequest::Kind::kSocket, 0, false},
      {"the file's socket with --telnet", "socket", "5", telnet, LineRequest::Kind::kSocket, 5,
       true},
      {"--stdio over the file's socket", "socket", "5", stdio, LineRequest::Kind::kStdio, -1,
       false},
      {"--socket keeps its telnet", "stdio", "", socket7, LineRequest::Kind::kSocket, 7, true},
      {"--connect", "local", "", connect, LineRequest::Kind::kConnect, -1, false},
      {"a hardware line with --stdio", "fossil", "COM1", stdio, LineRequest::Kind::kStdio, -1,
       false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = ExampleLines();
    lines[1] = c.comm;
    lines[2] = c.parameter;
    // Calls the reader directly, since Read would put the plain Descriptors in place of this
    // test's probe.
    const DoorInfoResult result = DoorInfoFromBbsdev(Joined(lines), c.options, probe, kNow);
    ASSERT_TRUE(result.info) << result.refusal;
    EXPECT_FALSE(result.info->LocalMode);  // never the sysop's keys
    EXPECT_EQ(result.info->line.kind, c.kind);
    if (c.descriptor >= 0) {
      EXPECT_EQ(result.info->line.descriptor, c.descriptor);
    }
    EXPECT_EQ(result.info->line.telnet, c.telnet);
  }

  // A board that handed no standard I/O, a hardware line without an option.
  std::vector<std::string> lines = ExampleLines();
  lines[1] = "stdio";
  lines[2] = "";
  const auto closed = [](int) { return DescriptorKind::kClosed; };
  EXPECT_NE(DoorInfoFromBbsdev(Joined(lines), {}, closed, kNow)
                .refusal.find("BBSDEV.DRP line 2 says stdio: the caller is on standard I/O, but "
                              "standard input is not open"),
            std::string::npos);
  // The counterpart of the fossil case above: a hardware line passes when an option supplies the
  // caller's line, and is refused when the file alone has to.
  lines[1] = "uart";
  lines[2] = "/dev/ttyS0";
  EXPECT_EQ(Read(Joined(lines)).refusal,
            "BBSDEV.DRP line 2: the comm type \"uart\" is a hardware line, which the door does "
            "not take (it takes local, stdio and socket)");
  // The file itself is the good example, so the option must be the cause of the refusal, and the
  // message has to name it.
  DoorOptions negotiate;
  negotiate.negotiate = true;
  EXPECT_NE(Read(ExampleBytes(), negotiate).refusal.find("--negotiate"), std::string::npos);
}

TEST(BbsdevDrop, TheCharacterSetIsTheFilesUnlessCharsetIsGiven) {
  const struct {
    const char* name;
    Charset charset;
    // False marks a set the door cannot map: the file is still accepted, falls back to code page
    // 437, and the choice is noted among the chosen entries. A known name must leave no such note,
    // so the check runs both ways.
    bool known;
  } kCases[] = {
      {"UTF-8", Charset::kUtf8, true},        {"utf8", Charset::kUtf8, true},
      {"Utf-8", Charset::kUtf8, true},        {"IBM437", Charset::kCp437, true},
      {"cp437", Charset::kCp437, true},       {"CP437", Charset::kCp437, true},
      {"IBM-437", Charset::kCp437, true},     {"437", Charset::kCp437, true},
      {"ISO-8859-1", Charset::kCp437, false}, {"UTF-16", Charset::kCp437, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const DoorInfoResult result = Read(With(12, c.name));
    ASSERT_TRUE(result.info) << result.refusal;
    EXPECT_EQ(result.info->charset, c.charset);
    EXPECT_EQ(Chose(*result.info, "which the door does not know"), !c.known);
  }
  DoorOptions given;
  // Even "auto" counts as an answer when it was given on the command line. The reader then leaves
  // charset empty instead of filling in the file's UTF-8, and the option stands.
  given.charset = Charset::kAuto;
  given.charset_given = true;
  const DoorInfoResult result = Read(With(12, "UTF-8"), given);
  ASSERT_TRUE(result.info);
  EXPECT_FALSE(result.info->charset);
}

TEST(BbsdevDrop, TheMinutesRunToTheDeadline) {
  const struct {
    const char* deadline;
    // Whole minutes as text, rounded down and held to 999. For midnight, 19:15:30 to 24:00:00 is 4
    // hours 44 minutes 30 seconds, hence 284. A deadline under a minute away is accepted with "0";
    // one at or before kNow is a refusal.
    const char* minutes;
  } kCases[] = {
      {"2026-08-29T20:00:00Z", "44"},   // 44 and a half
      {"2026-08-29T19:16:29Z", "0"},    // 59 seconds: his time is up at once
      {"2026-08-29T19:16:30Z", "1"},    //
      {"2026-08-30T00:00:00Z", "284"},  // over midnight
      {"2028-02-29T12:00:00Z", "999"},  // a leap day, far off: the longest visit
      {"", "999"},                      // no deadline: the longest visit, never "no limit"
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.deadline);
    const DoorInfoResult result = Read(With(11, c.deadline));
    ASSERT_TRUE(result.info) << result.refusal;
    EXPECT_EQ(result.info->minutes_left, c.minutes);
  }
  // A second later than the deadline is as past as a year.
  EXPECT_NE(Read(With(11, "2026-08-29T19:15:29Z")).refusal.find("has passed"), std::string::npos);
}

TEST(BbsdevDrop, TheCallerTheBoardAndTheScreen) {
  // UTF-8 names in the game's code page 437; what it lacks is "?".
  DoorInfoResult result = Read(With(4, "Jos\xC3\xA9 \xE6\x97\xA5"));
  ASSERT_TRUE(result.info);
  // 0x82 is the e with an acute accent in code page 437. The other character takes three bytes in
  // UTF-8 but becomes a single "?", so replacement goes by character and not by byte.
  EXPECT_EQ(result.info->CallerName, "Jos\x82 ?");
  result = Read(With(4, "  Deadeye  "));
  ASSERT_TRUE(result.info);
  EXPECT_EQ(result.info->CallerName, "Deadeye");  // one word: no last name made up
  result = Read(With(8, "N"));
  ASSERT_TRUE(result.info);
  EXPECT_EQ(result.info->GraphicsMode, "MONO");

  DoorOptions options;
  options.bbs_name = "Dry Gulch";
  options.node = 4;
  options.name_key = DoorOptions::NameKey::kAlias;
  result = Read(ExampleBytes(), options);
  ASSERT_TRUE(result.info) << result.refusal;
  EXPECT_EQ(result.info->BbsName, "Dry Gulch");
  EXPECT_EQ(result.info->node, 4);
  EXPECT_EQ(result.info->board_software, "Synchronet 3.21");
  options.name_key = DoorOptions::NameKey::kRealName;
  EXPECT_NE(Read(ExampleBytes(), options).refusal.find("--real-name"), std::string::npos);

  const struct {
    const char* width;
    const char* height;
    // Either side can make a screen small: under 80 columns or under 24 rows. 80 by 24 is the
    // smallest that is not, and 79 by 25 and 80 by 23 each miss it by one.
    bool small;
  } kScreens[] = {{"80", "24", false},
                  {"79", "25", true},
                  {"80", "23", true},
                  {"1", "1", true},
                  {"65535", "65535", false}};
  for (const auto& c : kScreens) {
    std::vector<std::string> lines = ExampleLines();
    lines[5] = c.width;
    lines[6] = c.height;
    result = Read(Joined(lines));
    ASSERT_TRUE(result.info) << c.width << "x" << c.height;
    EXPECT_EQ(result.info->small_screen, c.small) << c.width << "x" << c.height;
  }
}

TEST(BbsdevDrop, TheFileIsKnownByItsNameOrTheEnvironment) {
  // Neither letter case nor the directories in front matter, but the whole last part must match:
  // the ".old" name below falls to kDustmarrow.
  for (const char* name : {"BBSDEV.DRP", "bbsdev.drp", "/bbs/node1/BbsDev.Drp"}) {
    EXPECT_EQ(DropTypeFromName(name), DropType::kBbsdev) << name;
  }
  EXPECT_EQ(DropTypeFromName("BBSDEV.DRP.old"), DropType::kDustmarrow);

  const std::optional<std::string> named = "/bbs/temp/1/BBSDEV.DRP";
  // The environment is a fallback. It is used when the arguments name neither a file nor LOCAL,
  // and options alone do not count as naming one. An empty variable is treated like one that is
  // not set.
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    std::optional<std::string> environment;
    CommandLine::Action action;
    std::string file;
    bool from_environment;
  } kCases[] = {
      {"nothing, as ever", {}, std::nullopt, CommandLine::Action::kBanner, "", false},
      {"an empty BBSDEV_DRP", {}, "", CommandLine::Action::kBanner, "", false},
      {"BBSDEV_DRP alone", {}, named, CommandLine::Action::kFile, *named, true},
      {"BBSDEV_DRP with options",
       {"--verbose", "--node", "2"},
       named,
       CommandLine::Action::kFile,
       *named,
       true},
      {"FILE wins", {"/x/DOOR32.SYS"}, named, CommandLine::Action::kFile, "/x/DOOR32.SYS", false},
      {"LOCAL wins", {"LOCAL"}, named, CommandLine::Action::kLocal, "", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const CommandLineResult parsed = ParseCommandLine(c.arguments, c.environment);
    ASSERT_EQ(parsed.refusal, "");
    EXPECT_EQ(parsed.command.action, c.action);
    EXPECT_EQ(parsed.command.file, c.file);
    EXPECT_EQ(parsed.command.file_from_environment, c.from_environment);
    // When the variable supplied the file, its type is settled as well, without looking at the
    // file's name.
    if (c.from_environment) {
      EXPECT_EQ(parsed.command.options.drop_type, DropType::kBbsdev);
    }
  }
  EXPECT_EQ(ParseCommandLine({"--drop-type", "BBSDEV", "x"}).command.options.drop_type,
            DropType::kBbsdev);
  // The variable promises one format and the option asks for another, so this is refused rather
  // than one quietly winning.
  EXPECT_NE(ParseCommandLine({"--drop-type", "door32"}, named).refusal.find("BBSDEV_DRP"),
            std::string::npos);
  // No arguments at all gives the banner, but an option without a file is a command that cannot be
  // carried out, hence a refusal.
  EXPECT_EQ(ParseCommandLine({"--stdio"}).refusal, "no drop file named (see --help)");
  // Kept apart from the charset value so that the reader can tell a choice made on the command
  // line from the default, which the file may replace.
  EXPECT_TRUE(ParseCommandLine({"--charset", "utf8", "x"}).command.options.charset_given);
  EXPECT_FALSE(ParseCommandLine({"x"}).command.options.charset_given);
}

// The door program on the fake machine with BBSDEV_DRP as main reads it.
class BbsdevProgram : public ::testing::Test {
 protected:
  BbsdevProgram() {
    // The same moment as kNow, so the example's deadline is 44 minutes off here too.
    platform.clock.Set({2026, 8, 29, 19, 15, 30});
    dir.Write("guns.dat", "");  // a game directory as installed
  }

  // The environment names BBSDEV.DRP in the temporary directory whether or not it exists; passing
  // nullopt leaves it unwritten, which is how the missing-file test is made. Set game before the
  // call if the visit is to do anything but say hello.
  int Run(const std::vector<std::string>& arguments, const std::optional<std::string>& bytes) {
    if (bytes) dir.Write("BBSDEV.DRP", *bytes);
    DoorProgramEnvironment environment{
        [this](const std::string& text) { out << text; },
        [this](const std::string& text) { err << text; },
        dir.Path(),
        platform.clock,
        Descriptors,
        [] { return false; },
        [this](const DoorStart& start) -> Platform& {
          // Filled in when the program asks for a platform. While it is empty no visit was begun,
          // which is what the refusal tests check. The lambda spells out Platform& because a
          // deduced return type would drop the reference.
          started = start;
          return platform;
        },
        game,
        (dir / "BBSDEV.DRP").string(),
    };
    return DoorProgram(arguments, environment);
  }
  std::string ErrorLog() const { return dir.Read("dustm.err"); }

  testing::TempDir dir;
  FakePlatform platform;
  std::ostringstream out;
  std::ostringstream err;
  std::optional<DoorStart> started;
  std::function<void(Visit&)> game = [](Visit& v) { v.Line("hello"); };
};

TEST_F(BbsdevProgram, ARefusalIsOneLineAndTouchesNothing) {
  EXPECT_EQ(Run({}, With(8, "y")), 2);
  const std::string refusal = "dustmarrow: BBSDEV.DRP line 8: ANSI available \"y\" is not Y or N\n";
  EXPECT_EQ(err.str(), refusal);
  EXPECT_FALSE(started);
  // The log carries the same sentence as the screen in another frame. "dustmarrow: " is 12
  // characters, so substr starts there, and size minus 13 also leaves off the final newline, which
  // the log writes as CR LF.
  EXPECT_EQ(ErrorLog(), "Dustmarrow start-up on 08-29-2026 at 19:15:30: " +
                            refusal.substr(12, refusal.size() - 13) + "\r\n");
  // Catches a file left behind by a start that went too far: after a refusal the directory may
  // hold the drop file, the error log and the guns file the fixture wrote, and nothing else.
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "BBSDEV.DRP" || name == "dustm.err" || name == "guns.dat") << name;
  }
}

TEST_F(BbsdevProgram, AFileTheEnvironmentNamesInVainSaysWhoNamedIt) {
  // The file is named but never written. The message must mention the variable, since the sysop
  // typed no file name and would not know where this one came from.
  EXPECT_EQ(Run({}, std::nullopt), 2);
  EXPECT_NE(err.str().find("BBSDEV.DRP: No such file or directory (named by BBSDEV_DRP)\n"),
            std::string::npos)
      << err.str();
  EXPECT_FALSE(started);
}

TEST_F(BbsdevProgram, TheFileFromTheEnvironmentStartsTheVisit) {
  std::vector<std::string> lines = ExampleLines();
  // Four changes to the example: standard I/O with its parameter emptied, a width of 40 to bring
  // on the small-screen warning, and UTF-8 for the charset checks.
  lines[1] = "stdio";
  lines[2] = "";
  lines[5] = "40";
  lines[11] = "UTF-8";
  std::string title;
  // The opening pictures as installed, empty: nothing drawn between the two screens.
  dir.Write("OPEN1.ANS", "");
  dir.Write("OPEN1.ASC", "");
  // Runs inside Run, between the start of the visit and its end, so the Visit can be examined
  // while it is live. The title is copied as soon as TitleScreen returns, before later output
  // joins it in platform.line.sent.
  game = [&](Visit& v) {
    platform.CallerTypes("\r\r");
    TitleScreen(v);
    title = platform.line.sent;
    EXPECT_EQ(v.CallerName, "Example User");
    EXPECT_EQ(v.Setup().BbsName, "Example Board");
    EXPECT_EQ(v.Setup().minutes_left, "44");
    EXPECT_EQ(v.Setup().caller_charset, Charset::kUtf8);
  };
  EXPECT_EQ(Run({"--verbose"}, Joined(lines)), 0) << err.str();
  ASSERT_TRUE(started);
  EXPECT_TRUE(CallerOnStdio(*started));
  // The file's set has to reach the start options, not just the DoorInfo, for the visit to use it.
  EXPECT_EQ(started->options.charset, Charset::kUtf8);
  // The warning on the title's first empty line: the title itself stays on row 4.
  EXPECT_NE(title.find("\x1b[1;31;40mSmall screen, partner: town wants 80x24\r\n\r\n\x1b[1;33;40m" +
                       std::string(31, ' ') + "Dustmarrow"),
            std::string::npos)
      << title;
  // UTF-8 chosen, never asked: no cursor question on the line.
  EXPECT_EQ(platform.line.sent.find("\x1b[6n"), std::string::npos);
  // --verbose writes its account to the same log as the refusals, so a start that succeeds also
  // leaves entries there.
  const std::string log = ErrorLog();
  EXPECT_NE(log.find("(BBSDEV_DRP) as BBSDEV.DRP, 19 lines read"), std::string::npos) << log;
  EXPECT_NE(log.find("chose caller's key: \"550e8400"), std::string::npos) << log;
  EXPECT_NE(log.find("chose board software: \"Synchronet 3.21\""), std::string::npos) << log;
  EXPECT_NE(log.find("chose screen: 40 by 25"), std::string::npos) << log;
}

TEST_F(BbsdevProgram, CharsetWinsOverTheFile) {
  std::vector<std::string> lines = ExampleLines();
  lines[11] = "UTF-8";
  // The file says UTF-8 and the option cp437, so the value that reaches the start shows which of
  // them was followed through the whole program, not just in the reader.
  EXPECT_EQ(Run({"--charset", "cp437"}, Joined(lines)), 0) << err.str();
  ASSERT_TRUE(started);
  EXPECT_EQ(started->options.charset, Charset::kCp437);
}

}  // namespace
}  // namespace dustmarrow
