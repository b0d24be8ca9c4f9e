// dustadmin: the sysop's tool for a game directory. Each command lives in a file of its own
// (dustadmin_cowboys.cpp, dustadmin_mail.cpp, ...); this header is what they share: the command's
// context, the exit statuses scripts rely on, and the table the main program dispatches from.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/clock.h"

namespace dustmarrow {
class OptionTable;
}

namespace dustmarrow::admin {

// Exit statuses. A refused command (a bad value, a record that is not there, a question answered
// no) and a check that found damage both give 1; nothing is written on either.
inline constexpr int kDone = 0;
inline constexpr int kRefused = 1;
inline constexpr int kDamaged = 1;
inline constexpr int kCannotRead = 2;  // a file could not be read or written
inline constexpr int kUsage = 64;      // the command line was wrong (as sysexits.h's EX_USAGE)
inline constexpr int kBusy = 75;       // a visit or the nightly run holds the files (EX_TEMPFAIL)

// What a command's own table read from its arguments: each command declares the part it takes
// (kCommands in dustadmin_commands.cpp); what it does not take keeps its default.
struct CommandArguments {
  bool json = false;                  // list, show, mail, check --json
  bool repair = false;                // check --repair
  bool yes = false;                   // new-season --yes
  bool purge = false;                 // mail --purge
  std::optional<std::string> remove;  // mail --remove N
  std::optional<std::string> output;  // scores -o DIR
  std::optional<std::string> data;    // new-game --data DATA
  std::vector<std::string> positional;
};

struct Context {
  std::filesystem::path directory;  // the game directory
  CommandArguments given;           // what the command's table read from its arguments
  std::ostream& out;
  std::ostream& err;
  std::istream& in;
  Clock& clock;
};

struct Command {
  std::string_view name;
  std::string_view summary;  // one line for the tool's --help
  // The command's own table: its usage lines, what it does, and the options it takes.
  void (*declare)(OptionTable&, CommandArguments&);
  int (*run)(Context&);
  // Only a command that makes a game directory runs outside one.
  bool outside_a_game = false;
};

int ListCommand(Context& context);
int ShowCommand(Context& context);
int SetCommand(Context& context);
int RemoveCommand(Context& context);
int MailCommand(Context& context);
int NewSeasonCommand(Context& context);
int CheckCommand(Context& context);
int ScoresCommand(Context& context);
int NewGameCommand(Context& context);

// The whole tool: `arguments` without the program's name. Failures of the operating system are
// reported on `err` with status kCannotRead; nothing throws out of it.
int RunAdmin(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
             std::istream& in, Clock& clock);

// For the commands: a usage error reported in the tool's words.
int UsageError(Context& context, std::string_view command, std::string_view message);

}  // namespace dustmarrow::admin

namespace dustmarrow::admin {

// A record number as typed: at most nine digits, from 1 on; nothing for anything else.
std::optional<std::int64_t> RecordNumberArgument(std::string_view text);

// Rows of cells laid out in columns two blanks apart, each cell's width counted in characters of
// its UTF-8 text; `right` says which columns hold numbers. The first row is the heading.
std::string FormatTable(const std::vector<std::vector<std::string>>& rows,
                        const std::vector<bool>& right);

}  // namespace dustmarrow::admin
