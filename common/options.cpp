/*
 * Turns one declared table into the parsing, the help text and the refusals of a command line. The
 * declaring methods store closures and pointers that write straight into the caller's variables,
 * so those variables must still exist when Parse runs. ParseFrom walks the arguments once: options
 * go to TakeOption, a command hands the remainder to its own table, and other arguments are
 * collected until AssignPositionals binds them at the end. Only the first fault is kept during the
 * walk, and the answer is chosen afterwards, with help before version before fault.
 */
#include "common/options.h"

#include <algorithm>
#include <map>
#include <ostream>

namespace dustmarrow {

// TakeOption tells a flag from an option with a value by whether `read` is empty, and then calls
// `set` without testing it, so one of the two has to be filled in.
struct OptionTable::Entry {
  OptionName option;
  bool repeatable = false;
  ValueReader read;           // an option with a value
  std::function<void()> set;  // a flag
};

// `one` serves kOne and kOptional, `rest` and `least` serve kRest. Both pointers refer to the
// caller's variables and own nothing.
struct OptionTable::PositionalEntry {
  enum class Kind { kOne, kOptional, kRest };
  std::string name;
  Kind kind = Kind::kOne;
  std::string* one = nullptr;
  std::vector<std::string>* rest = nullptr;
  std::size_t least = 0;
};

// The table sits behind a pointer so that its address stays the same when commands_ grows; the
// reference handed out by Command depends on that.
struct OptionTable::CommandEntry {
  std::string name;
  std::string summary;
  std::unique_ptr<OptionTable> table;
};

std::string ShownArgument(std::string_view text) {
  std::string shown;
  for (const char c : text) {
    // Plain char may be signed: without the cast a byte above 127 would be negative, pass for a
    // control byte and give a bad index into kHex.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) {
      constexpr char kHex[] = "0123456789ABCDEF";
      // A newline (10) becomes \x0A: 10 >> 4 is 0 and 10 & 15 is 10, the digit A. Bytes above 127
      // pass unchanged, so UTF-8 text stays readable.
      shown += "\\x";
      shown += kHex[byte >> 4];
      shown += kHex[byte & 15];
    } else {
      shown += c;
    }
  }
  return shown;
}

namespace {

using Kind = UsageFault::Kind;

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Quoted(std::string_view text) {
  return "'" + ShownArgument(text) + "'";
}

// "TERM  help" rows, the help wrapped at `width` columns and lined up after the widest term (but
// no further than a term of 20: a longer one has its help start on the next line).
std::string Rows(const std::vector<std::pair<std::string, std::string>>& rows, std::size_t width) {
  constexpr std::size_t kIndent = 2;
  constexpr std::size_t kGap = 2;
  constexpr std::size_t kWidestTerm = 20;
  std::size_t widest = 0;
  for (const auto& row : rows) {
    // Terms over the limit do not count, so one long option cannot push the help of all the others
    // to the right.
    if (row.first.size() <= kWidestTerm) widest = std::max(widest, row.first.size());
  }
  // With "-h, --help" (10 characters) as the widest term, the help starts after 2 + 10 + 2 = 14
  // columns.
  const std::size_t column = kIndent + widest + kGap;
  std::string out;
  for (const auto& [term, help] : rows) {
    std::string line = std::string(kIndent, ' ') + term;
    // True just for terms longer than `widest`, which are those over 20. Such a term gets a line
    // of its own, and the emptied line is then padded up to the help column.
    if (line.size() + kGap > column) {
      out += line + '\n';
      line.clear();
    }
    line.resize(column, ' ');
    bool first_word = true;
    std::size_t at = 0;
    while (at < help.size()) {
      // Without a further space find gives npos, which min turns into the end of the text; `at`
      // then lands one past the end and the loop stops.
      const std::size_t end = std::min(help.find(' ', at), help.size());
      const std::string_view word = std::string_view(help).substr(at, end - at);
      at = end + 1;
      if (word.empty()) continue;
      // The first word of a line is placed even when it is wider than the room left, so an
      // overlong word sticks out instead of leaving an empty line before it. The 1 is the space
      // between words.
      if (!first_word && line.size() + 1 + word.size() > width) {
        out += line + '\n';
        line.assign(column, ' ');
        first_word = true;
      }
      if (!first_word) line += ' ';
      line += word;
      first_word = false;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + '\n';
  }
  return out;
}

std::string Term(const OptionName& option) {
  std::string term;
  if (option.short_name != 0) term = std::string("-") + option.short_name + ", ";
  term += "--" + option.name;
  if (!option.value_name.empty()) term += " " + option.value_name;
  return term;
}

}  // namespace

int Respond(const ParsedCommandLine& parsed, std::ostream& out, std::ostream& err) {
  switch (parsed.ask) {
    case ParsedCommandLine::Ask::kHelp:
    case ParsedCommandLine::Ask::kVersion:
      out << parsed.text << std::flush;
      return 0;
    case ParsedCommandLine::Ask::kUsageError:
      err << parsed.text << std::flush;
      return kUsageStatus;
    // Nothing to say. Help and version return 0 as well, so a caller has to look at `ask` to know
    // whether to run.
    case ParsedCommandLine::Ask::kRun:
      break;
  }
  return 0;
}

OptionTable::OptionTable(std::string program) : program_(std::move(program)) {}
// Defined here because the header only declares the entry types, and a vector can destroy its
// elements only where their type is complete.
OptionTable::~OptionTable() = default;

OptionTable& OptionTable::Synopsis(std::string line) {
  synopsis_.push_back(std::move(line));
  return *this;
}

OptionTable& OptionTable::Description(std::string text) {
  description_ = std::move(text);
  return *this;
}

OptionTable& OptionTable::Epilogue(std::string text) {
  epilogue_ = std::move(text);
  return *this;
}

OptionTable& OptionTable::HelpText(std::string help) {
  help_help_ = std::move(help);
  return *this;
}

OptionTable& OptionTable::Version(std::string line, std::string help) {
  // Having a value in version_ is what makes TakeOption accept --version and HelpPage list it.
  version_ = std::move(line);
  version_help_ = std::move(help);
  return *this;
}

OptionTable& OptionTable::UsageLabel(std::string label) {
  usage_label_ = std::move(label);
  return *this;
}

OptionTable& OptionTable::WrapAt(std::size_t columns) {
  wrap_at_ = columns;
  return *this;
}

// Nothing checks for repeated names. TakeOption searches in the order of declaration, so the first
// entry that matches a name answers for it.
void OptionTable::Add(OptionName option, bool repeatable, ValueReader read,
                      std::function<void()> set) {
  entries_.push_back({std::move(option), repeatable, std::move(read), std::move(set)});
}

void OptionTable::Flag(bool& set, OptionName option) {
  // Term and SynopsisTail show a value wherever value_name is set, which would be wrong for a
  // flag.
  option.value_name.clear();
  Add(std::move(option), false, nullptr, [&set] { set = true; });
}

void OptionTable::Text(std::string& value, OptionName option) {
  Add(
      std::move(option), false,
      [&value](std::string_view, const std::string& text) -> std::optional<std::string> {
        value = text;
        return std::nullopt;
      },
      nullptr);
}

void OptionTable::Texts(std::vector<std::string>& values, OptionName option) {
  Add(
      std::move(option), true,
      [&values](std::string_view, const std::string& text) -> std::optional<std::string> {
        values.push_back(text);
        return std::nullopt;
      },
      nullptr);
}

// `read` must not be empty, or TakeOption would take the option for a flag.
void OptionTable::Value(OptionName option, ValueReader read) {
  Add(std::move(option), false, std::move(read), nullptr);
}

void OptionTable::Exclusive(std::vector<std::string> names, std::string why) {
  exclusive_.emplace_back(std::move(names), std::move(why));
}

std::string OptionTable::BadValue(std::string_view option, std::string_view value,
                                  std::string_view complaint) {
  return ShownArgument(option) + " " + ShownArgument(value) + ": " + std::string(complaint);
}

std::optional<std::string> OptionTable::ReadWholeValue(std::string_view option,
                                                       const std::string& value, std::int64_t low,
                                                       std::int64_t high,
                                                       const std::string& complaint,
                                                       std::int64_t& read) {
  // `read` is written only on success, and Whole copies it to the bound variable only then, so a
  // refused number leaves the variable alone. Whole casts after this check, so `low` and `high`
  // have to fit its type.
  const std::optional<std::int64_t> number = WholeNumber(value, low, high);
  if (number) {
    read = *number;
    return std::nullopt;
  }
  return BadValue(option, value,
                  !complaint.empty() ? complaint
                                     : "not a whole number from " + std::to_string(low) + " to " +
                                           std::to_string(high));
}

std::string OptionTable::ChoiceComplaint(const std::vector<std::string>& words) {
  std::string complaint = "not ";
  for (std::size_t i = 0; i < words.size(); ++i) {
    // For three words, i = 1 adds ", " and i = 2, the last, adds " or ". A single word gets
    // neither.
    if (i > 0) complaint += i + 1 == words.size() ? " or " : ", ";
    complaint += words[i];
  }
  return complaint;
}

bool OptionTable::SameWord(std::string_view a, std::string_view b, bool ignore_case) {
  if (!ignore_case) return a == b;
  // The sizes are compared first because equal reads as many characters from `b` as `a` has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return Lower(x) == Lower(y); });
}

void OptionTable::Positional(std::string& value, std::string name) {
  positionals_.push_back({std::move(name), PositionalEntry::Kind::kOne, &value, nullptr, 0});
}

void OptionTable::OptionalPositional(std::string& value, std::string name) {
  positionals_.push_back({std::move(name), PositionalEntry::Kind::kOptional, &value, nullptr, 0});
}

void OptionTable::Positionals(std::vector<std::string>& values, std::string name,
                              std::size_t least) {
  // This kind takes all that is left, so a required positional declared after it would always be
  // found missing.
  positionals_.push_back({std::move(name), PositionalEntry::Kind::kRest, nullptr, &values, least});
}

OptionTable& OptionTable::Command(std::string name, std::string summary) {
  auto table = std::make_unique<OptionTable>(program_ + " " + name);
  // These are copied once, so WrapAt and UsageLabel must be called on the parent before Command to
  // reach the new table. The version is not passed on.
  table->WrapAt(wrap_at_).UsageLabel(usage_label_);
  OptionTable& added = *table;
  commands_.push_back({std::move(name), std::move(summary), std::move(table)});
  return added;
}

ParsedCommandLine OptionTable::Parse(const std::vector<std::string>& arguments) const {
  ParsedCommandLine parsed;
  ParseFrom(arguments, 0, parsed);
  return parsed;
}

std::string OptionTable::RefusalReport(std::string_view line) const {
  return program_ + ": " + std::string(line) + "\n" + UsageLines() + "Try '" + program_ +
         " --help'.\n";
}

void OptionTable::Refuse(ParsedCommandLine& parsed, UsageFault fault) const {
  parsed.ask = ParsedCommandLine::Ask::kUsageError;
  parsed.program = program_;
  // Has to come before the fault is moved from in the next step. The report uses this table's
  // name, so a fault inside a command points to that command's help.
  parsed.text = RefusalReport(fault.text);
  parsed.fault = std::move(fault);
}

// One table's reading of the arguments: the first thing wrong (a later --help still answers), and
// what has been taken so far.
struct OptionTable::Parsing {
  // References to what ParseFrom was given; this state lives no longer than that one call.
  const std::vector<std::string>& arguments;
  ParsedCommandLine& parsed;
  std::optional<UsageFault> fault;
  bool help = false;
  bool version = false;
  // Serves two checks: a name already present is a repeat, and the spelling lets a conflict name
  // the earlier option as the user typed it.
  std::map<std::string, std::string> written_as;  // long name -> as written
  std::vector<std::string> positional;

  void Note(Kind kind, std::string option, std::string text, std::string value = {}) {
    // Later faults are dropped, being often mere consequences of the first.
    if (!fault) fault = UsageFault{kind, std::move(option), std::move(value), std::move(text)};
  }
};

void OptionTable::ParseFrom(const std::vector<std::string>& arguments, std::size_t first,
                            ParsedCommandLine& parsed) const {
  parsed.program = program_;
  Parsing parsing{arguments, parsed, std::nullopt, false, false, {}, {}};
  bool options_ended = false;
  for (std::size_t i = first; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (!options_ended && argument == "--") {
      // Only the first "--" is swallowed; a second is an ordinary argument. The switch belongs to
      // this table alone, so a command after "--" still reads options of its own.
      options_ended = true;
    } else if (!options_ended && argument.size() > 1 && argument[0] == '-') {
      // May move `i` on to the option's value, which the loop then steps past.
      TakeOption(parsing, i);
    } else if (commands_.empty()) {
      parsing.positional.push_back(argument);
    } else {
      // The command: what follows is its own table's to read.
      const auto command = std::find_if(commands_.begin(), commands_.end(),
                                        [&](const CommandEntry& c) { return c.name == argument; });
      if (command == commands_.end()) {
        return Refuse(
            parsed, {Kind::kUnknownCommand, argument, {}, Quoted(argument) + " is not a command"});
      }
      // A pending answer keeps the command from being entered: "--help list" gives this table's
      // help, and after a fault here a --help behind the command is not looked at.
      if (!parsing.help && !parsing.version && !parsing.fault) {
        parsed.command += (parsed.command.empty() ? "" : " ") + command->name;
        // `given` is shared, so it gathers the names from both tables, while repeats and conflicts
        // are tracked afresh in the command's table.
        return command->table->ParseFrom(arguments, i + 1, parsed);
      }
      break;
    }
  }

  // Options read so far have already written their variables by now, but positional arguments are
  // bound only when none of the other answers applies.
  if (parsing.help) {
    parsed.ask = ParsedCommandLine::Ask::kHelp;
    parsed.text = HelpPage();
  } else if (parsing.version) {
    parsed.ask = ParsedCommandLine::Ask::kVersion;
    parsed.text = *version_ + "\n";
  } else if (parsing.fault) {
    Refuse(parsed, std::move(*parsing.fault));
  } else if (!commands_.empty()) {
    Refuse(parsed, {Kind::kMissingCommand, {}, {}, "needs a command"});
  } else {
    AssignPositionals(parsing);
  }
}

void OptionTable::TakeOption(Parsing& parsing, std::size_t& i) const {
  const std::vector<std::string>& arguments = parsing.arguments;
  const std::string& argument = arguments[i];
  std::string written = argument;
  std::optional<std::string> attached;
  if (argument.starts_with("--")) {
    // Splits at the first '=', so "--name=a=b" has the value "a=b" and "--name=" has an empty
    // value, not a missing one. A short option is never split.
    if (const std::size_t equals = argument.find('='); equals != std::string::npos) {
      written = argument.substr(0, equals);
      attached = argument.substr(equals + 1);
    }
  }
  // Tested before the entries, so a table cannot give -h or --help another meaning.
  if (written == "-h" || written == "--help") {
    parsing.help = true;
    return;
  }
  if (version_ && written == "--version") {
    parsing.version = true;
    return;
  }
  const auto entry = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
    // A short name has to be the whole argument: "-dDIR" and bundled letters match nothing and end
    // as unknown options.
    return written == "--" + e.option.name ||
           (e.option.short_name != 0 && written.size() == 2 && written[1] == e.option.short_name);
  });
  if (entry == entries_.end()) {
    return parsing.Note(Kind::kUnknownOption, written, "unknown option " + Quoted(written));
  }
  const std::string& name = entry->option.name;
  if (!entry->read && attached) {
    return parsing.Note(Kind::kUnwantedValue, written, written + " takes no value");
  }
  if (!entry->repeatable && parsing.written_as.count(name) != 0) {
    // Its value is no argument of its own: in a table of commands it would be taken for one.
    if (entry->read && !attached && i + 1 < arguments.size()) ++i;
    return parsing.Note(Kind::kGivenTwice, written, written + " is given twice");
  }
  // A conflict is noted without returning, so the option's value is still consumed below and not
  // mistaken for a positional argument or a command. The current name is recorded only after this
  // loop, so what is found here came earlier on the line.
  for (const auto& [names, why] : exclusive_) {
    if (std::find(names.begin(), names.end(), name) == names.end()) continue;
    for (const std::string& other : names) {
      const auto earlier = parsing.written_as.find(other);
      if (other != name && earlier != parsing.written_as.end()) {
        parsing.Note(Kind::kConflict, written, earlier->second + " and " + written + why);
      }
    }
  }
  // emplace keeps the first spelling when a repeatable option comes again under its other name.
  parsing.written_as.emplace(name, written);
  parsing.parsed.given.insert(name);
  if (!entry->read) return entry->set();
  if (!attached) {
    if (i + 1 >= arguments.size()) {
      const std::string& needs = entry->option.needs;
      return parsing.Note(Kind::kMissingValue, written,
                          written + " needs " + (needs.empty() ? "a value" : needs));
    }
    // Leaves `i` on the value, the last argument this option uses.
    attached = arguments[++i];
  }
  // The reader gets the spelling the user typed, so its refusal names the option the same way.
  if (std::optional<std::string> refusal = entry->read(written, *attached)) {
    parsing.Note(Kind::kBadValue, written, std::move(*refusal), *attached);
  }
}

// Hands the arguments out from left to right, each entry taking what it can with no thought for
// later ones. With one required name and a list of at least one, a single argument goes to the
// name and the list is then refused as missing.
void OptionTable::AssignPositionals(Parsing& parsing) const {
  const std::vector<std::string>& positional = parsing.positional;
  std::size_t next = 0;
  for (const PositionalEntry& entry : positionals_) {
    // `next` never passes the size, so this cannot wrap below zero. An optional entry is never
    // missing; with nothing left its variable keeps its default.
    const std::size_t left = positional.size() - next;
    const bool missing = entry.kind == PositionalEntry::Kind::kOne
                             ? left == 0
                             : entry.kind == PositionalEntry::Kind::kRest && left < entry.least;
    if (missing) {
      return Refuse(parsing.parsed, {Kind::kMissingArgument, {}, {}, "needs " + entry.name});
    }
    if (entry.kind == PositionalEntry::Kind::kRest) {
      // Replaces the vector's contents, where Texts appends.
      entry.rest->assign(positional.begin() + static_cast<std::ptrdiff_t>(next), positional.end());
      next = positional.size();
    } else if (left > 0) {
      *entry.one = positional[next++];
    }
  }
  if (next == positional.size()) return;
  // Only the first argument that no entry took is reported.
  const std::string& extra = positional[next];
  if (positionals_.empty()) {
    return Refuse(parsing.parsed, {Kind::kExtraArgument, extra, {}, "takes no arguments"});
  }
  std::string names;
  for (const PositionalEntry& entry : positionals_) {
    names += (names.empty() ? "" : " ") + entry.name;
  }
  Refuse(parsing.parsed,
         {Kind::kExtraArgument, extra, {}, "takes only " + names + ", not " + Quoted(extra)});
}

std::string OptionTable::SynopsisTail() const {
  std::string tail;
  // Up to three options are spelled out, by their short name where they have one, as in " [-d
  // DIR]"; from four on they shrink to one word. The built-in --help is not counted.
  if (entries_.size() > 3) {
    tail += " [OPTIONS]";
  } else {
    for (const Entry& entry : entries_) {
      const OptionName& option = entry.option;
      tail += " [";
      tail += option.short_name != 0 ? std::string("-") + option.short_name : "--" + option.name;
      if (!option.value_name.empty()) tail += " " + option.value_name;
      tail += "]";
    }
  }
  for (const PositionalEntry& entry : positionals_) {
    switch (entry.kind) {
      case PositionalEntry::Kind::kOne:
        tail += " " + entry.name;
        break;
      case PositionalEntry::Kind::kOptional:
        tail += " [" + entry.name + "]";
        break;
      case PositionalEntry::Kind::kRest:
        tail += entry.least > 0 ? " " + entry.name + "..." : " [" + entry.name + "...]";
        break;
    }
  }
  // Must stay the last piece and keep exactly this wording, because UsageLines cuts it off again
  // by its length.
  if (!commands_.empty()) tail += " COMMAND [ARGUMENTS]";
  return tail;
}

std::string OptionTable::UsageLines() const {
  std::vector<std::string> lines;
  for (const std::string& line : synopsis_) lines.push_back(program_ + " " + line);
  if (lines.empty() && !commands_.empty()) {
    // One line for each command, as a sysop would type it.
    std::string own = SynopsisTail();
    // The tail is sure to end in that text here, since commands_ is not empty. The cut leaves the
    // table's own options, which go before each command's name.
    own.resize(own.size() - std::string_view(" COMMAND [ARGUMENTS]").size());
    for (const CommandEntry& command : commands_) {
      lines.push_back(program_ + own + " " + command.name + command.table->SynopsisTail());
    }
  }
  if (lines.empty()) lines.push_back(program_ + SynopsisTail());
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Later lines are indented by the label and its space: 7 columns for "usage:".
    out +=
        (i == 0 ? usage_label_ + " " : std::string(usage_label_.size() + 1, ' ')) + lines[i] + "\n";
  }
  return out;
}

std::string OptionTable::HelpPage() const {
  std::string page = UsageLines();
  // Neither this nor the epilogue is wrapped or given a final newline; the text has to bring its
  // own line ends.
  if (!description_.empty()) page += "\n" + description_;
  if (!commands_.empty()) {
    std::vector<std::pair<std::string, std::string>> rows;
    for (const CommandEntry& command : commands_) rows.emplace_back(command.name, command.summary);
    page += "\nCommands:\n" + Rows(rows, wrap_at_);
  }
  std::vector<std::pair<std::string, std::string>> rows;
  for (const Entry& entry : entries_) rows.emplace_back(Term(entry.option), entry.option.help);
  // Added by hand because TakeOption handles it outside entries_; it also means the options
  // section is never empty.
  rows.emplace_back("-h, --help", help_help_);
  if (version_) rows.emplace_back("--version", version_help_);
  page += "\nOptions:\n" + Rows(rows, wrap_at_);
  if (!epilogue_.empty()) page += "\n" + epilogue_;
  return page;
}

}  // namespace dustmarrow
