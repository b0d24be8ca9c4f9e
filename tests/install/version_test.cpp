// Every program answers --version with the one version of the product (the project's version in
// CMake), on standard output with status 0, and touches nothing in the directory it runs in.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dustmarrow_version.h"
#include "tests/install/install_support.h"
#include "tests/support/temp_dir.h"

namespace dustmarrow {
namespace {

using testing::BuiltProgram;
using testing::ProgramResult;
using testing::RunProgram;
using testing::TempDir;

TEST(Version, EveryProgramAnswersWithTheProductsVersion) {
  const std::string version = kProductVersion;
  const struct {
    const char* program;
    std::string answer;
  } kPrograms[] = {
      {"dustmarrow", "Dustmarrow " + version + "\n"},
      {"dustmaint", "dustmaint (Dustmarrow) " + version + "\n"},
      {"dustadmin", "dustadmin (Dustmarrow) " + version + "\n"},
      {"dustguns", "dustguns (Dustmarrow) " + version + "\n"},
      {"dustleague", "dustleague (Dustmarrow) " + version + "\n"},
  };
  for (const auto& p : kPrograms) {
    SCOPED_TRACE(p.program);
    TempDir directory;
    const ProgramResult result =
        RunProgram(BuiltProgram(p.program), {"--version"}, directory.Path());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, p.answer);
    EXPECT_EQ(result.err, "");
    // dustmaint and dustadmin work on the current directory: --version is no run of theirs.
    EXPECT_TRUE(std::filesystem::is_empty(directory.Path()));
  }
}

}  // namespace
}  // namespace dustmarrow
