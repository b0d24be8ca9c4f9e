// The tool's command line: the options before the command, the table of commands, and the
// helpers every command uses to read its own arguments.
#include <algorithm>
#include <iostream>

#include "common/errors.h"
#include "common/game_lock.h"
#include "tools/dustadmin.h"

namespace dustmarrow::admin {
namespace {

// One row serves both the help and the dispatch: ToolHelp prints name and summary in this order,
// and RunAdmin prints the help text or calls the function. The last member, outside_a_game, is set
// only for new-game, whose directory need not be a game yet; the other rows leave it at its
// default, so RunAdmin tests their directory first. A new command needs no more than a row here
// and its function.
constexpr Command kCommands[] = {
    {"list", "the cowboys, one line each (--json)",
     "usage: dustadmin list [--json]\n"
     "\n"
     "Lists every record of player.dat: number, board name, cowboy name, gold, bank, strength,\n"
     "quickness, gun and its strength, last on, Indians hired. Free slots are marked.\n"
     "\n"
     "  --json   one JSON object per record, with the record's field names\n",
     ListCommand},
    {"show", "one cowboy, every field (--json)",
     "usage: dustadmin show N [--json]\n"
     "\n"
     "Shows every field of record N of player.dat.\n"
     "\n"
     "  --json   the record as one JSON object\n",
     ShowCommand},
    {"set", "change a cowboy's gold, bank, strength, quickness, gun, last on, Indians",
     "usage: dustadmin set N FIELD=VALUE ...\n"
     "\n"
     "Changes fields of cowboy N. The fields a sysop may change, and their values:\n"
     "  Gold, Bank, Strength, Quickness, GunStrength   a whole number, -2147483648 to 2147483647\n"
     "  GunName        text of at most 30 characters of code page 437 (\"none\": no gun)\n"
     "  LastOn         a date mm-dd-yyyy\n"
     "  IndiansHired   1 (the Indians attack him next night) or 0\n"
     "Field names may be written in any case. If any field or value is refused, nothing is\n"
     "written.\n",
     SetCommand},
    {"remove", "take a cowboy out of the game",
     "usage: dustadmin remove N\n"
     "\n"
     "Frees the slot of cowboy N as ending his own game does: the next new cowboy may take it,\n"
     "and the nightly run packs it away. His letters stay in the mail file until they are read\n"
     "or expire. An order for the Indians against him is kept, as it is after a suicide.\n",
     RemoveCommand},
    {"mail", "the letters waiting (--json, --remove N, --purge)",
     "usage: dustadmin mail [--json]\n"
     "       dustadmin mail --remove N\n"
     "       dustadmin mail --purge\n"
     "\n"
     "Lists the letters and notices in mess.dat: number, to, from, date and first line of text.\n"
     "\n"
     "  --json       one JSON object per record, with the record's field names\n"
     "  --remove N   frees letter N, as delivering it does\n"
     "  --purge      removes every letter: mess.dat is left empty\n",
     MailCommand},
    {"new-season", "empty the player file, the mail and the newspaper (--yes)",
     "usage: dustadmin new-season [--yes]\n"
     "\n"
     "Starts the game afresh: player.dat, mess.dat and news.txt are emptied (and the nightly\n"
     "run's scratch files, which may hold old records). A copy of each is kept in\n"
     "backup/DATE-TIME/ first. The guns, the instructions and the pictures stay.\n"
     "\n"
     "  --yes   do not ask first\n",
     NewSeasonCommand},
    {"check", "report damaged files (--repair, --json)",
     "usage: dustadmin check [--repair] [--json]\n"
     "\n"
     "Reads player.dat, mess.dat, guns.dat and news.txt and reports what is damaged, with the\n"
     "record numbers: a length that is not a whole number of records, dates and numbers that\n"
     "cannot be read, names that are not text, a free slot marked by half.\n"
     "Exit status: 0 clean, 1 damaged, 2 a file could not be read.\n"
     "\n"
     "  --repair   mends what is safe to mend, after keeping a copy in backup/DATE-TIME/: a\n"
     "             short last record is dropped or completed as the programs read it; the rest\n"
     "             is only reported\n"
     "  --json     the findings as one JSON object\n",
     CheckCommand},
    {"scores", "write scores.ans, scores.asc and scores.txt for the board (-o DIR)",
     "usage: dustadmin scores [-o DIR]\n"
     "\n"
     "Writes the cowboys ranked by quickness, then by strength (the list's Power), as\n"
     "  scores.ans   ANSI colour, code page 437, CR LF line ends\n"
     "  scores.asc   plain code page 437, CR LF line ends\n"
     "  scores.txt   UTF-8, LF line ends\n"
     "80 columns and at most 23 rows, for the board to show as a bulletin. A town in a league\n"
     "(dustleague) also gets league.ans, league.asc, league.txt, league.html and\n"
     "league-fragment.html: every town's cowboys ranked the same way, and each town's standing.\n"
     "\n"
     "  -o, --output DIR   write them into DIR instead of the game directory\n",
     ScoresCommand},
    {"new-game", "a new game directory with the default data",
     "usage: dustadmin new-game DIR [--data DATA]\n"
     "\n"
     "Makes DIR (or takes it empty) and puts the default game data in it: guns.dat,\n"
     "DUSTM.TXT, OPEN1.ANS, OPEN1.ASC. The door makes the other files at the first visit.\n"
     "\n"
     "  --data DATA   the default data's directory (default: the one installed beside the\n"
     "                program: share/games/dustmarrow, share/dustmarrow or a release's folder)\n",
     NewGameCommand, true},
};

// The caller picks the stream: standard output when the help was asked for, the error stream when
// no command was given.
void ToolHelp(std::ostream& out) {
  out << "usage: dustadmin [-d DIR] COMMAND [ARGUMENTS]\n"
         "\n"
         "The sysop's tool for a Dustmarrow game directory.\n"
         "\n"
         "  -d, --directory DIR   the game directory (default: the current directory)\n"
         "  -h, --help            this help; COMMAND --help tells about one command\n"
         "  --version             the version\n"
         "\n"
         "Commands:\n";
  for (const Command& command : kCommands) {
    // Resizing pads a short name and cuts a long one. The longest now, "new-season" with 10
    // characters, gets two spaces before its summary; a name over 12 would lose its end.
    std::string name(command.name);
    name.resize(12, ' ');
    out << "  " << name << command.summary << '\n';
  }
  out << "\n"
         "Exit status: 0 done, 1 refused (nothing written) or damage found, 2 a file could not\n"
         "be read or written, 64 a wrong command line, 75 the game's files are busy.\n";
}

// The match is exact and case counts, so "List" is not found. The pointer leads into the constant
// table and stays good for the whole run; null means no such command.
const Command* FindCommand(std::string_view name) {
  for (const Command& command : kCommands) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

// Counts code points, leaving out UTF-8 continuation bytes, whose top two bits are 10. An e with
// an acute accent is C3 A9: C3 counts, A9 does not, so the length is 1 where size() says 2.
// FormatTable would misalign accented names if it padded by bytes.
std::size_t Characters(std::string_view utf8) {
  return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

}  // namespace

// Returns the exit status as well as writing the message, so a command can report and leave in one
// statement.
int UsageError(Context& context, std::string_view command, std::string_view message) {
  context.err << "dustadmin " << command << ": " << message << "\n"
              << "Try 'dustadmin " << command << " --help'.\n";
  return kUsage;
}

// Takes out the first match only. A flag given twice leaves its second copy behind, which
// NoUnknownOptions then refuses.
bool TakeFlag(Context& context, std::string_view flag) {
  auto& arguments = context.arguments;
  const auto found = std::find(arguments.begin(), arguments.end(), flag);
  if (found == arguments.end()) return false;
  arguments.erase(found);
  return true;
}

// False means only that the option came last with nothing after it. An absent option returns true
// and leaves the value untouched, so the caller must look at the value itself to learn whether the
// option was given.
bool TakeValue(Context& context, std::string_view option, std::optional<std::string>& value) {
  auto& arguments = context.arguments;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == option) {
      // The next argument is taken whatever it looks like: "-o --json" makes "--json" the value.
      if (i + 1 >= arguments.size()) return false;
      value = arguments[i + 1];
      // The value is copied before this, since erasing shifts the later arguments down and ends
      // the use of the reference `argument`.
      arguments.erase(arguments.begin() + static_cast<std::ptrdiff_t>(i),
                      arguments.begin() + static_cast<std::ptrdiff_t>(i + 2));
      return true;
    }
    // The size test keeps the index of '=' in range and asks for at least one character after it.
    // "--data=x" gives "x"; "--data=" does not match and stays among the arguments.
    if (argument.size() > option.size() + 1 && argument.starts_with(option) &&
        argument[option.size()] == '=') {
      value = argument.substr(option.size() + 1);
      arguments.erase(arguments.begin() + static_cast<std::ptrdiff_t>(i));
      return true;
    }
  }
  return true;
}

// Call this after TakeFlag and TakeValue have removed what the command knows, for whatever still
// begins with a dash is refused. A lone "-" passes, and so does "Gold=-5", whose dash is not in
// front. On false the message has already been written.
bool NoUnknownOptions(Context& context, std::string_view command) {
  for (const std::string& argument : context.arguments) {
    if (argument.size() > 1 && argument[0] == '-') {
      UsageError(context, command, "unknown option '" + argument + "'");
      return false;
    }
  }
  return true;
}

// Accepts plain digits from 1 up: "007" is 7, while "0", "-1", "+3" and " 3" give nothing. Whether
// such a record exists is left to the caller.
std::optional<std::int64_t> RecordNumberArgument(std::string_view text) {
  // Nine digits reach 999999999 at most, so the sum below cannot overflow.
  if (text.empty() || text.size() > 9) return std::nullopt;
  std::int64_t number = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  if (number < 1) return std::nullopt;
  return number;
}

// Measures every column first, then pads. With `right` holding true for the first column, the rows
// {"1", "Bo"} and {"12", "Al"} become " 1  Bo" and "12  Al". No rows give an empty string.
std::string FormatTable(const std::vector<std::vector<std::string>>& rows,
                        const std::vector<bool>& right) {
  std::vector<std::size_t> widths;
  for (const auto& row : rows) {
    // Rows may differ in length; the widths grow to the longest one.
    if (widths.size() < row.size()) widths.resize(row.size(), 0);
    for (std::size_t i = 0; i < row.size(); ++i) {
      widths[i] = std::max(widths[i], Characters(row[i]));
    }
  }
  std::string out;
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t i = 0; i < row.size(); ++i) {
      // The first pass made each width at least this cell's count, so the unsigned subtraction
      // cannot wrap.
      const std::string padding(widths[i] - Characters(row[i]), ' ');
      if (i > 0) line += "  ";
      // Columns beyond the end of `right` are set to the left.
      const bool at_right = i < right.size() && right[i];
      line += at_right ? padding + row[i] : row[i] + padding;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + '\n';
  }
  return out;
}

// Reads the tool's own options up to the first word that is not one, takes that word as the
// command and hands it the rest. The result is the process's exit status.
int RunAdmin(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
             std::istream& in, Clock& clock) {
  std::filesystem::path directory = ".";
  std::size_t i = 0;
  for (; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "-h" || argument == "--help") {
      ToolHelp(out);
      return kDone;
    }
    if (argument == "-d" || argument == "--directory") {
      if (i + 1 >= arguments.size()) {
        err << "dustadmin: " << argument << " needs a directory\n";
        return kUsage;
      }
      // Steps over the value here, and the loop steps on to the next argument. If the directory is
      // given twice, the last one counts.
      directory = arguments[++i];
      continue;
    }
    if (argument.starts_with("--directory=")) {
      // 12 is the length of "--directory=", so "--directory=/games" leaves "/games".
      directory = argument.substr(12);
      continue;
    }
    if (argument.size() > 1 && argument[0] == '-') {
      err << "dustadmin: unknown option '" << argument << "'\nTry 'dustadmin --help'.\n";
      return kUsage;
    }
    // `i` now marks the command. Options after it belong to the command, so a later -d is not read
    // as the game directory.
    break;
  }
  if (i >= arguments.size()) {
    ToolHelp(err);
    return kUsage;
  }
  const Command* command = FindCommand(arguments[i]);
  if (command == nullptr) {
    err << "dustadmin: '" << arguments[i] << "' is not a command. See 'dustadmin --help'.\n";
    return kUsage;
  }
  // The command gets its own copy of the remaining arguments, which TakeFlag and TakeValue may
  // shorten.
  Context context{
      directory, {arguments.begin() + static_cast<std::ptrdiff_t>(i + 1), arguments.end()},
      out,       err,
      in,        clock};
  // Asked before the directory is tested, so a command's help works anywhere, and "set 3 Gold=5
  // --help" changes nothing.
  if (TakeFlag(context, "--help") || TakeFlag(context, "-h")) {
    out << command->help;
    return kDone;
  }
  // Before anything is read or created, the lock file included.
  if (!command->outside_a_game && !IsGameDirectory(directory)) {
    err << "dustadmin: " << directory.string()
        << " is not a game directory (no player.dat, mess.dat or guns.dat)\n";
    return kCannotRead;
  }
  try {
    return command->run(context);
  } catch (const FileError& failure) {
    // Pushes out what the command has already printed, so that it comes before the error message
    // when both streams go to one terminal.
    out.flush();
    err << "dustadmin " << command->name << ": " << failure.what() << '\n';
    return kCannotRead;
  } catch (const std::exception& failure) {
    out.flush();
    err << "dustadmin " << command->name << ": " << failure.what() << '\n';
    return kCannotRead;
  }
}

}  // namespace dustmarrow::admin
