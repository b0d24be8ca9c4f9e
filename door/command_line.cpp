/*
 * Turns the arguments and the value of BBSDEV_DRP into one CommandLineResult: an action with its
 * options, or a refusal of one line. There are two ways through. Without an option the arguments
 * are joined and read as a single one; with at least one, the option table parses them into its
 * own members and the parser copies over what was given. Both ways fall back on the environment
 * when no file is named. The command is filled in step by step, so it may be half set when a
 * refusal stands beside it.
 */
#include "door/command_line.h"

#include <cstdint>

#include "common/options.h"
#include "common/text.h"
#include "common/whole_number.h"
#include "dustmarrow_version.h"

namespace dustmarrow {
namespace {

// A loopback address as the door connects to it; nothing for any other host.
std::optional<std::string> LoopbackHost(std::string_view host) {
  // The name is turned into a number here, so whatever this function returns is a literal address
  // and never a name that would still have to be looked up.
  if (Upper(host) == "LOCALHOST") return "127.0.0.1";
  if (host == "[::1]" || host == "::1") return "::1";
  int parts = 0;
  std::string_view rest = host;
  for (;;) {
    const std::size_t dot = rest.find('.');
    const std::optional<std::int64_t> part = WholeNumber(rest.substr(0, dot), 0, 255);
    if (!part || (parts == 0 && *part != 127)) return std::nullopt;
    if (++parts > 4) return std::nullopt;
    if (dot == std::string_view::npos) break;
    rest.remove_prefix(dot + 1);
  }
  if (parts != 4) return std::nullopt;
  return std::string(host);
}

// The cast matters where char is signed: without it the bytes of a UTF-8 letter, all above 127,
// would be negative and count as control characters.
bool HasControlCharacters(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 32) return true;
  }
  return false;
}

// The door's options, declared once: the table parses them, writes --help from them and refuses
// what cannot be right. Each binds a member here; Parser::Parse turns them into DoorOptions.
struct DoorOptionTable {
  DoorOptionTable();

  OptionTable table{"dustmarrow"};
  DropType drop_type = DropType::kDustmarrow;
  bool stdio = false;
  // Descriptor 0 is a valid choice, so the value for "none" lies outside the range the option
  // accepts.
  int socket = -1;
  std::string host;
  int tcp_port = 0;
  bool telnet = false;
  bool no_telnet = false;
  bool negotiate = false;
  std::string bbs_name;
  int node = 0;
  bool alias = false;
  bool real_name = false;
  Charset charset = Charset::kCp437;
  bool local = false;
  bool verbose = false;
  std::vector<std::string> files;
};

// The table writes into this object's members and two of the handlers capture its address, so the
// object has to stay where it was built until parsing is over. A copy's handlers would still write
// into the first one.
DoorOptionTable::DoorOptionTable() {
  table.UsageLabel("Usage:")
      .Synopsis("[OPTIONS] FILE")
      .Synopsis("[OPTIONS] LOCAL")
      .Description(
          "The Dustmarrow door. FILE is the drop file the board wrote for the caller: DOOR32.SYS,\n"
          "DOOR.SYS or DORINFO<n>.DEF by its name (any case), else the door-information file.\n"
          "BBSDEV.DRP by its name, or named by BBSDEV_DRP in the environment when there is no\n"
          "FILE, says where the caller is and his character set, screen and deadline.\n"
          "LOCAL (or --local) is a game at this keyboard, with the sysop's keys; no drop file\n"
          "ever gives them.\n")
      .Epilogue(
          "Without options the board's one argument is read as ever: nothing prints a banner "
          "(unless\n"
          "BBSDEV_DRP is set), LOCAL is a local game, anything else names the file. DOOR32.SYS "
          "and\n"
          "BBSDEV.DRP say where the caller is; with DOOR.SYS and DORINFO<n>.DEF a board that "
          "hands\n"
          "the caller on standard I/O needs --stdio.\n"
          "A drop file that says the caller is local (DOOR32.SYS comm type 0, COM0) is read as "
          "the\n"
          "caller on standard I/O, without the sysop's keys.\n"
          "Exit status: 64 a wrong command line, 2 a drop file or game directory refused.\n")
      .HelpText("this text")
      .Version(std::string("Dustmarrow ") + kProductVersion, "the door's version")
      .WrapAt(96);
  table.Choice(drop_type,
               {"drop-type", 0, "TYPE",
                "read FILE as door32, doorsys, dorinfo, dustmarrow or "
                "bbsdev, whatever its name"},
               {{"door32", DropType::kDoor32},
                {"doorsys", DropType::kDoorSys},
                {"dorinfo", DropType::kDorInfo},
                {"dustmarrow", DropType::kDustmarrow},
                {"bbsdev", DropType::kBbsdev}},
               true);
  table.Flag(stdio, {"stdio", 0, "", "the caller is on standard input and output"});
  table.Whole(socket, {"socket", 0, "FD", "the caller is on the inherited socket FD"}, 0, 65535,
              "not a descriptor number");
  table.Value(
      {"connect", 0, "HOST:PORT",
       "connect to the board's server for the door on this machine (127.0.0.1, [::1] or "
       "localhost); the caller is on that connection"},
      [this](std::string_view option, const std::string& value) -> std::optional<std::string> {
        // The last colon divides host from port, because an IPv6 address has colons of its own:
        // "[::1]:2323" gives the host "[::1]" and the port 2323.
        const std::size_t colon = value.rfind(':');
        const std::optional<std::int64_t> port =
            colon == std::string::npos
                ? std::nullopt
                : WholeNumber(std::string_view(value).substr(colon + 1), 1, 65535);
        // A value without a colon ends here too, so the host below is cut at a real position.
        if (!port) {
          return OptionTable::BadValue(option, value, "not HOST:PORT with a port from 1 to 65535");
        }
        const std::optional<std::string> loopback = LoopbackHost(value.substr(0, colon));
        if (!loopback) {
          return OptionTable::BadValue(
              option, value,
              "the door connects only to this machine (127.0.0.1, [::1] or localhost)");
        }
        // Host and port are stored only after both have passed, so a refused value leaves neither
        // behind.
        host = *loopback;
        tcp_port = static_cast<int>(*port);
        return std::nullopt;
      });
  table.Flag(telnet, {"telnet", 0, "",
                      "the caller's line carries telnet (default with --socket and DOOR32.SYS comm "
                      "type 2; a BBSDEV.DRP socket is raw)"});
  table.Flag(no_telnet,
             {"no-telnet", 0, "", "it carries none (default with --connect and --stdio)"});
  table.Flag(negotiate, {"negotiate", 0, "",
                         "with telnet on --socket: the door negotiates the options itself, for a "
                         "socket straight from a listener (socat, inetd) that speaks no telnet; "
                         "without it a telnet client stays in line mode"});
  table.Value(
      {"bbs", 0, "NAME", "the board's name, shown when the caller is sent back"},
      [this](std::string_view option, const std::string& value) -> std::optional<std::string> {
        // The control characters are looked for in the value as given, before trimming, so one at
        // either end refuses the name instead of being trimmed away unnoticed.
        if (Trim(value).empty() || HasControlCharacters(value)) {
          return ShownArgument(option) + " needs the board's name";
        }
        bbs_name = std::string(Trim(value));
        return std::nullopt;
      });
  table.Whole(node, {"node", 0, "N", "the node number"}, 1, 99999, "not a node number");
  table.Flag(alias, {"alias", 0, "", "the caller's handle keys the player file"});
  table.Flag(real_name, {"real-name", 0, "",
                         "the caller's real name keys it (default: the handle where the file "
                         "gives one, else the real name)"});
  table.Choice(charset,
               {"charset", 0, "SET",
                "the caller's terminal: cp437 (default) as a BBS terminal shows it, utf8, or auto "
                "(the door asks the terminal before the title); wins over the character set of "
                "BBSDEV.DRP"},
               {{"cp437", Charset::kCp437}, {"utf8", Charset::kUtf8}, {"auto", Charset::kAuto}});
  table.Flag(local, {"local", 0, "", "a game at this keyboard, as LOCAL"});
  table.Flag(verbose, {"verbose", 0, "",
                       "the drop file's lines as read and what was chosen from them, on standard "
                       "error and in dustm.err"});
  // TakeTheTable sets the caller's line from these three one after another, and a later one would
  // silently replace an earlier one if two got through.
  table.Exclusive({"stdio", "socket", "connect"}, ": the caller can be on one line only");
  table.Exclusive({"telnet", "no-telnet"}, " contradict each other");
  table.Exclusive({"alias", "real-name"}, " contradict each other");
  table.Positionals(files, "FILE");
}

// Reads one command line and is then done with, since result_ gathers the outcome as it goes. It
// holds references to the arguments and the environment value, so both must outlive it.
class Parser {
 public:
  Parser(const std::vector<std::string>& arguments, const std::optional<std::string>& bbsdev_drp)
      : arguments_(arguments), bbsdev_drp_(bbsdev_drp) {}

  CommandLineResult Parse();

 private:
  // The first refusal stands; a later one is ignored.
  void Refuse(const std::string& text) {
    if (result_.refusal.empty()) result_.refusal = text;
  }
  // The board's one argument of old, exactly as it was always read.
  void ReadTheArgumentOfOld();
  // What the table read, as the door's options; false when the table refused the command line or
  // answered it (--help, --version).
  bool TakeTheTable(DoorOptionTable& options);
  // No FILE: the board may have named its BBSDEV.DRP in the environment instead.
  bool FileFromEnvironment();

  const std::vector<std::string>& arguments_;
  const std::optional<std::string>& bbsdev_drp_;
  CommandLineResult result_;
};

// Joining with single blanks lets a path with blanks arrive unquoted: "my" and "drop.sys" become
// "my drop.sys". Blanks at the front are cut, those at the end stay part of the name.
void Parser::ReadTheArgumentOfOld() {
  CommandLine& command = result_.command;
  std::string whole;
  for (std::size_t i = 0; i < arguments_.size(); ++i) {
    if (i > 0) whole += ' ';
    whole += arguments_[i];
  }
  const std::string argument(TrimLeft(whole));
  if (argument.empty()) {
    // No option was given on this path, so no --drop-type can contradict the variable: false here
    // means only that it is unset or empty.
    if (FileFromEnvironment()) return;
    command.action = CommandLine::Action::kBanner;
  } else if (Upper(argument) == "LOCAL") {
    command.action = CommandLine::Action::kLocal;
  } else {
    command.action = CommandLine::Action::kFile;
    command.file = argument;
  }
}

// False has two meanings: the variable names nothing, or --drop-type asks for another kind and a
// refusal has been recorded. A caller that may have options must look at the refusal to tell them
// apart.
bool Parser::FileFromEnvironment() {
  if (!bbsdev_drp_ || bbsdev_drp_->empty()) return false;
  CommandLine& command = result_.command;
  DoorOptions& options = command.options;
  if (options.drop_type && *options.drop_type != DropType::kBbsdev) {
    Refuse("--drop-type without FILE: BBSDEV_DRP names a BBSDEV.DRP, and no other kind");
    return false;
  }
  // The kind is set outright, so the file is read as BBSDEV.DRP whatever the path in the variable
  // is called.
  options.drop_type = DropType::kBbsdev;
  command.action = CommandLine::Action::kFile;
  command.file = *bbsdev_drp_;
  command.file_from_environment = true;
  return true;
}

bool Parser::TakeTheTable(DoorOptionTable& read) {
  CommandLine& command = result_.command;
  // Parsing is what fills the members of read; before this call they hold only their defaults.
  const ParsedCommandLine parsed = read.table.Parse(arguments_);
  switch (parsed.ask) {
    case ParsedCommandLine::Ask::kHelp:
      command.action = CommandLine::Action::kHelp;
      command.answer = parsed.text;
      return false;
    case ParsedCommandLine::Ask::kVersion:
      command.action = CommandLine::Action::kVersion;
      command.answer = parsed.text;
      return false;
    case ParsedCommandLine::Ask::kUsageError:
      // The door's refusals have always been one line, and an unknown option points to --help
      // (as typed: the door shows its refusals with every control byte as "?").
      if (parsed.fault.kind == UsageFault::Kind::kUnknownOption) {
        Refuse("unknown option " + parsed.fault.option + " (see --help)");
      } else {
        Refuse(parsed.fault.text);
      }
      return false;
    case ParsedCommandLine::Ask::kRun:
      break;
  }
  DoorOptions& options = command.options;
  // Given is asked because the member's default, kDustmarrow, is also a kind the caller can
  // choose. Unset, the option leaves the kind to be found by the file's name.
  if (parsed.Given("drop-type")) options.drop_type = read.drop_type;
  if (read.stdio) options.line = DoorOptions::Line::kStdio;
  if (parsed.Given("socket")) {
    options.line = DoorOptions::Line::kSocket;
    options.socket = read.socket;
  }
  if (parsed.Given("connect")) {
    options.line = DoorOptions::Line::kConnect;
    options.host = read.host;
    options.tcp_port = read.tcp_port;
  }
  // The table refuses both together, so read.telnet alone tells which was given. With neither, the
  // field keeps the default of DoorOptions.
  if (read.telnet || read.no_telnet) options.telnet = read.telnet;
  options.negotiate = read.negotiate;
  if (parsed.Given("bbs")) options.bbs_name = read.bbs_name;
  if (parsed.Given("node")) options.node = read.node;
  if (read.alias) options.name_key = DoorOptions::NameKey::kAlias;
  if (read.real_name) options.name_key = DoorOptions::NameKey::kRealName;
  options.verbose = read.verbose;
  options.charset = read.charset;
  // The character set is copied even when it is only the default, so this flag is what tells a
  // chosen cp437 from none chosen, as an explicit choice wins over BBSDEV.DRP.
  options.charset_given = parsed.Given("charset");
  return true;
}

CommandLineResult Parser::Parse() {
  CommandLine& command = result_.command;
  for (const std::string& argument : arguments_) {
    // A lone "-" is no option and can be a file's name, while "--" by itself already leads to the
    // table.
    if (argument.size() > 1 && argument[0] == '-') command.any_option = true;
  }
  if (!command.any_option) {
    ReadTheArgumentOfOld();
    return result_;
  }

  // As soon as one argument is an option, every argument is read on its own. A "-h" after "--" is
  // a file's name then, as every program of the game reads it.
  DoorOptionTable read;
  // On false the result already holds the help, the version or the refusal.
  if (!TakeTheTable(read)) return result_;
  std::vector<std::string>& files = read.files;
  // From here --local goes on as if LOCAL had been typed, so the checks at the end cover both. Any
  // file beside it is refused first, even the word LOCAL.
  if (read.local) {
    if (!files.empty()) {
      Refuse("--local is a game at this keyboard: it reads no drop file, not \"" + files[0] + "\"");
      return result_;
    }
    files.push_back("LOCAL");
  }
  if (files.empty()) {
    // The general refusal below is only for the case where the environment gave neither a file nor
    // a refusal of its own.
    if (FileFromEnvironment() || !result_.refusal.empty()) return result_;
    Refuse("no drop file named (see --help)");
    return result_;
  }
  if (files.size() > 1) {
    Refuse("one drop file only, not \"" + files[0] + "\" and \"" + files[1] +
           "\" (quote a path with blanks)");
    return result_;
  }
  command.file = files[0];
  command.action = CommandLine::Action::kFile;
  if (Upper(command.file) == "LOCAL") {
    command.action = CommandLine::Action::kLocal;
    command.file.clear();
    const DoorOptions& options = command.options;
    // Refuses what describes a drop file or a caller's line: "--stdio LOCAL" fails, while "--node
    // 2 LOCAL" passes, as do --bbs, --charset and --verbose. The action is already kLocal by then,
    // so the refusal has to be looked at before the action.
    if (options.line != DoorOptions::Line::kFromFile || options.drop_type || options.telnet ||
        options.negotiate || options.name_key != DoorOptions::NameKey::kFromFile) {
      Refuse("LOCAL is a game at this keyboard: it reads no drop file and takes no caller's line");
    }
  }
  return result_;
}

}  // namespace

// The arguments must come without the program's own name, which would otherwise be read as the
// file or as part of its path.
CommandLineResult ParseCommandLine(const std::vector<std::string>& arguments,
                                   const std::optional<std::string>& bbsdev_drp) {
  return Parser(arguments, bbsdev_drp).Parse();
}

// Builds a table just for its help page, so the text comes from the same declarations that parse
// the options.
std::string UsageText() {
  return DoorOptionTable().table.HelpPage();
}

}  // namespace dustmarrow
