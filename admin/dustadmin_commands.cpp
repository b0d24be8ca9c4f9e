// The tool's command line: the options before the command, and the table of commands, each with
// the table of its own options and arguments.
#include <algorithm>
#include <iostream>
#include <limits>

#include "admin/dustadmin.h"
#include "common/errors.h"
#include "common/game_lock.h"
#include "common/options.h"
#include "common/whole_number.h"
#include "dustmarrow_version.h"

namespace dustmarrow::admin {
namespace {

// A text option's value, when it is given.
void OptionalText(OptionTable& table, std::optional<std::string>& value, OptionName option) {
  // The handler keeps a reference to `value`, which must therefore live until the command line has
  // been parsed. It accepts whatever text it gets. An option that was not given leaves `value`
  // without a value, so a command can tell "not given" from a typed text.
  table.Value(std::move(option),
              [&value](std::string_view, const std::string& text) -> std::optional<std::string> {
                value = text;
                return std::nullopt;
              });
}

// Shared by list, show, mail and check, so the option is spelled the same in each and only the
// help text differs. The 0 stands where an option with a short form has its letter, as 'o' does
// for scores.
void JsonFlag(OptionTable& table, CommandArguments& given, std::string help) {
  table.Flag(given.json, {"json", 0, "", std::move(help)});
}

void DeclareList(OptionTable& table, CommandArguments& given) {
  table.Synopsis("[--json]")
      .Description(
          "Lists every record of player.dat: number, board name, cowboy name, gold, bank, "
          "strength,\n"
          "quickness, gun and its strength, last on, Indians hired. Free slots are marked.\n");
  JsonFlag(table, given, "one JSON object per record, with the record's field names");
}

// Takes any number of positionals here; ShowCommand itself takes the first as the record number
// and refuses whatever follows it.
void DeclareShow(OptionTable& table, CommandArguments& given) {
  table.Synopsis("N [--json]").Description("Shows every field of record N of player.dat.\n");
  JsonFlag(table, given, "the record as one JSON object");
  table.Positionals(given.positional, "N");
}

// The fields, ranges and the 30 characters in this help text are written out by hand. They repeat
// kSettable, kGunNameWidth and the limits in SetField (dustadmin_cowboys.cpp), so a change there
// has to be made here too.
void DeclareSet(OptionTable& table, CommandArguments& given) {
  table.Synopsis("N FIELD=VALUE ...")
      .Description(
          "Changes fields of cowboy N. The fields a sysop may change, and their values:\n"
          "  Gold, Bank, Strength, Quickness, GunStrength   a whole number, -2147483648 to "
          "2147483647\n"
          "  GunName        text of at most 30 characters of code page 437 (\"none\": no gun)\n"
          "  LastOn         a date mm-dd-yyyy\n"
          "  IndiansHired   1 (the Indians attack him next night) or 0\n"
          "Field names may be written in any case. If any field or value is refused, nothing is\n"
          "written.\n");
  // The number and the assignments land in one vector in the order typed. ChooseRecord removes the
  // number from the front, and SetCommand treats all that is left as assignments.
  table.Positionals(given.positional, "N FIELD=VALUE");
}

void DeclareRemove(OptionTable& table, CommandArguments& given) {
  table.Synopsis("N").Description(
      "Frees the slot of cowboy N as ending his own game does: the next new cowboy may take it,\n"
      "and the nightly run packs it away. His letters stay in the mail file until they are read\n"
      "or expire. An order for the Indians against him is kept, as it is after a suicide.\n");
  table.Positionals(given.positional, "N");
}

// The three synopses are three uses of one command, but the table does not keep them apart:
// --json, --remove and --purge each fill a member of their own in `given`.
void DeclareMail(OptionTable& table, CommandArguments& given) {
  table.Synopsis("[--json]")
      .Synopsis("--remove N")
      .Synopsis("--purge")
      .Description(
          "Lists the letters and notices in mess.dat: number, to, from, date and first line of "
          "text.\n");
  JsonFlag(table, given, "one JSON object per record, with the record's field names");
  OptionalText(table, given.remove,
               {"remove", 0, "N", "frees letter N, as delivering it does", "a letter's number"});
  table.Flag(given.purge, {"purge", 0, "", "removes every letter: mess.dat is left empty"});
  table.Positionals(given.positional, "ARGUMENT");
}

// --yes only sets a flag here; the question it suppresses belongs to the command.
void DeclareNewSeason(OptionTable& table, CommandArguments& given) {
  table.Synopsis("[--yes]").Description(
      "Starts the game afresh: player.dat, mess.dat and news.txt are emptied (and the nightly\n"
      "run's scratch files, which may hold old records). A copy of each is kept in\n"
      "backup/DATE-TIME/ first. The guns, the instructions and the pictures stay.\n");
  table.Flag(given.yes, {"yes", 0, "", "do not ask first"});
}

// The exit statuses in this text are kDone, kDamaged and kCannotRead as CheckCommand returns them,
// and scripts may rely on them: keep the two in step.
void DeclareCheck(OptionTable& table, CommandArguments& given) {
  table.Synopsis("[--repair] [--json]")
      .Description(
          "Reads player.dat, mess.dat, guns.dat and news.txt and reports what is damaged, with "
          "the\n"
          "record numbers: a length that is not a whole number of records, dates and numbers "
          "that\n"
          "cannot be read, names that are not text, a free slot marked by half.\n"
          "Exit status: 0 clean, 1 damaged, 2 a file could not be read.\n");
  table.Flag(given.repair,
             {"repair", 0, "",
              "mends what is safe to mend, after keeping a copy in backup/DATE-TIME/: a short "
              "last record is dropped or completed as the programs read it; the rest is only "
              "reported"});
  JsonFlag(table, given, "the findings as one JSON object");
}

// Without -o, `given.output` stays empty, which stands for the game directory.
void DeclareScores(OptionTable& table, CommandArguments& given) {
  table.Synopsis("[-o DIR]")
      .Description(
          "Writes the cowboys ranked by quickness, then by strength (the list's Power), as\n"
          "  scores.ans   ANSI colour, code page 437, CR LF line ends\n"
          "  scores.asc   plain code page 437, CR LF line ends\n"
          "  scores.txt   UTF-8, LF line ends\n"
          "80 columns and at most 23 rows, for the board to show as a bulletin. A town in a "
          "league\n"
          "(dustleague) also gets league.ans, league.asc, league.txt, league.html and\n"
          "league-fragment.html: every town's cowboys ranked the same way, and each town's "
          "standing.\n");
  OptionalText(
      table, given.output,
      {"output", 'o', "DIR", "write them into DIR instead of the game directory", "a directory"});
}

// DIR is a positional and not the tool's -d option, because the directory need not be a game
// directory yet; the command's entry in kCommands lets it run all the same.
void DeclareNewGame(OptionTable& table, CommandArguments& given) {
  table.Synopsis("DIR [--data DATA]")
      .Description(
          "Makes DIR (or takes it empty) and puts the default game data in it: guns.dat,\n"
          "DUSTM.TXT, OPEN1.ANS, OPEN1.ASC. The door makes the other files at the first visit.\n");
  OptionalText(table, given.data,
               {"data", 0, "DATA",
                "the default data's directory (default: the one installed beside the program: "
                "share/games/dustmarrow, share/dustmarrow or a release's folder)",
                "a directory"});
  table.Positionals(given.positional, "DIR");
}

// The one list of commands: RunAdmin declares a table for each entry and FindCommand looks the
// parsed name up here. A new command needs its entry, a declare function and a run function. The
// last member is left out, and so false, for all but new-game.
constexpr Command kCommands[] = {
    {"list", "the cowboys, one line each (--json)", DeclareList, ListCommand},
    {"show", "one cowboy, every field (--json)", DeclareShow, ShowCommand},
    {"set", "change a cowboy's gold, bank, strength, quickness, gun, last on, Indians", DeclareSet,
     SetCommand},
    {"remove", "take a cowboy out of the game", DeclareRemove, RemoveCommand},
    {"mail", "the letters waiting (--json, --remove N, --purge)", DeclareMail, MailCommand},
    {"new-season", "empty the player file, the mail and the newspaper (--yes)", DeclareNewSeason,
     NewSeasonCommand},
    {"check", "report damaged files (--repair, --json)", DeclareCheck, CheckCommand},
    {"scores", "write scores.ans, scores.asc and scores.txt for the board (-o DIR)", DeclareScores,
     ScoresCommand},
    {"new-game", "a new game directory with the default data", DeclareNewGame, NewGameCommand,
     true},
};

const Command* FindCommand(std::string_view name) {
  for (const Command& command : kCommands) {
    // The name must match exactly, upper and lower case included, unlike the field names of `set`.
    if (command.name == name) return &command;
  }
  return nullptr;
}

std::size_t Characters(std::string_view utf8) {
  return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
    // In UTF-8 the bytes after the first of a character have the form 10xxxxxx, and those are not
    // counted. An é is the bytes C3 A9: C3 counts, A9 masked with C0 gives 80 and does not, so the
    // two bytes make one character.
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

}  // namespace

// Returns the status as well as reporting, so a command can end with `return UsageError(...)`. The
// text goes to `err`, which keeps `out` free for what a script reads.
int UsageError(Context& context, std::string_view command, std::string_view message) {
  context.err << "dustadmin " << command << ": " << message << "\n"
              << "Try 'dustadmin " << command << " --help'.\n";
  return kUsage;
}

std::optional<std::int64_t> RecordNumberArgument(std::string_view text) {
  // The digit limit is the real upper bound: 999999999 is accepted, while the numeric maximum only
  // fills the parameter. The lower bound refuses 0, since records are counted from 1.
  return WholeNumber(text, 1, std::numeric_limits<std::int64_t>::max(), {.most_digits = 9});
}

std::string FormatTable(const std::vector<std::vector<std::string>>& rows,
                        const std::vector<bool>& right) {
  // Two passes are needed, because the width of a column is known only when all rows have been
  // seen. Rows may differ in length: the widths grow to the longest row, and a short row simply
  // ends early.
  std::vector<std::size_t> widths;
  for (const auto& row : rows) {
    if (widths.size() < row.size()) widths.resize(row.size(), 0);
    for (std::size_t i = 0; i < row.size(); ++i) {
      widths[i] = std::max(widths[i], Characters(row[i]));
    }
  }
  std::string out;
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t i = 0; i < row.size(); ++i) {
      // Cannot fall below zero, as widths[i] is the largest count in the column. With a width of
      // 5, the cell "120" gets two blanks, before it in a number column and after it in the
      // others.
      const std::string padding(widths[i] - Characters(row[i]), ' ');
      if (i > 0) line += "  ";
      // Columns beyond the end of `right` are set to the left, so a caller may stop at its last
      // number column or pass an empty list.
      const bool at_right = i < right.size() && right[i];
      line += at_right ? padding + row[i] : row[i] + padding;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + '\n';
  }
  return out;
}

int RunAdmin(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
             std::istream& in, Clock& clock) {
  std::string directory = ".";
  // All the commands' tables write into this one object. It has to outlive Parse, because the
  // tables hold references to its members.
  CommandArguments given;
  OptionTable table("dustadmin");
  table.Synopsis("[-d DIR] COMMAND [ARGUMENTS]")
      .Description("The sysop's tool for a Dustmarrow game directory.\n")
      .HelpText("this help; COMMAND --help tells about one command")
      .Version(std::string("dustadmin (Dustmarrow) ") + kProductVersion, "the version")
      .Epilogue(
          "Exit status: 0 done, 1 refused (nothing written) or damage found, 2 a file could not\n"
          "be read or written, 64 a wrong command line, 75 the game's files are busy.\n");
  table.Text(directory, {"directory", 'd', "DIR",
                         "the game directory (default: the current directory)", "a directory"});
  // Every command is declared before parsing, so that the parser knows each name and can answer
  // --help for it.
  for (const Command& command : kCommands) {
    OptionTable& own = table.Command(std::string(command.name), std::string(command.summary));
    command.declare(own, given);
  }
  const ParsedCommandLine parsed = table.Parse(arguments);
  // Anything other than a command to run is answered here, before the game directory is looked at,
  // so help works anywhere.
  if (parsed.ask != ParsedCommandLine::Ask::kRun) return Respond(parsed, out, err);
  // Used below without a null check: the parser's command names come from the same kCommands that
  // FindCommand searches.
  const Command* command = FindCommand(parsed.command);
  // `given` is moved only now that parsing has filled it; from here on the arguments are read
  // through the context.
  Context context{directory, std::move(given), out, err, in, clock};
  // Before anything is read or created, the lock file included.
  if (!command->outside_a_game && !IsGameDirectory(directory)) {
    // The whole path, as the door says it: "." tells a sysop nothing about where he stood.
    std::error_code error;
    // The form with an error code is used because this stands outside the try block below, where
    // an exception would leave RunAdmin. If it fails, the message shows the directory as it was
    // typed.
    std::filesystem::path shown =
        std::filesystem::absolute(context.directory, error).lexically_normal();
    // "/tmp/." reads "/tmp/": the directory's own name, without a separator after it.
    if (!shown.has_filename() && shown.has_parent_path()) shown = shown.parent_path();
    err << "dustadmin: " << (error ? context.directory : shown).string()
        << " is not a game directory (no player.dat, mess.dat or guns.dat)\n";
    return kCannotRead;
  }
  try {
    return command->run(context);
  } catch (const FileError& failure) {
    // Flushed first, so that what the command has already printed comes before the error when both
    // streams go to the same terminal.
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
