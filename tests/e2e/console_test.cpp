// The sysop's console on real terminals: the built door in a tmux pane whose keys tmux itself
// encodes (as a sysop's terminal would), and on pseudo-terminals for the sysop and a remote
// caller. Every wait has a deadline, so a broken door fails the test instead of hanging it.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/door_process.h"
#include "tests/support/temp_dir.h"

namespace dustmarrow {
namespace {

using testing::DoorProcess;
using testing::ProgramDirectory;
using testing::TempDir;

// The pictures of the opening screen, which the visits here reach.
void WritePictures(const TempDir& dir) {
  dir.Write("OPEN1.ANS", "\x1b[1;33mThe picture \xdb\r\n");
  dir.Write("OPEN1.ASC", "The plain picture\r\n");
}

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

bool TmuxInstalled() {
  return std::system("command -v tmux >/dev/null 2>&1") == 0;
}

// The processes still running in session `session` (zombies are gone already).
std::vector<pid_t> ProcessesOfSession(pid_t session) {
  std::vector<pid_t> found;
  // Plain calls throughout: a process may end between the listing and the read, which the
  // library's directories and streams would report by throwing.
  DIR* processes = ::opendir("/proc");
  if (processes == nullptr) return found;
  while (const struct dirent* entry = ::readdir(processes)) {
    const std::string name = entry->d_name;
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const int descriptor = ::open(("/proc/" + name + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) continue;
    char buffer[1024];
    const ssize_t got = ::read(descriptor, buffer, sizeof buffer - 1);
    ::close(descriptor);
    if (got <= 0) continue;
    const std::string stat(buffer, static_cast<std::size_t>(got));
    // "pid (command) state ppid pgrp session ...": the command may hold blanks and parentheses.
    const std::size_t name_end = stat.rfind(')');
    if (name_end == std::string::npos) continue;
    std::istringstream fields(stat.substr(name_end + 1));
    char state = 0;
    long parent = 0, group = 0, its_session = 0;
    if (!(fields >> state >> parent >> group >> its_session)) continue;
    if (its_session == session && state != 'Z') found.push_back(std::stoi(name));
  }
  ::closedir(processes);
  return found;
}

// A tmux server of this test's own, its socket at `socket`, with one 80 by 25 pane.
class Tmux {
 public:
  explicit Tmux(const std::filesystem::path& socket) : socket_(Quoted(socket.string())) {}
  // The server goes, and the pane's processes with it: the door ends on the hang-up in its own
  // time, and is waited for, so that it neither outlives the test nor writes into the test's
  // directory while it is being removed.
  ~Tmux() {
    Run("kill-server");
    if (pane_ <= 0) return;
    const bool gone = WaitUntil([&] { return ProcessesOfSession(pane_).empty(); });
    for (const pid_t left : ProcessesOfSession(pane_)) ::kill(left, SIGKILL);
    EXPECT_TRUE(gone) << "the pane's processes outlived the tmux server";
  }
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  // Runs `command` (a line for /bin/sh) in the pane, which leads a session of its own.
  void Start(const std::string& command) {
    Run("new-session -d -x 80 -y 25 -s door " + Quoted(command));
    pane_ = std::atoi(Run("display-message -p -t door '#{pane_pid}'").c_str());
  }
  // Keys by tmux's names (Up, F2, M-d, Enter), encoded by tmux as its terminal sends them.
  void Keys(const std::string& keys) { Run("send-keys -t door " + keys); }
  // Text typed as it is.
  void Type(const std::string& text) { Run("send-keys -t door -l " + Quoted(text)); }
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    std::string row;
    for (const char c : Run("capture-pane -p -t door")) {
      if (c == '\n') {
        rows.push_back(row);
        row.clear();
      } else {
        row += c;
      }
    }
    rows.resize(25);
    return rows;
  }
  std::string Screen() {
    std::string screen;
    for (const std::string& row : Rows()) screen += row + "\n";
    return screen;
  }
  // Waits until the pane shows `text`; false after `seconds`.
  bool WaitFor(const std::string& text, double seconds = 20) {
    return WaitUntil([&] { return Screen().find(text) != std::string::npos; }, seconds);
  }

  template <typename Condition>
  static bool WaitUntil(Condition condition, double seconds = 20) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<long>(seconds * 1000));
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
  }

 private:
  // Every tmux command is bounded in time; SHELL makes the pane's shell, and the door's, sh.
  std::string Run(const std::string& arguments) {
    const std::string command = "SHELL=/bin/sh timeout 10 tmux -u -f /dev/null -S " + socket_ +
                                " " + arguments + " 2>/dev/null";
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
      char buffer[4096];
      std::size_t got;
      while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
      ::pclose(pipe);
    }
    return output;
  }

  std::string socket_;
  pid_t pane_ = -1;  // the pane's first process, whose number is its session's
};

// The minutes left shown on the status row, or -1000 when the row holds none.
int MinutesShown(const std::string& row) {
  if (row.size() < 76) return -1000;
  return std::atoi(row.substr(75).c_str());
}

TEST(ConsoleInTmux, TheSysopsKeysInALocalGame) {
  if (!TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  WritePictures(dir);
  Tmux tmux(dir / "tmux");
  const std::string status_file = (dir / "exit-status").string();
  tmux.Start("cd " + Quoted(dir.Path().string()) + " && " +
             testing::ShellCommand((ProgramDirectory() / "dustmarrow").string()) +
             " LOCAL; echo $? > " + Quoted(status_file));
  // Everything happens while the title screen waits.
  ASSERT_TRUE(tmux.WaitFor("[ Enter To Start ]")) << tmux.Screen();
  ASSERT_TRUE(tmux.WaitFor("[ALT-D]=Drop to DOS")) << tmux.Screen();
  const int before = MinutesShown(tmux.Rows()[23]);
  EXPECT_GE(before, 997) << tmux.Screen();

  // Three times Up: fifteen minutes more, shown at once (less a minute if the clock has just
  // passed one meanwhile).
  tmux.Keys("Up Up Up");
  EXPECT_TRUE(Tmux::WaitUntil([&] { return MinutesShown(tmux.Rows()[23]) >= before + 14; }))
      << tmux.Screen();
  EXPECT_LE(MinutesShown(tmux.Rows()[23]), before + 15);

  // F2 and Enter: the credits, in their box.
  tmux.Keys("F2");
  ASSERT_TRUE(tmux.WaitFor("This Door Was Written By: The Dustmarrow Team")) << tmux.Screen();
  EXPECT_NE(tmux.Screen().find("┌──"), std::string::npos) << tmux.Screen();
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitFor("The Sysop is Now Done!")) << tmux.Screen();

  // Alt+D: the sysop's shell, which runs a command, and back. The command also leaves the
  // terminal in application-cursor mode, as a program that crashed might.
  tmux.Keys("M-d");
  ASSERT_TRUE(tmux.WaitFor("Type EXIT to return to Dustmarrow")) << tmux.Screen();
  tmux.Type("printf '\\033[?1h'; echo shell-$((6*7))");
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitFor("shell-42")) << tmux.Screen();
  tmux.Type("exit");
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitFor("Sysop has returned from DOS, You may now resume...")) << tmux.Screen();
  // Both status rows are back, with the minutes given before.
  EXPECT_NE(tmux.Rows()[23].find("Dustmarrow v1.0a"), std::string::npos) << tmux.Screen();
  EXPECT_GE(MinutesShown(tmux.Rows()[23]), before + 14) << tmux.Screen();
  EXPECT_NE(tmux.Rows()[24].find("[F10]=Return to WILDCAT"), std::string::npos) << tmux.Screen();

  // Down now comes as ESC O B: five minutes less all the same.
  const int after_shell = MinutesShown(tmux.Rows()[23]);
  tmux.Keys("Down");
  EXPECT_TRUE(Tmux::WaitUntil([&] {
    const int shown = MinutesShown(tmux.Rows()[23]);
    return shown <= after_shell - 5 && shown >= after_shell - 6;
  })) << tmux.Screen();

  // The title screen still waits for its Enter, and F10 ends the visit from the next screen.
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitFor("Press [ENTER] to continue...")) << tmux.Screen();
  tmux.Keys("F10");
  ASSERT_TRUE(Tmux::WaitUntil([&] { return dir.Read("exit-status") == "0\n"; })) << tmux.Screen();
}

// The banner says "Type EXIT": in bash and in the POSIX shell that word leaves, in any case, and
// the sysop's own start-up file is read as ever and left as it was.
TEST(ConsoleInTmux, TheWordOfTheShellsBannerLeavesTheShell) {
  if (!TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  const struct {
    const char* shell;
    const char* start_up;  // the sysop's own file in his home directory
    const char* word;
  } kCases[] = {
      {"/bin/sh", ".shrc", "EXIT"},
      {"/bin/bash", ".bashrc", "Exit"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.shell);
    if (!std::filesystem::exists(c.shell)) continue;
    TempDir dir;
    WritePictures(dir);
    std::filesystem::create_directory(dir / "home");
    const std::string own = "alias howdy='echo from-his-own-file'\nPS1='sysop$ '\n";
    dir.Write(std::string("home/") + c.start_up, own);
    Tmux tmux(dir / "tmux");
    // ENV as a sysop writes it, to be expanded by the shell.
    tmux.Start("cd " + Quoted(dir.Path().string()) + " && HOME=" + Quoted((dir / "home").string()) +
               " ENV='$HOME/.shrc' SHELL=" + c.shell + " " +
               testing::ShellCommand((ProgramDirectory() / "dustmarrow").string()) + " LOCAL");
    ASSERT_TRUE(tmux.WaitFor("[ALT-D]=Drop to DOS")) << tmux.Screen();
    tmux.Keys("M-d");
    ASSERT_TRUE(tmux.WaitFor("sysop$")) << tmux.Screen();
    tmux.Type("howdy; echo \"env=$ENV\"");
    tmux.Keys("Enter");
    ASSERT_TRUE(tmux.WaitFor("from-his-own-file")) << tmux.Screen();
    // A shell started from this one finds ENV as the sysop set it.
    EXPECT_TRUE(tmux.WaitFor("env=$HOME/.shrc")) << tmux.Screen();
    tmux.Type(c.word);
    tmux.Keys("Enter");
    ASSERT_TRUE(tmux.WaitFor("Sysop has returned from DOS, You may now resume..."))
        << tmux.Screen();
    EXPECT_EQ(dir.Read(std::string("home/") + c.start_up), own);
    tmux.Keys("F10");
  }
}

// What the sysop's shell prints after the door lands below the door's last screen, not over it.
TEST(ConsoleInTmux, TheShellsPromptComesBelowTheDoorsLastLine) {
  if (!TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  const struct {
    const char* name;
    const char* arguments;
    const char* keys;  // what the sysop presses once the title screen shows
    int prompt_row;    // counted from 0
    int last_row;      // the row of the door's last line
    const char* last_line;
  } kCases[] = {
      // Below the banner, standard error's line that names --help.
      {"the banner", "", nullptr, 5, 2, "Invalid comand line parameters."},
      // The status rows have scrolled up by one to make room for the prompt.
      {"F10", " LOCAL", "F10", 24, 23, "[ALT-D]=Drop to DOS"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WritePictures(dir);
    Tmux tmux(dir / "tmux");
    tmux.Start("cd " + Quoted(dir.Path().string()) + " && " +
               testing::ShellCommand((ProgramDirectory() / "dustmarrow").string()) + c.arguments +
               "; printf 'PROMPT$ '; sleep 60");
    if (c.keys != nullptr) {
      ASSERT_TRUE(tmux.WaitFor("[ Enter To Start ]")) << tmux.Screen();
      tmux.Keys(c.keys);
    }
    ASSERT_TRUE(tmux.WaitFor("PROMPT$")) << tmux.Screen();
    const std::vector<std::string> rows = tmux.Rows();
    EXPECT_EQ(rows[static_cast<std::size_t>(c.prompt_row)], "PROMPT$") << tmux.Screen();
    EXPECT_NE(rows[static_cast<std::size_t>(c.last_row)].find(c.last_line), std::string::npos)
        << tmux.Screen();
  }
}

// A local game whose terminal nobody reads (the sysop's Scroll Lock, a window nobody looks at):
// the door, stuck behind its opening picture, still ends on a request to stop or a hang-up.
TEST(ConsoleNobodyReads, ASignalEndsALocalGameStuckOnItsTerminal) {
  for (const int signal_number : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    TempDir dir;
    // Far more than a pseudo-terminal holds unread.
    std::string picture;
    for (int line = 0; line < 5000; ++line) picture += std::string(78, '\xdb') + "\r\n";
    dir.Write("OPEN1.ANS", picture);
    dir.Write("OPEN1.ASC", picture);
    DoorProcess::Options options;
    options.directory = dir.Path();
    options.arguments = {"LOCAL"};
    DoorProcess door(options);
    ASSERT_TRUE(door.WaitForSysop("[ Enter To Start ]")) << door.SysopBytes();
    door.SysopTypes("\r");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    door.Signal(signal_number);
    EXPECT_TRUE(door.WaitForExit(20, false).has_value());
  }
}

// Our own door-information file and the drop file it names, for a colour caller on COM1: the
// serial line of old, which the test puts on a pseudo-terminal.
void WriteSerialCallerFiles(const TempDir& dir) {
  std::string drop;
  const std::vector<std::string> lines = {"John Smith", "0", "", "", "60", "COLOR"};
  for (int line = 1; line <= 35; ++line) {
    const std::size_t index = static_cast<std::size_t>(line - 1);
    std::string text = index < lines.size() ? lines[index] : "";
    if (line == 27) text = "8";
    if (line == 29) text = "COM1";
    drop += text + "\r\n";
  }
  dir.Write("DROP.DAT", drop);
  dir.Write("door.inf",
            "Boothollow\r\nline 2\r\nline 3\r\n" + (dir / "DROP.DAT").string() + "\r\nNO\r\n");
}

// A remote caller who hangs up while the door waits on a sysop's terminal nobody reads is seen
// going at once, not after the terminal's stall limit of five seconds.
TEST(ConsoleNobodyReads, TheCallersHangUpEndsTheWaitOnTheSysopsTerminal) {
  TempDir dir;
  std::string picture;
  for (int line = 0; line < 5000; ++line) picture += std::string(78, '\xdb') + "\r\n";
  dir.Write("OPEN1.ANS", picture);
  dir.Write("OPEN1.ASC", picture);
  WriteSerialCallerFiles(dir);
  DoorProcess::Options options;
  options.directory = dir.Path();
  options.arguments = {(dir / "door.inf").string()};
  options.caller_line = true;
  DoorProcess door(options);
  ASSERT_TRUE(door.WaitForCaller("[ Enter To Start ] ")) << door.CallerBytes();
  door.CallerTypes("\r");
  // The caller takes the picture; the sysop's terminal fills up and stays full.
  door.ReadOnlyTheCaller(0.5);

  door.HangUpCaller();
  EXPECT_TRUE(door.WaitForExit(4, false).has_value());
}

// A remote caller on a pseudo-terminal line, the sysop on another.
class ConsoleOnPseudoTerminals : public ::testing::Test {
 protected:
  void SetUp() override {
    WritePictures(dir);
    WriteSerialCallerFiles(dir);
    DoorProcess::Options options;
    options.directory = dir.Path();
    options.arguments = {(dir / "door.inf").string()};
    options.caller_line = true;
    options.environment = {{"SHELL", "/bin/sh"}};
    door.emplace(options);
    ASSERT_TRUE(door->WaitForCaller("[ Enter To Start ] ")) << door->CallerBytes();
  }
  TempDir dir;
  std::optional<DoorProcess> door;
};

TEST_F(ConsoleOnPseudoTerminals, TheCallersLineNeverReachesTheSysopsKeys) {
  // Every sysop key's sequence, from the caller, at the title screen: no handler runs, the key
  // sequences are dropped whole, and an ESC before a letter leaves the letter typed.
  door->Forget();
  door->CallerTypes("\033d\033D\x1bOQ\x1b[[B\x1b[12~\x1b[18~\x1b[21~\x1b[A\x1bOA\x1b[B\x1bOB\r");
  ASSERT_TRUE(door->WaitForCaller("Press \x1b[1;31;40m[ENTER]")) << door->CallerBytes();
  for (const char* handler : {"Sysop has dropped to DOS", "Sysop CHAT active", "Views The Credits",
                              "Sysop has requested"}) {
    EXPECT_EQ(door->CallerBytes().find(handler), std::string::npos) << handler;
  }
  EXPECT_EQ(door->SysopBytes().find("Type EXIT"), std::string::npos);
  EXPECT_NE(door->CallerBytes().find("dD\r\n"), std::string::npos) << door->CallerBytes();

  // The sysop's F7 from his terminal is a chat, which the caller's ESC does not end. The chat
  // interrupts the wait for Enter.
  door->SysopTypes("\x1b[18~");
  ASSERT_TRUE(door->WaitForCaller("Sysop CHAT active...")) << door->CallerBytes();
  door->CallerTypes("howdy\x1b");
  // Both come back to the caller in his colour, the ESC too.
  ASSERT_TRUE(door->WaitForCaller("y\x1b[1;31;40m\x1b")) << door->CallerBytes();
  door->SysopTypes("hi");
  ASSERT_TRUE(door->WaitForCaller("\x1b[1;34;40mh\x1b[1;34;40mi")) << door->CallerBytes();
  door->SysopTypes("\x1b");
  ASSERT_TRUE(door->WaitForCaller("Sysop CHAT Deactivated...")) << door->CallerBytes();

  // F10: the caller goes back to the board.
  door->SysopTypes("\x1b[21~");
  EXPECT_EQ(door->WaitForExit(), 0);
  EXPECT_NE(door->CallerBytes().find("Sysop has requested that you return to"), std::string::npos);
}

}  // namespace
}  // namespace dustmarrow
