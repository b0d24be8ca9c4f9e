// The command lines the guide and the example scripts give a sysop for his board are ones the door
// takes: every option spelt right, every value of the right kind, the board's placeholders
// standing in for what a board fills in.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "door/command_line.h"
#include "tests/install/install_support.h"

namespace dustmarrow {
namespace {

using testing::ReadFileBytes;
using testing::SourceDirectory;

// What a board or a script puts where its placeholders stand; after --node or --socket a number.
std::string Filled(std::string word, const std::string& previous) {
  if (previous == "--node" || previous == "--socket") {
    if (word.find('$') != std::string::npos || word.find('%') != std::string::npos) return "1";
  }
  const std::pair<const char*, const char*> kPlaceholders[] = {
      {"\"", ""},
      {"$MYSTIC", "/mystic"},
      {"$1", "/bbs/node1/DOOR32.SYS"},
      {"$2", "1"},
      {"$3", "5"},
      {"%#", "1"},
      {"%f", "/bbs/DOOR32.SYS"},
      {"%H", "5"},
      {"%R", "/bbs/e/1/temp/door.sys"},
      {"%E", "/bbs/e/1/temp/door32.sys"},
      {"%N", "1"},
      {"NODE", "1"},
      {"HANDLE", "5"},
      {"PORT", "2000"},
      {"DROPFILE", "/bbs/DOOR.SYS"},
  };
  for (const auto& [from, to] : kPlaceholders) {
    for (std::size_t at = word.find(from); at != std::string::npos; at = word.find(from)) {
      word.replace(at, std::string_view(from).size(), to);
    }
  }
  return word;
}

void ExpectTaken(const std::string& command, const std::string& where) {
  std::istringstream words(command);
  std::vector<std::string> arguments;
  for (std::string word; words >> word;) {
    arguments.push_back(Filled(word, arguments.empty() ? "" : arguments.back()));
  }
  const CommandLineResult parsed = ParseCommandLine(arguments);
  EXPECT_EQ(parsed.refusal, "") << where << ": " << command;
  EXPECT_EQ(parsed.command.action, CommandLine::Action::kFile) << where << ": " << command;
}

TEST(Examples, TheDoorsCommandLinesForEachBoardAreOnesItTakes) {
  int commands = 0;
  for (const auto& entry : std::filesystem::directory_iterator(SourceDirectory() / "examples")) {
    if (entry.path().extension() != ".sh") continue;
    std::istringstream lines(ReadFileBytes(entry.path()));
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty() && line[0] == '#') line.erase(0, 1);
      const std::string exec = "exec /usr/local/bin/dustmarrow ";
      if (line.rfind(exec, 0) != 0) continue;
      ExpectTaken(line.substr(exec.size()), entry.path().filename().string());
      ++commands;
    }
  }
  const std::string guide = ReadFileBytes(SourceDirectory() / "README.md");
  const std::regex in_code("`(?:/usr/local/bin/)?dustmarrow (--[^`]*|DROPFILE)`");
  for (std::sregex_iterator it(guide.begin(), guide.end(), in_code), end; it != end; ++it) {
    if ((*it)[1].str() == "--help") continue;
    ExpectTaken((*it)[1].str(), "README.md");
    ++commands;
  }
  EXPECT_GE(commands, 15);
}

// Each board's script started as the guide has the board start it, with the drop file that board
// writes: the door must take the arguments it is given and be in front of the caller, who is on
// standard I/O here and hangs up at once.
TEST(Examples, EachBoardsScriptStartsTheDoorWithTheArgumentsTheGuideGives) {
  const std::string door32 =
      "2\r\n-1\r\n38400\r\nA Board\r\n3\r\nJesse Calloway\r\nDustyJ\r\n"
      "50\r\n45\r\n1\r\n1\r\n";
  std::string door_sys;
  for (int line = 1; line <= 52; ++line) {
    door_sys += line == 1    ? "COM1:"
                : line == 10 ? "Jesse Calloway"
                : line == 19 ? "45"
                : line == 20 ? "GR"
                             : "0";
    door_sys += "\r\n";
  }
  // What Synchronet's Standard I/O and ENiGMA½'s io: stdio write for a remote caller: comm type 0
  // (Synchronet with LF line ends), and COM0: in DOOR.SYS.
  const std::string local_door32 =
      "0\n-1\n38400\nSynchronet\n3\nJesse Calloway\nDustyJ\n50\n45\n1\n1\n";
  std::string local_door_sys = door_sys;
  local_door_sys.replace(0, 5, "COM0:");
  const testing::TempDir board;
  std::filesystem::create_directories(board.Path() / "temp1");
  std::filesystem::create_directories(board.Path() / "e" / "1" / "temp");
  board.Write("temp1/door32.sys", door32);  // Mystic's name, in lower case
  board.Write("e/1/temp/door.sys", door_sys);
  board.Write("DOOR.SYS", door_sys);
  std::filesystem::create_directories(board.Path() / "local");
  board.Write("local/DOOR32.SYS", local_door32);
  board.Write("local/DOOR.SYS", local_door_sys);
  const std::string door32_path = (board.Path() / "temp1" / "door32.sys").string();
  const std::string door_sys_path = (board.Path() / "DOOR.SYS").string();
  const std::string wwiv_path = (board.Path() / "e" / "1" / "temp" / "door.sys").string();
  const std::string local_door32_path = (board.Path() / "local" / "DOOR32.SYS").string();
  const std::string local_door_sys_path = (board.Path() / "local" / "DOOR.SYS").string();

  const struct {
    const char* script;
    std::vector<std::string> arguments;
  } kStarts[] = {
      {"synchronet-door.sh", {local_door32_path, "1"}},  // %f %#, I/O method Standard
      {"synchronet-door.sh", {door32_path, "1"}},
      {"mystic-door.sh", {"1"}},                                          // %N
      {"wwiv-door.sh", {wwiv_path, "1"}},                                 // %R %N
      {"wwiv-door.sh", {door32_path, "1"}},                               // %E %N
      {"enigma-door.sh", {"--stdio", "--node", "1", local_door32_path}},  // the menu entry's args
      {"enigma-door.sh", {"--stdio", "--node", "1", local_door_sys_path}},
      {"generic-door.sh", {door_sys_path, "1"}},
  };
  for (const auto& start : kStarts) {
    SCOPED_TRACE(start.script);
    const testing::TempDir game;
    game.Write("guns.dat", "");  // a game directory as installed
    std::string script = ReadFileBytes(SourceDirectory() / "examples" / start.script);
    const std::pair<std::string, std::string> kInstalled[] = {
        {"/var/games/dustmarrow", game.Path().string()},
        {"/usr/local/bin/dustmarrow",
         testing::ShellCommand(testing::BuiltProgram("dustmarrow").string())},
        {"MYSTIC=/mystic", "MYSTIC=" + board.Path().string()},
    };
    for (const auto& [from, to] : kInstalled) {
      for (std::size_t at = script.find(from); at != std::string::npos;
           at = script.find(from, at + to.size())) {
        script.replace(at, from.size(), to);
      }
    }
    board.Write(start.script, script);
    std::vector<std::string> arguments{(board.Path() / start.script).string()};
    arguments.insert(arguments.end(), start.arguments.begin(), start.arguments.end());
    const testing::ProgramResult run = testing::RunProgram("/bin/sh", arguments, board.Path(), 30);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("Dustmarrow"), std::string::npos) << "no title for the caller";
    EXPECT_FALSE(game.Exists("dustm.err")) << game.Read("dustm.err");
  }
}

}  // namespace
}  // namespace dustmarrow
