// The local terminal, each case in a child process whose terminal is a pseudo-terminal that the
// test holds: raw mode while the platform lives, the normal mode back on every way out.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "common/errors.h"
#include "platform/linux_platform.h"
#include "platform/linux_signals.h"
#include "tests/platform/pty_helpers.h"
#include "tests/support/temp_dir.h"

namespace dustmarrow {
namespace {

// Scroll region back to the full screen, attributes off, cursor shown. Several tests search for
// this joined to the next text, which checks its place as well as its presence.
constexpr char kReset[] = "\x1b[r\x1b[0m\x1b[?25h";

// Keys typed at the child's terminal until `count` have come.
std::string TypedKeys(Platform& platform, std::size_t count) {
  std::string keys;
  // Keys may come in pieces, so they are gathered over several reads. At the deadline the string
  // comes back short, and a caller that compares it sees a mismatch.
  const std::int64_t give_up = testing::SteadyMillis() + testing::kGiveUpMillis;
  while (keys.size() < count && testing::SteadyMillis() < give_up) {
    keys += platform.Terminal().ReadAvailable();
    if (keys.size() < count) platform.Wait(1000);
  }
  return keys;
}

std::string Hex(const std::string& bytes) {
  std::string text;
  for (const char byte : bytes) {
    // Two digits and the closing NUL. The cast matters where char is signed: 0x80 would otherwise
    // widen to ffffff80 and be cut to "ff".
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(byte));
    text += digits;
  }
  return text;
}

// Opens the slave side by name and reads its settings there; O_NOCTTY keeps it from becoming the
// test's own controlling terminal. A failed tcgetattr leaves the struct zeroed, which IsRaw would
// accept, so the EXPECTs are what report it.
struct termios ModeOf(int master) {
  struct termios mode {};
  const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  EXPECT_GE(slave, 0);
  EXPECT_EQ(::tcgetattr(slave, &mode), 0);
  ::close(slave);
  return mode;
}

// VMIN and VTIME at zero make a read return at once with whatever has been typed, even nothing.
bool IsRaw(const struct termios& mode) {
  return (mode.c_lflag & (ICANON | ECHO | ISIG)) == 0 && (mode.c_oflag & OPOST) == 0 &&
         (mode.c_iflag & (ICRNL | IXON)) == 0 && mode.c_cc[VMIN] == 0 && mode.c_cc[VTIME] == 0;
}

// Compared with the whole mask, since a plain non-zero test would pass with only one of the three
// flags set.
bool IsNormal(const struct termios& mode) {
  return (mode.c_lflag & (ICANON | ECHO | ISIG)) == (ICANON | ECHO | ISIG) &&
         (mode.c_oflag & OPOST) != 0 && (mode.c_iflag & ICRNL) != 0;
}

class Pty : public ::testing::Test {
 protected:
  // Runs after a failed ASSERT too. A test that closes the master itself sets master_ to -1, so
  // that it isn't closed twice.
  void TearDown() override {
    if (master_ >= 0) ::close(master_);
  }
  int master_ = -1;
};

TEST_F(Pty, RawWhileThePlatformLivesAndNormalAfter) {
  const pid_t child = testing::StartOnPty(master_, 30, [] {
    {
      // The inner block ends the platform's life, so the terminal must be restored before
      // "restored" is written.
      const std::unique_ptr<Platform> platform = MakeLinuxPlatform();
      LocalTerminal& terminal = platform->Terminal();
      if (!terminal.Present()) return 2;
      terminal.Write("rows " + std::to_string(terminal.Rows()) + " ready\r\n");
      terminal.Write("keys " + Hex(TypedKeys(*platform, 3)) + " seen\r\n");
    }
    testing::WriteAll(STDOUT_FILENO, "restored\n");
    char go;
    // Keeps the child alive with the terminal normal until the test has looked at its mode. In
    // canonical mode the read waits for a newline, hence the one sent after the "x".
    return ::read(STDIN_FILENO, &go, 1) == 1 ? 0 : 3;
  });

  testing::Transcript output(master_);
  ASSERT_TRUE(output.WaitFor("rows 30 ready")) << output.Text();
  EXPECT_TRUE(IsRaw(ModeOf(master_)));
  // Ctrl-C, CR and Ctrl-S reach the door as bytes: no signal, no CR to LF, no flow control.
  testing::WriteAll(master_, "\x03\r\x13");
  EXPECT_TRUE(output.WaitFor("keys 030d13 seen")) << output.Text();
  EXPECT_TRUE(output.WaitFor(std::string(kReset) + "restored")) << output.Text();
  EXPECT_TRUE(IsNormal(ModeOf(master_)));
  testing::WriteAll(master_, "x\n");
  const int status = testing::DrainUntilExit(child, master_);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(Pty, SuspendGivesTheShellANormalTerminalAndResumeTakesItBack) {
  const pid_t child = testing::StartOnPty(master_, 25, [] {
    const std::unique_ptr<Platform> platform = MakeLinuxPlatform();
    LocalTerminal& terminal = platform->Terminal();
    terminal.Write("\x1b[1;23r raw\r\n");
    TypedKeys(*platform, 1);
    terminal.Suspend();
    testing::WriteAll(STDOUT_FILENO, "suspended\n");
    char line[8];
    // A terminal left raw with VMIN zero would give 0 bytes at once and end in status 3.
    if (::read(STDIN_FILENO, line, sizeof line) <= 0) return 3;  // a whole line: canonical
    terminal.Resume();
    terminal.Write("resumed\r\n");
    // CR must come through unchanged: with ICRNL still on it would arrive as LF and give status 4.
    return TypedKeys(*platform, 1) == "\r" ? 0 : 4;
  });
  testing::Transcript output(master_);
  ASSERT_TRUE(output.WaitFor("raw")) << output.Text();
  EXPECT_TRUE(IsRaw(ModeOf(master_)));
  testing::WriteAll(master_, "s");
  EXPECT_TRUE(output.WaitFor(std::string(kReset) + "suspended")) << output.Text();
  // The child is blocked in its read until "exit" and a newline come, so the mode can't change
  // under this check.
  EXPECT_TRUE(IsNormal(ModeOf(master_)));
  testing::WriteAll(master_, "exit\n");
  EXPECT_TRUE(output.WaitFor("resumed")) << output.Text();
  EXPECT_TRUE(IsRaw(ModeOf(master_)));
  testing::WriteAll(master_, "\r");
  const int status = testing::DrainUntilExit(child, master_);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The shell finds the terminal as a shell expects it, and the door gets its raw mode back.
TEST_F(Pty, TheShellRunsOnANormalTerminalAndTheDoorCarriesOnAfter) {
  testing::TempDir directory;
  // The words of stty are put one to a line, so grep -x matches icanon or echo whole, with or
  // without the minus, and not echoe or echok. A normal terminal yields "icanon echo", a raw one
  // "-icanon -echo".
  directory.Write("shell",
                  "#!/bin/sh\nprintf 'shell sees '\nstty -a | tr ' ;' '\\n\\n' | grep -x -e icanon "
                  "-e -icanon -e echo -e -echo | tr '\\n' ' '\necho\n");
  ::chmod((directory / "shell").c_str(), 0755);
  ::setenv("SHELL", (directory / "shell").c_str(), 1);
  // SHELL is set before the child starts, so that the child inherits it.
  const pid_t child = testing::StartOnPty(master_, 25, [] {
    const std::unique_ptr<Platform> platform = MakeLinuxPlatform();
    platform->Terminal().Write("before shell\r\n");
    platform->RunShell();
    platform->Terminal().Write("after shell\r\n");
    return TypedKeys(*platform, 1) == "\r" ? 0 : 3;
  });
  ::unsetenv("SHELL");
  testing::Transcript output(master_);
  EXPECT_TRUE(output.WaitFor("before shell")) << output.Text();
  EXPECT_TRUE(output.WaitFor(std::string(kReset) + "shell sees icanon echo")) << output.Text();
  EXPECT_TRUE(output.WaitFor("after shell")) << output.Text();
  EXPECT_TRUE(IsRaw(ModeOf(master_)));
  testing::WriteAll(master_, "\r");
  const int status = testing::DrainUntilExit(child, master_);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(Pty, AResizeIsNotedAndRowsFollowIt) {
  const pid_t child = testing::StartOnPty(master_, 25, [] {
    const std::unique_ptr<Platform> platform = MakeLinuxPlatform();
    platform->Terminal().Write("ready\r\n");
    const std::int64_t give_up = testing::SteadyMillis() + testing::kGiveUpMillis;
    while (!platform->TakeResize()) {
      if (testing::SteadyMillis() > give_up) return 3;
      platform->Wait(1000);
    }
    platform->Terminal().Write("rows " + std::to_string(platform->Terminal().Rows()) + " now\r\n");
    return 0;
  });
  testing::Transcript output(master_);
  ASSERT_TRUE(output.WaitFor("ready")) << output.Text();
  struct winsize size {};
  size.ws_row = 43;
  size.ws_col = 132;
  // Setting the size on the master makes the kernel send SIGWINCH to the terminal's foreground
  // processes.
  ASSERT_EQ(::ioctl(master_, TIOCSWINSZ, &size), 0);
  std::string rest;
  const int status = testing::DrainUntilExit(child, master_, &rest);
  // The child ends without waiting for a key, so its last line may be split between the transcript
  // and what the drain collects; the two are searched as one.
  EXPECT_NE((output.Text() + rest).find("rows 43 now"), std::string::npos) << output.Text() << rest;
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(Pty, ACrashSignalRestoresTheTerminalAndStillEndsTheProgram) {
  for (const int crash : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
    SCOPED_TRACE(crash);
    const pid_t child = testing::StartOnPty(master_, 25, [crash] {
      const std::unique_ptr<Platform> platform = MakeLinuxPlatform();
      platform->Terminal().Write("ready\r\n");
      // Waits for the "g", so that the crash comes only after the test holds the slave open and
      // has looked for raw mode.
      TypedKeys(*platform, 1);
      ::raise(crash);
      // Reached only if the signal was swallowed; status 0 is what the last check refuses.
      return 0;
    });
    testing::Transcript output(master_);
    ASSERT_TRUE(output.WaitFor("ready")) << output.Text();
    // Held open so that the terminal's mode can still be read after the child has gone.
    const int slave = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
    EXPECT_TRUE(IsRaw(ModeOf(master_)));
    testing::WriteAll(master_, "g");
    std::string rest;
    const int status = testing::DrainUntilExit(child, master_, &rest);
    EXPECT_NE((output.Text() + rest).find(kReset), std::string::npos);
    struct termios mode {};
    EXPECT_EQ(::tcgetattr(slave, &mode), 0);
    EXPECT_TRUE(IsNormal(mode));
    // Killed by the signal, or ended by a sanitizer's report of it; never a normal exit.
    EXPECT_FALSE(status == -1 || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status;
    ::close(slave);
    ::close(master_);
    master_ = -1;
  }
}

TEST_F(Pty, ATerminalThatGoesAwayIsOneHangUpAndOutputIsDropped) {
  const pid_t child = testing::StartOnPty(master_, 25, [] {
    const std::unique_ptr<Platform> platform = MakeLinuxPlatform();
    // Only the terminal itself may report the hang-up here, not the SIGHUP that comes with it.
    ::signal(SIGHUP, SIG_IGN);
    LocalTerminal& terminal = platform->Terminal();
    terminal.Write("ready\r\n");
    int hang_ups = 0;
    const std::int64_t give_up = testing::SteadyMillis() + testing::kGiveUpMillis;
    while (hang_ups == 0 && testing::SteadyMillis() < give_up) {
      terminal.Write("still here\r\n");
      terminal.ReadAvailable();
      platform->Wait(20);
      if (platform->TakeHangUp()) ++hang_ups;
    }
    // Twenty more rounds on the dead terminal: a second hang-up would be counted, and a read that
    // brings bytes gives status 4.
    for (int i = 0; i < 20; ++i) {
      terminal.Write("nobody sees this\r\n");
      if (!terminal.ReadAvailable().empty()) return 4;
      platform->Wait(10);
      if (platform->TakeHangUp()) ++hang_ups;
    }
    if (terminal.Present()) return 5;
    // 10 is added so that the count shows in the status: none gives 10, two give 12.
    return hang_ups == 1 ? 0 : 10 + hang_ups;
  });
  testing::Transcript output(master_);
  ASSERT_TRUE(output.WaitFor("ready")) << output.Text();
  ::close(master_);
  master_ = -1;
  // Stays -1 if the deadline passes, and WIFEXITED is false for that value, so the ASSERT below
  // fails.
  int status = -1;
  const std::int64_t give_up = testing::SteadyMillis() + testing::kGiveUpMillis;
  while (::waitpid(child, &status, WNOHANG) == 0 && testing::SteadyMillis() < give_up) {
    ::usleep(10000);
  }
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The exit status of `child` once it has ended, reading nothing of its terminal meanwhile; -1
// when it has not ended by the give-up time (it is then killed).
int StatusWithoutReading(pid_t child) {
  int status = 0;
  const std::int64_t give_up = testing::SteadyMillis() + testing::kGiveUpMillis;
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (testing::SteadyMillis() > give_up) {
      ::kill(child, SIGKILL);
      ::waitpid(child, nullptr, 0);
      return -1;
    }
    ::usleep(10000);
  }
  return status;
}

bool OutputBlocks() {
  return (::fcntl(STDOUT_FILENO, F_GETFL) & O_NONBLOCK) == 0;
}

// More than any pseudo-terminal holds unread.
const std::string kFlood(1 << 20, 'x');

// A terminal nobody reads (the sysop's Scroll Lock, a stopped terminal, a window nobody looks at)
// costs a write the stall limit once: the rest is dropped, later writes while it is still full
// go at once, and when it takes output again the screen is to be repainted.
TEST_F(Pty, ATerminalNobodyReadsLosesOutputInsteadOfHoldingTheDoor) {
  int stalled[2];
  ASSERT_EQ(::pipe(stalled), 0);
  const pid_t child = testing::StartOnPty(master_, 25, [&] {
    PlatformOptions options;
    options.console_stall_limit_ms = 100;
    const std::unique_ptr<Platform> platform = MakeLinuxPlatform(options);
    LocalTerminal& terminal = platform->Terminal();
    for (int i = 0; i < 3; ++i) terminal.Write(kFlood);
    if (platform->TakeResize()) return 2;  // it has not caught up: nothing to repaint yet
    if (!terminal.Present()) return 3;
    testing::WriteAll(stalled[1], "s");
    const std::int64_t give_up = testing::SteadyMillis() + testing::kGiveUpMillis;
    while (testing::SteadyMillis() < give_up) {
      terminal.Write("caught up\r\n");
      if (platform->TakeResize()) return 0;
      platform->Wait(20);
    }
    return 4;
  });
  ::close(stalled[1]);
  // Nothing of the terminal is read until the child has got past its three floods.
  EXPECT_EQ(testing::ReadBytes(stalled[0], 1), "s");
  ::close(stalled[0]);
  const int status = testing::DrainUntilExit(child, master_);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A request to stop or a hang-up ends a write's wait for room at once, however long its limit;
// the terminal's normal mode and blocking output come back though nobody reads it.
TEST_F(Pty, ASignalEndsAWriteToATerminalNobodyReads) {
  struct {
    int signal_number;
    SignalFlag flag;
  } const kCases[] = {{SIGTERM, SignalFlag::kTerminate}, {SIGHUP, SignalFlag::kHangUp}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.signal_number);
    int writing[2];
    ASSERT_EQ(::pipe(writing), 0);
    const pid_t child = testing::StartOnPty(master_, 25, [&] {
      {
        PlatformOptions options;
        options.console_stall_limit_ms = 10 * testing::kGiveUpMillis;
        const std::unique_ptr<Platform> platform = MakeLinuxPlatform(options);
        if (OutputBlocks()) return 2;
        testing::WriteAll(writing[1], "w");
        platform->Terminal().Write(kFlood);
        if (!SignalFlags::Raised(c.flag)) return 3;
      }
      return OutputBlocks() ? 0 : 4;
    });
    ::close(writing[1]);
    EXPECT_EQ(testing::ReadBytes(writing[0], 1), "w");
    ::close(writing[0]);
    ::usleep(50000);  // most likely inside the wait by now; before it, the write must not wait
    ::kill(child, c.signal_number);
    const int status = StatusWithoutReading(child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(IsNormal(ModeOf(master_)));
    ::close(master_);
    master_ = -1;
  }
}

// Both standard input and standard output must be terminals; otherwise there is no local
// terminal at all, and nothing is written to or read from either.
TEST(AbsentTerminal, UnlessBothEndsAreTerminals) {
  for (const bool input_is_terminal : {false, true}) {
    SCOPED_TRACE(input_is_terminal ? "input a terminal, output a pipe" : "both pipes");
    testing::PtyPair pty;
    int input[2], output[2];
    ASSERT_EQ(::pipe(input), 0);
    ASSERT_EQ(::pipe(output), 0);
    // Typed before the fork, so the bytes are sent before the child calls ReadAvailable, which
    // must still return nothing.
    testing::WriteAll(input_is_terminal ? pty.Master() : input[1], "typed");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const int keys = input_is_terminal ? ::open(pty.SlavePath().c_str(), O_RDWR) : input[0];
      ::dup2(keys, STDIN_FILENO);
      ::dup2(output[1], STDOUT_FILENO);
      const std::unique_ptr<Platform> platform = MakeLinuxPlatform();
      LocalTerminal& terminal = platform->Terminal();
      // One bit for each failed check, so one status can report several: 5 means that a terminal
      // was reported present and Rows wasn't 25.
      int result = 0;
      if (terminal.Present()) result |= 1;
      terminal.Write("visible");
      if (!terminal.ReadAvailable().empty()) result |= 2;
      if (terminal.Rows() != 25) result |= 4;
      try {
        // With no terminal to hand over, RunShell must throw ENOTTY; returning normally sets bit
        // 8, another error number bit 16.
        platform->RunShell();
        result |= 8;
      } catch (const FileError& error) {
        if (error.ErrorNumber() != ENOTTY) result |= 16;
      }
      ::_exit(result);
    }
    ::close(output[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Read to the end: the child has gone and its end of the pipe is closed.
    EXPECT_EQ(testing::ReadUntil(output[0], [](const std::string&) { return false; }), "");
    ::close(output[0]);
    ::close(input[0]);
    ::close(input[1]);
  }
}

}  // namespace
}  // namespace dustmarrow
