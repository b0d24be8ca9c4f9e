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

// Every option the door's --help names is explained in its manual page and in the guide.
TEST(ManualPages, ListEveryOptionOfTheDoor) {
  const ProgramResult help = RunProgram(testing::BuiltProgram("dustmarrow"), {"--help"});
  ASSERT_EQ(help.status, 0) << help.err;
  EXPECT_EQ(help.err, "");
  std::vector<std::string> options;
  for (std::size_t at = help.out.find('-'); at != std::string::npos;
       at = help.out.find('-', at + 1)) {
    if (at > 0 && help.out[at - 1] != ' ' && help.out[at - 1] != '[') continue;
    std::size_t end = at + 1;
    while (end < help.out.size() &&
           (std::isalnum(static_cast<unsigned char>(help.out[end])) || help.out[end] == '-')) {
      ++end;
    }
    const std::string option = help.out.substr(at, end - at);
    if (option.size() > 1 && option != "-") options.push_back(option);
  }
  for (const char* expected :
       {"--drop-type", "--stdio", "--socket", "--connect", "--telnet", "--no-telnet", "--negotiate",
        "--bbs", "--node", "--alias", "--real-name", "--verbose", "-h", "--help", "--version"}) {
    EXPECT_NE(std::find(options.begin(), options.end(), expected), options.end()) << expected;
  }

  const std::string readme = testing::ReadFileBytes(SourceDirectory() / "README.md");
  std::string page = testing::ReadFileBytes(SourceDirectory() / "man" / "dustmarrow.6");
  // The page writes every hyphen of an option as \-.
  for (std::size_t at = page.find("\\-"); at != std::string::npos; at = page.find("\\-", at)) {
    page.erase(at, 1);
  }
  for (const std::string& option : options) {
    if (option != "-h") {
      EXPECT_NE(readme.find("`" + option), std::string::npos) << option << " in the README";
    }
    EXPECT_NE(page.find(option), std::string::npos) << option << " in the manual page";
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
