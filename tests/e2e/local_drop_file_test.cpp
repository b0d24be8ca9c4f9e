// A board's drop file that says the caller is local, as Synchronet's Standard I/O, WWIV and
// ENiGMA½ write it for a remote caller on the pseudo-terminal they made: the built door started on
// that terminal without --stdio must treat him as the caller on standard I/O, never as the sysop.
// Alt+D (ESC d as a terminal sends it) and the sysop's function keys must run nothing: neither the
// shell the door would start nor a command typed after them. And what our own door files may hold
// that no sysop writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/board_process.h"
#include "tests/support/temp_dir.h"

namespace dustmarrow {
namespace {

using testing::BoardProcess;
using testing::TempDir;

std::string CrLf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// SHELL for the door's process: a "shell" that only leaves a mark, so that any start of it shows.
class ShellThatLeavesAMark {
 public:
  explicit ShellThatLeavesAMark(const TempDir& dir) : mark_(dir / "shell-ran") {
    const std::filesystem::path script = dir / "mark-shell";
    dir.Write("mark-shell", "#!/bin/sh\ntouch '" + mark_.string() + "'\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    if (const char* shell = std::getenv("SHELL")) saved_ = shell;
    ::setenv("SHELL", script.c_str(), 1);
  }
  ~ShellThatLeavesAMark() {
    if (saved_) {
      ::setenv("SHELL", saved_->c_str(), 1);
    } else {
      ::unsetenv("SHELL");
    }
  }
  ShellThatLeavesAMark(const ShellThatLeavesAMark&) = delete;
  ShellThatLeavesAMark& operator=(const ShellThatLeavesAMark&) = delete;
  bool Ran() const { return std::filesystem::exists(mark_); }

 private:
  std::filesystem::path mark_;
  std::optional<std::string> saved_;
};

TEST(LocalDropFile, OnTheBoardsTerminalGivesTheCallerNoSysopKeys) {
  std::vector<std::string> door_sys(52, "0");
  door_sys[0] = "COM0:";
  door_sys[1] = "0";
  door_sys[9] = "Wyatt Earp";
  door_sys[18] = "60";
  door_sys[19] = "GR";
  door_sys[35] = "Deadeye";
  const struct {
    const char* file;
    std::string bytes;
    const char* cowboy;
  } kFiles[] = {
      {"DOOR32.SYS",
       CrLf({"0", "-1", "0", "WWIV", "1", "Wyatt Earp", "Deadeye", "100", "60", "1", "1"}),
       "Deadeye"},
      {"DOOR.SYS", CrLf(door_sys), "Deadeye"},
      {"DORINFO1.DEF",
       CrLf({"Dry Gulch BBS", "Jed", "Sysop", "COM0", "0 BAUD,N,8,1", "0", "WYATT", "EARP",
             "Tombstone", "1", "250", "60", "-1"}),
       "WYATT"},
  };
  // Alt+D in its three forms, then F10, F7, F2 and the arrows as xterm sends them.
  const std::string kSysopKeys =
      "\x1b"
      "d\x1b"
      "D\x1b[21~\x1b[18~\x1bOQ\x1b[A\x1b[B";
  for (const auto& c : kFiles) {
    SCOPED_TRACE(c.file);
    TempDir dir;
    dir.Write("OPEN1.ANS", "\x1b[1;33mThe picture\r\n");
    dir.Write("OPEN1.ASC", "The plain picture\r\n");
    dir.Write(c.file, c.bytes);
    const ShellThatLeavesAMark shell(dir);
    const std::filesystem::path typed = dir / "typed-command-ran";

    BoardProcess::Options options;
    options.directory = dir.Path();
    options.hand = BoardProcess::Hand::kStdio;  // the board's pseudo-terminal, no --stdio
    options.arguments = {(dir / c.file).string()};
    BoardProcess door(options);
    ASSERT_TRUE(door.WaitForCaller("[ Enter To Start ] ")) << door.CallerBytes();
    door.CallerTypes(kSysopKeys);
    door.CallerTypes("touch " + typed.string() + "\r");
    ASSERT_TRUE(door.WaitForCaller("[ENTER]")) << door.CallerBytes();
    door.CallerTypes(kSysopKeys + "\r");
    ASSERT_TRUE(door.WaitForCaller("Use an Alias [y/n]? ")) << door.CallerBytes();
    door.CallerTypes("n\r");
    ASSERT_TRUE(door.WaitForCaller(" Command? ")) << door.CallerBytes();
    door.CallerTypes(kSysopKeys + "exit\r");
    ASSERT_TRUE(door.WaitForCaller(" Command? ")) << door.CallerBytes();
    door.CallerTypes("q\r");
    ASSERT_TRUE(door.WaitForCaller(" Are you Sure [")) << door.CallerBytes();
    door.CallerTypes("y\r");
    EXPECT_EQ(door.WaitForExit(), 0);

    EXPECT_FALSE(shell.Ran());
    EXPECT_FALSE(std::filesystem::exists(typed));
    const std::string& shown = door.CallerBytes();
    // Nothing of the sysop's console reached the caller: no status rows, no shell, no chat.
    for (const char* sysop_text : {"Drop to DOS", "dropped to DOS", "Sysop CHAT",
                                   "Views The Credits", "Sysop has requested"}) {
      EXPECT_EQ(shown.find(sysop_text), std::string::npos) << sysop_text;
    }
    // He played as himself, not as the sysop of a local game.
    EXPECT_NE(dir.Read("player.dat").find(c.cowboy), std::string::npos);
    EXPECT_EQ(dir.Read("player.dat").find("Sysop"), std::string::npos);
  }
}

// Our own door files as a hostile local user or a damaged disk leaves them: a name that would set
// other callers' window titles and clipboards, a drop file without end. The built door refuses
// each in one line with status 2, before any game file exists; it neither stores nor sends them.
TEST(OwnDoorFiles, WhatNoSysopWritesIsRefusedInOneLine) {
  const struct {
    const char* name;
    const char* drop_path;  // door-information line 4; empty for DROP.DAT
    std::string drop;
  } kCases[] = {
      {"control sequences in the name", "", "\x1b]0;owned\a\x1b[2J\x1b]52;c;eA==\a\r\n0\r\n"},
      {"/dev/zero as the drop file", "/dev/zero", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write("DROP.DAT", c.drop);
    const std::string drop = *c.drop_path != '\0' ? c.drop_path : (dir / "DROP.DAT").string();
    dir.Write("door.inf", "Dry Gulch\r\n0\r\n0\r\n" + drop + "\r\nNO\r\n");
    BoardProcess::Options options;
    options.directory = dir.Path();
    options.arguments = {(dir / "door.inf").string()};
    BoardProcess door(options);
    EXPECT_EQ(door.WaitForExit(), 2);
    const std::string& shown = door.CallerBytes();
    EXPECT_EQ(shown.rfind("dustmarrow: ", 0), 0u) << shown;
    EXPECT_EQ(shown.find("\r\n"), shown.size() - 2) << shown;
    EXPECT_EQ(shown.find('\x1b'), std::string::npos);
    EXPECT_EQ(shown.find('\a'), std::string::npos);
    EXPECT_FALSE(dir.Exists("player.dat"));
    EXPECT_FALSE(dir.Exists("mess.dat"));
  }
}

}  // namespace
}  // namespace dustmarrow
