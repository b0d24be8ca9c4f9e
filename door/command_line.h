// The door's command line. A board of the modem days passes one argument, taken as a whole (a path
// with blanks may come in pieces, which are joined again): nothing, LOCAL, or the path of the
// door-information file. Today's boards add options and name a drop file of their own kind:
//
//   dustmarrow [OPTIONS] FILE
//
// As soon as one argument is an option, every argument is read on its own, and exactly one of them
// is FILE (or LOCAL). The parse is pure; what the options mean for the caller's line is decided
// with the drop file (door_info.h).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "door/door_info.h"

namespace dustmarrow {

struct CommandLine {
  enum class Action { kBanner, kLocal, kFile, kHelp, kVersion };
  Action action = Action::kBanner;
  std::string file;  // kFile: the drop file or door-information file
  DoorOptions options;
  bool any_option = false;  // false: the board's single argument of old, read exactly as ever
  bool file_from_environment = false;  // kFile: BBSDEV_DRP named it, no FILE did
  std::string answer;                  // kHelp, kVersion: what the door prints
};

// A command line, or the one line that says what is wrong with it (the door ends with status 64,
// EX_USAGE, as every program of the game does for a wrong command line).
struct CommandLineResult {
  CommandLine command;
  std::string refusal;
};

// `bbsdev_drp` is the environment's BBSDEV_DRP: with no FILE (and no LOCAL) it names the file,
// read as BBSDEV.DRP.
CommandLineResult ParseCommandLine(const std::vector<std::string>& arguments,
                                   const std::optional<std::string>& bbsdev_drp = std::nullopt);

// What --help prints, from the same table the options are parsed by.
std::string UsageText();

}  // namespace dustmarrow
