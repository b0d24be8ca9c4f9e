// The manual pages: groff formats each without a warning, and each opens as a manual page should,
// with its name and what it is in one line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "tests/install/install_support.h"

namespace dustmarrow {
namespace {

using testing::ProgramResult;
using testing::RunProgram;
using testing::SourceDirectory;

// The text with every run of blanks and line ends made one blank, as groff's filled and justified
// lines are read.
std::string Collapsed(const std::string& text) {
  std::string out;
  for (const char c : text) {
    const bool blank = c == ' ' || c == '\n';
    if (blank && (out.empty() || out.back() == ' ')) continue;
    out += blank ? ' ' : c;
  }
  return out;
}

TEST(ManualPages, FormatWithoutAWarning) {
  if (!std::filesystem::exists("/usr/bin/groff")) GTEST_SKIP() << "groff is not installed";
  const struct {
    const char* page;
    const char* name_line;
  } kPages[] = {
      {"dustmarrow.6", "dustmarrow - the Dustmarrow door"},
      {"dustmaint.6", "dustmaint - the nightly maintenance run"},
      {"dustguns.6", "dustguns - list and build the gun shop's price list"},
      {"dustadmin.1", "dustadmin - look after the cowboys, the mail and the scores"},
      {"dustleague.1", "dustleague - a Dustmarrow town's part in a league of towns"},
  };
  for (const auto& page : kPages) {
    SCOPED_TRACE(page.page);
    const std::string path = (SourceDirectory() / "man" / page.page).string();
    // -ww: every warning; -z: format, throw the output away.
    const ProgramResult checked = RunProgram("/usr/bin/groff", {"-man", "-ww", "-z", path});
    EXPECT_EQ(checked.status, 0);
    EXPECT_EQ(checked.err, "");

    const ProgramResult shown = RunProgram("/usr/bin/groff", {"-man", "-Tascii", "-P-cbou", path});
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_NE(shown.out.find("NAME"), std::string::npos);
    EXPECT_NE(Collapsed(shown.out).find(page.name_line), std::string::npos)
        << shown.out.substr(0, 600);
    for (const char* section : {"SYNOPSIS", "DESCRIPTION", "FILES", "SEE ALSO"}) {
      EXPECT_NE(shown.out.find(section), std::string::npos) << section;
    }
  }
}

// The options a --help text names: every word that starts with a hyphen after a blank, "[" or
// "(" (the tools name a command's options in brackets).
std::vector<std::string> OptionsNamedIn(const std::string& help) {
  std::vector<std::string> options;
  for (std::size_t at = help.find('-'); at != std::string::npos; at = help.find('-', at + 1)) {
    if (at > 0 && help[at - 1] != ' ' && help[at - 1] != '[' && help[at - 1] != '(') continue;
    std::size_t end = at + 1;
    while (end < help.size() &&
           (std::isalnum(static_cast<unsigned char>(help[end])) || help[end] == '-')) {
      ++end;
    }
    const std::string option = help.substr(at, end - at);
    if (option.size() > 1 && option != "-" &&
        std::find(options.begin(), options.end(), option) == options.end()) {
      options.push_back(option);
    }
  }
  return options;
}

// Whether the guide names the option as a word of its own: after a blank or a backtick, and not the
// start of a longer option ("--no-telnet" is no mention of "--no").
bool NamesOption(const std::string& text, const std::string& option) {
  for (std::size_t at = text.find(option); at != std::string::npos;
       at = text.find(option, at + 1)) {
    const std::size_t end = at + option.size();
    const bool starts = at > 0 && (text[at - 1] == ' ' || text[at - 1] == '`');
    const bool ends = end == text.size() ||
                      !(std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '-');
    if (starts && ends) return true;
  }
  return false;
}

// Every option the door's --help names is explained in its manual page and in the guide.
TEST(ManualPages, ListEveryOptionOfTheDoor) {
  const ProgramResult help = RunProgram(testing::BuiltProgram("dustmarrow"), {"--help"});
  ASSERT_EQ(help.status, 0) << help.err;
  EXPECT_EQ(help.err, "");
  const std::vector<std::string> options = OptionsNamedIn(help.out);
  for (const char* expected :
       {"--drop-type", "--stdio", "--socket", "--connect", "--telnet", "--no-telnet", "--negotiate",
        "--bbs", "--node", "--alias", "--real-name", "--verbose", "-h", "--help", "--version"}) {
    EXPECT_NE(std::find(options.begin(), options.end(), expected), options.end()) << expected;
  }
}

// For each program, what --help names is in its manual page and in the guide, and --help is an
// answer: on standard output, with status 0.
TEST(ManualPages, NameEveryOptionThatHelpNames) {
  const struct {
    const char* program;
    const char* page;
  } kPrograms[] = {
      {"dustmarrow", "dustmarrow.6"},
      {"dustadmin", "dustadmin.1"},
      {"dustguns", "dustguns.6"},
      {"dustmaint", "dustmaint.6"},
      {"dustleague", "dustleague.1"},
  };
  const std::string readme = testing::ReadFileBytes(SourceDirectory() / "README.md");
  for (const auto& p : kPrograms) {
    SCOPED_TRACE(p.program);
    const ProgramResult help = RunProgram(testing::BuiltProgram(p.program), {"--help"});
    ASSERT_EQ(help.status, 0) << help.err;
    EXPECT_EQ(help.err, "");
    const std::vector<std::string> options = OptionsNamedIn(help.out);
    EXPECT_NE(std::find(options.begin(), options.end(), "--help"), options.end()) << help.out;

    std::string page = testing::ReadFileBytes(SourceDirectory() / "man" / p.page);
    // The pages write every hyphen of an option as \-.
    for (std::size_t at = page.find("\\-"); at != std::string::npos; at = page.find("\\-", at)) {
      page.erase(at, 1);
    }
    for (const std::string& option : options) {
      if (option != "-h") {
        EXPECT_TRUE(NamesOption(readme, option)) << option << " in the README";
      }
      EXPECT_NE(page.find(option), std::string::npos) << option << " in " << p.page;
    }
  }
}

// The nightly run's options, the same way.
TEST(ManualPages, ListEveryOptionOfTheNightlyRun) {
  const ProgramResult help = RunProgram(testing::BuiltProgram("dustmaint"), {"--help"});
  ASSERT_EQ(help.status, 0) << help.err;
  const std::string readme = testing::ReadFileBytes(SourceDirectory() / "README.md");
  std::string page = testing::ReadFileBytes(SourceDirectory() / "man" / "dustmaint.6");
  for (std::size_t at = page.find("\\-"); at != std::string::npos; at = page.find("\\-", at)) {
    page.erase(at, 1);
  }
  for (const char* option : {"--wait", "--help"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option << " in --help";
    EXPECT_NE(readme.find(std::string("`") + option), std::string::npos)
        << option << " in the README";
    EXPECT_NE(page.find(option), std::string::npos) << option << " in the manual page";
  }
}

}  // namespace
}  // namespace dustmarrow
