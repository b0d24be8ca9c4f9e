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

}  // namespace
}  // namespace dustmarrow
