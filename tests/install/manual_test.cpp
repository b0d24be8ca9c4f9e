// The manual pages: groff formats each without a warning, and each opens as a manual page should,
// with its name and what it is in one line.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace dustmarrow
