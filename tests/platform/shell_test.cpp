// The sysop's shell, run on a fake terminal so that the test sees the terminal handed over and
// taken back.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "common/errors.h"
#include "platform/linux_platform.h"
#include "platform/linux_shell.h"
#include "tests/support/fake_platform.h"
#include "tests/support/temp_dir.h"

namespace dustmarrow {
namespace {

class SysopShell : public ::testing::Test {
 protected:
  void TearDown() override { ::unsetenv("SHELL"); }

  // A shell that runs `body` and then leaves.
  std::string MakeShell(const std::string& body) {
    const std::filesystem::path path = directory_ / "shell";
    directory_.Write("shell", "#!/bin/sh\n" + body + "\n");
    ::chmod(path.c_str(), 0755);
    return path.string();
  }
  std::string Mark() const { return (directory_ / "mark").string(); }

  int ErrorNumberOfShell() {
    try {
      RunSysopShell(terminal_);
    } catch (const FileError& error) {
      return error.ErrorNumber();
    }
    return 0;
  }

  testing::TempDir directory_;
  FakeTerminal terminal_;
};

TEST_F(SysopShell, RunsTheShellAndHandsTheTerminalBack) {
  ::setenv("SHELL", MakeShell("echo ran > '" + Mark() + "'").c_str(), 1);
  RunSysopShell(terminal_);
  EXPECT_EQ(directory_.Read("mark"), "ran\n");
  EXPECT_EQ(terminal_.suspended, 1);
  EXPECT_EQ(terminal_.resumed, 1);
}

// The door ignores SIGINT and SIGQUIT while the shell runs, and SIGPIPE always; the shell must
// not inherit that, or the sysop could not interrupt what he runs in it.
TEST_F(SysopShell, TheShellGetsTheStandardSignalDispositions) {
  const struct rlimit no_core_files { 0, 0 };
  ::setrlimit(RLIMIT_CORE, &no_core_files);
  const std::unique_ptr<Platform> platform = MakeLinuxPlatform();
  for (const char* name : {"INT", "QUIT", "HUP", "TERM", "PIPE"}) {
    SCOPED_TRACE(name);
    ::setenv("SHELL",
             MakeShell("echo ran > '" + Mark() + "'\nkill -s " + name + " $$\necho survived >> '" +
                       Mark() + "'")
                 .c_str(),
             1);
    RunSysopShell(terminal_);
    EXPECT_EQ(directory_.Read("mark"), "ran\n");
  }
  // And the door has its own dispositions back: an interrupt is noted again, not ignored.
  ::raise(SIGINT);
  EXPECT_TRUE(platform->TakeTerminate());
}

TEST_F(SysopShell, AShellThatCannotStartIsAFileErrorAndTheTerminalComesBack) {
  directory_.Write("not-executable", "#!/bin/sh\n");
  const struct {
    std::string shell;
    int error_number;
  } kCases[] = {
      {(directory_ / "no-such-shell").string(), ENOENT},
      {(directory_ / "not-executable").string(), EACCES},
  };
  for (const auto& c : kCases) {
    ::setenv("SHELL", c.shell.c_str(), 1);
    const int resumed = terminal_.resumed;
    EXPECT_EQ(ErrorNumberOfShell(), c.error_number) << c.shell;
    EXPECT_EQ(terminal_.resumed, resumed + 1) << c.shell;
  }
}

TEST_F(SysopShell, WithoutATerminalThereIsNoShell) {
  terminal_.present = false;
  ::setenv("SHELL", MakeShell("echo ran > '" + Mark() + "'").c_str(), 1);
  EXPECT_EQ(ErrorNumberOfShell(), ENOTTY);
  EXPECT_FALSE(directory_.Exists("mark"));
  EXPECT_EQ(terminal_.suspended, 0);

  const std::unique_ptr<Platform> platform = MakeLinuxPlatform();
  if (platform->Terminal().Present()) GTEST_SKIP() << "run from a terminal";
  EXPECT_THROW(platform->RunShell(), FileError);
  EXPECT_FALSE(directory_.Exists("mark"));
}

}  // namespace
}  // namespace dustmarrow
