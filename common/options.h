// The command line of every program, declared once as a table: each option with its names, the
// name of its value, its help and how its value is read, each positional argument with its name,
// and for a program with commands (dustguns list, dustadmin show) a table per command. Parsing,
// the --help text and the refusals all come from that one declaration, so an option can no longer
// be parsed in one place, documented in another and forgotten in a third.
//
//   OptionTable table("dustmaint");
//   table.Whole(wait, {"wait", 0, "SECONDS", "wait up to SECONDS for the visits to end"}, 0, 3600);
//   const ParsedCommandLine parsed = table.Parse(arguments);
//   if (parsed.ask != ParsedCommandLine::Ask::kRun) return Respond(parsed, std::cout, std::cerr);
//
// The rules, the same in every program:
// - "--name value" and "--name=value"; a short name stands alone ("-d DIR"). The next argument is
//   the value even when it starts with a hyphen, as getopt takes it.
// - "--" ends the options; a lone "-" is a positional argument.
// - Options and positional arguments mix freely, except in a table of commands: there the first
//   positional argument is the command, and what follows it is read by the command's table.
// - An option given twice is refused unless it is declared repeatable.
// - -h/--help answers with the help of the table it stands in, whatever else is wrong in that
//   table's arguments; only a command that does not exist is still refused. --version (where the
//   program declares one) answers the same way.
// - A wrong command line ends with status 64 (sysexits.h's EX_USAGE) in every program.
//
// The variables bound to a table are written while parsing; after a refusal their values mean
// nothing. A value that is never given leaves its variable as it was: that is the default.
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/whole_number.h"

namespace dustmarrow {

inline constexpr int kUsageStatus = 64;  // EX_USAGE

struct OptionName {
  OptionName(std::string long_name, char short_letter, std::string value, std::string help_text,
             std::string needs_text = {})
      : name(std::move(long_name)),
        short_name(short_letter),
        value_name(std::move(value)),
        help(std::move(help_text)),
        needs(std::move(needs_text)) {}

  std::string name;        // the long name without its hyphens: "directory"
  char short_name = 0;     // 'd', or 0 for none
  std::string value_name;  // "DIR"; empty for an option that takes no value
  std::string help;        // one sentence; --help wraps it
  std::string needs;       // what a refusal says is missing without the value ("a directory");
                           // empty: "a value"
};

// An argument as a refusal shows it: each control byte written as \xHH, so that no argument can
// reach the terminal that shows the refusal as a control sequence.
std::string ShownArgument(std::string_view text);

// Why a command line is refused.
struct UsageFault {
  enum class Kind {
    kNone,
    kUnknownOption,    // "unknown option '--frob'"
    kMissingValue,     // "--node needs a value"
    kUnwantedValue,    // "--json takes no value"
    kGivenTwice,       // "--node is given twice"
    kBadValue,         // "--node x: not a whole number from 1 to 99999"
    kConflict,         // "--telnet and --no-telnet contradict each other"
    kMissingCommand,   // "needs a command"
    kUnknownCommand,   // "'sell' is not a command"
    kMissingArgument,  // "needs GUNS.DAT"
    kExtraArgument,    // "takes no arguments" / "takes only GUNS.DAT, not 'x'"
  };
  Kind kind = Kind::kNone;
  std::string option;  // the option or argument as it was written
  std::string value;   // kBadValue: the value refused
  std::string text;    // the one line that says it
};

struct ParsedCommandLine {
  enum class Ask { kRun, kHelp, kVersion, kUsageError };
  Ask ask = Ask::kRun;
  std::string program;  // the table that answers: "dustguns", or "dustguns list"
  std::string command;  // the command chosen, "" in a table without commands
  // kHelp: the help; kVersion: the version line; kUsageError: the report for the standard error
  // (the fault, the usage lines and where to read more).
  std::string text;
  UsageFault fault;
  std::set<std::string> given;  // the long names of the options given

  bool Given(std::string_view name) const { return given.count(std::string(name)) != 0; }
};

// Writes what a help, version or refusal answer says where it belongs (the help and the version
// on `out`, a refusal on `err`) and gives the exit status: 0, or kUsageStatus.
int Respond(const ParsedCommandLine& parsed, std::ostream& out, std::ostream& err);

class OptionTable {
 public:
  // `program` as messages name it: "dustguns", or for a command "dustguns list".
  explicit OptionTable(std::string program);
  OptionTable(const OptionTable&) = delete;
  OptionTable& operator=(const OptionTable&) = delete;
  ~OptionTable();

  // The texts of --help.

  // A usage line (without "usage: " and the program's name); given none, they are made from the
  // table.
  OptionTable& Synopsis(std::string line);
  // Printed as written: the description after the usage lines, the epilogue at the end.
  OptionTable& Description(std::string text);
  OptionTable& Epilogue(std::string text);
  OptionTable& HelpText(std::string help);  // the help of -h, --help
  // Adds --version, which answers with `line`.
  OptionTable& Version(std::string line, std::string help = "the version");
  OptionTable& WrapAt(std::size_t columns);    // the width --help is wrapped to (100)
  OptionTable& UsageLabel(std::string label);  // what the usage lines open with ("usage:")

  // The options.

  // A reader of a value: nothing when it takes the value, else the whole line that refuses it
  // (BadValue says it in the usual form). `option` is the name as it was written.
  using ValueReader =
      std::function<std::optional<std::string>(std::string_view option, const std::string& value)>;

  void Flag(bool& set, OptionName option);
  void Text(std::string& value, OptionName option);
  // Repeatable: every value in order.
  void Texts(std::vector<std::string>& values, OptionName option);
  // A whole number from `low` to `high`, digits only. `complaint` replaces the refusal's
  // "not a whole number from LOW to HIGH" ("not a node number").
  template <std::integral T>
  void Whole(T& value, OptionName option, std::int64_t low, std::int64_t high,
             std::string complaint = {});
  // One of `words` (compared ignoring case when asked); refused with "not a, b or c".
  template <class T>
  void Choice(T& value, OptionName option, std::vector<std::pair<std::string, T>> words,
              bool ignore_case = false);
  // Any other value, read by `read`.
  void Value(OptionName option, ValueReader read);
  // At most one of `names` (long names) on one command line. The refusal names the two given, in
  // their order, and then `why`: "--telnet and --no-telnet" + " contradict each other".
  void Exclusive(std::vector<std::string> names, std::string why);

  // The usual refusal of a value: "--node x: " + complaint. Control bytes of the option and the
  // value are shown as \xHH, as in every refusal the table makes.
  static std::string BadValue(std::string_view option, std::string_view value,
                              std::string_view complaint);

  // The positional arguments, in their order.

  void Positional(std::string& value, std::string name);
  void OptionalPositional(std::string& value, std::string name);
  // The rest of the arguments, at least `least` of them; the last positional of a table.
  void Positionals(std::vector<std::string>& values, std::string name, std::size_t least = 0);

  // A command with a table of its own, which the caller fills in. A table of commands takes no
  // positional arguments of its own: the first one names the command.
  OptionTable& Command(std::string name, std::string summary);

  ParsedCommandLine Parse(const std::vector<std::string>& arguments) const;
  std::string HelpPage() const;
  std::string UsageLines() const;  // "usage: ..." and its continuation lines
  // The report of a refusal in this table's words: "PROGRAM: line", the usage lines, and where to
  // read more. For what a program refuses itself once the table has taken the command line.
  std::string RefusalReport(std::string_view line) const;

 private:
  struct Entry;
  struct PositionalEntry;
  struct CommandEntry;
  struct Parsing;

  void Add(OptionName option, bool repeatable, ValueReader read, std::function<void()> set);
  static std::optional<std::string> ReadWholeValue(std::string_view option,
                                                   const std::string& value, std::int64_t low,
                                                   std::int64_t high, const std::string& complaint,
                                                   std::int64_t& read);
  static std::string ChoiceComplaint(const std::vector<std::string>& words);
  static bool SameWord(std::string_view a, std::string_view b, bool ignore_case);
  void ParseFrom(const std::vector<std::string>& arguments, std::size_t first,
                 ParsedCommandLine& parsed) const;
  // The option at arguments[i], and its value (moving i past it when it is the next argument).
  void TakeOption(Parsing& parsing, std::size_t& i) const;
  void AssignPositionals(Parsing& parsing) const;
  void Refuse(ParsedCommandLine& parsed, UsageFault fault) const;
  std::string SynopsisTail() const;

  std::string program_;
  std::vector<std::string> synopsis_;
  std::string description_;
  std::string epilogue_;
  std::string help_help_ = "this help";
  std::optional<std::string> version_;
  std::string version_help_;
  std::size_t wrap_at_ = 100;
  std::string usage_label_ = "usage:";
  std::vector<Entry> entries_;
  std::vector<std::pair<std::vector<std::string>, std::string>> exclusive_;
  std::vector<PositionalEntry> positionals_;
  std::vector<CommandEntry> commands_;
};

template <std::integral T>
void OptionTable::Whole(T& value, OptionName option, std::int64_t low, std::int64_t high,
                        std::string complaint) {
  Add(
      std::move(option), false,
      [&value, low, high, complaint](std::string_view written, const std::string& text) {
        std::int64_t read = 0;
        std::optional<std::string> refusal =
            ReadWholeValue(written, text, low, high, complaint, read);
        if (!refusal) value = static_cast<T>(read);
        return refusal;
      },
      nullptr);
}

template <class T>
void OptionTable::Choice(T& value, OptionName option, std::vector<std::pair<std::string, T>> words,
                         bool ignore_case) {
  std::vector<std::string> names;
  for (const auto& word : words) names.push_back(word.first);
  Add(
      std::move(option), false,
      [&value, words = std::move(words), complaint = ChoiceComplaint(names), ignore_case](
          std::string_view written, const std::string& text) -> std::optional<std::string> {
        for (const auto& [word, meaning] : words) {
          if (SameWord(word, text, ignore_case)) {
            value = meaning;
            return std::nullopt;
          }
        }
        return BadValue(written, text, complaint);
      },
      nullptr);
}

}  // namespace dustmarrow
