#include "door/command_line.h"

#include <charconv>
#include <set>

#include "common/text.h"

namespace dustmarrow {
namespace {

std::optional<long> Whole(std::string_view text) {
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A loopback address as the door connects to it; nothing for any other host.
std::optional<std::string> LoopbackHost(std::string_view host) {
  if (Upper(host) == "LOCALHOST") return "127.0.0.1";
  if (host == "[::1]" || host == "::1") return "::1";
  int parts = 0;
  std::string_view rest = host;
  for (;;) {
    const std::size_t dot = rest.find('.');
    const std::optional<long> part = Whole(rest.substr(0, dot));
    if (!part || *part < 0 || *part > 255 || (parts == 0 && *part != 127)) return std::nullopt;
    if (++parts > 4) return std::nullopt;
    if (dot == std::string_view::npos) break;
    rest.remove_prefix(dot + 1);
  }
  if (parts != 4) return std::nullopt;
  return std::string(host);
}

bool HasControlCharacters(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 32) return true;
  }
  return false;
}

class Parser {
 public:
  Parser(const std::vector<std::string>& arguments, const std::optional<std::string>& bbsdev_drp)
      : arguments_(arguments), bbsdev_drp_(bbsdev_drp) {}

  CommandLineResult Parse();

 private:
  bool Refuse(const std::string& text) {
    if (result_.refusal.empty()) result_.refusal = text;
    return false;
  }
  // The value of an option: after "=" or the next argument.
  std::optional<std::string> Value(const std::string& name, std::size_t& i,
                                   std::optional<std::string> attached) {
    if (attached) return attached;
    if (i + 1 >= arguments_.size()) {
      Refuse(name + " needs a value");
      return std::nullopt;
    }
    return arguments_[++i];
  }
  bool Option(const std::string& name, std::size_t& i, std::optional<std::string> attached);
  bool LineOption(const std::string& name, DoorOptions::Line line);
  // No FILE: the board may have named its BBSDEV.DRP in the environment instead.
  bool FileFromEnvironment();

  const std::vector<std::string>& arguments_;
  const std::optional<std::string>& bbsdev_drp_;
  CommandLineResult result_;
  std::set<std::string> seen_;
  std::vector<std::string> files_;
  std::string line_option_;
  bool local_ = false;  // --local, the word LOCAL as an option
};

bool Parser::LineOption(const std::string& name, DoorOptions::Line line) {
  if (!line_option_.empty()) {
    return Refuse(line_option_ + " and " + name + ": the caller can be on one line only");
  }
  line_option_ = name;
  result_.command.options.line = line;
  return true;
}

bool Parser::FileFromEnvironment() {
  if (!bbsdev_drp_ || bbsdev_drp_->empty()) return false;
  CommandLine& command = result_.command;
  DoorOptions& options = command.options;
  if (options.drop_type && *options.drop_type != DropType::kBbsdev) {
    return Refuse("--drop-type without FILE: BBSDEV_DRP names a BBSDEV.DRP, and no other kind");
  }
  options.drop_type = DropType::kBbsdev;
  command.action = CommandLine::Action::kFile;
  command.file = *bbsdev_drp_;
  command.file_from_environment = true;
  return true;
}

bool Parser::Option(const std::string& name, std::size_t& i, std::optional<std::string> attached) {
  DoorOptions& options = result_.command.options;
  static const std::set<std::string> kWithValue = {"--drop-type", "--socket", "--connect",
                                                   "--bbs",       "--node",   "--charset"};
  if (kWithValue.count(name) == 0 && attached) return Refuse(name + " takes no value");
  if (!seen_.insert(name).second) return Refuse(name + " is given twice");

  if (name == "--stdio") return LineOption(name, DoorOptions::Line::kStdio);
  if (name == "--telnet" || name == "--no-telnet") {
    if (options.telnet) return Refuse("--telnet and --no-telnet contradict each other");
    options.telnet = name == "--telnet";
    return true;
  }
  if (name == "--negotiate") {
    options.negotiate = true;
    return true;
  }
  if (name == "--alias" || name == "--real-name") {
    if (options.name_key != DoorOptions::NameKey::kFromFile) {
      return Refuse("--alias and --real-name contradict each other");
    }
    options.name_key =
        name == "--alias" ? DoorOptions::NameKey::kAlias : DoorOptions::NameKey::kRealName;
    return true;
  }
  if (name == "--verbose") {
    options.verbose = true;
    return true;
  }
  if (name == "--local") {
    local_ = true;
    return true;
  }
  if (kWithValue.count(name) == 0) return Refuse("unknown option " + name + " (see --help)");

  const std::optional<std::string> value = Value(name, i, std::move(attached));
  if (!value) return false;
  if (name == "--drop-type") {
    const std::string type = Upper(*value);
    if (type == "DOOR32") {
      options.drop_type = DropType::kDoor32;
    } else if (type == "DOORSYS") {
      options.drop_type = DropType::kDoorSys;
    } else if (type == "DORINFO") {
      options.drop_type = DropType::kDorInfo;
    } else if (type == "DUSTMARROW") {
      options.drop_type = DropType::kDustmarrow;
    } else if (type == "BBSDEV") {
      options.drop_type = DropType::kBbsdev;
    } else {
      return Refuse("--drop-type " + *value +
                    ": not door32, doorsys, dorinfo, dustmarrow or bbsdev");
    }
    return true;
  }
  if (name == "--socket") {
    const std::optional<long> descriptor = Whole(*value);
    if (!descriptor || *descriptor < 0 || *descriptor > 65535) {
      return Refuse("--socket " + *value + ": not a descriptor number");
    }
    options.socket = static_cast<int>(*descriptor);
    return LineOption(name, DoorOptions::Line::kSocket);
  }
  if (name == "--connect") {
    const std::size_t colon = value->rfind(':');
    const std::optional<long> port = colon == std::string::npos
                                         ? std::nullopt
                                         : Whole(std::string_view(*value).substr(colon + 1));
    if (!port || *port < 1 || *port > 65535) {
      return Refuse("--connect " + *value + ": not HOST:PORT with a port from 1 to 65535");
    }
    const std::optional<std::string> host = LoopbackHost(value->substr(0, colon));
    if (!host) {
      return Refuse("--connect " + *value +
                    ": the door connects only to this machine (127.0.0.1, [::1] or localhost)");
    }
    options.host = *host;
    options.tcp_port = static_cast<int>(*port);
    return LineOption(name, DoorOptions::Line::kConnect);
  }
  if (name == "--bbs") {
    if (Trim(*value).empty() || HasControlCharacters(*value)) {
      return Refuse("--bbs needs the board's name");
    }
    options.bbs_name = std::string(Trim(*value));
    return true;
  }
  if (name == "--charset") {
    const std::optional<Charset> charset = CharsetNamed(*value);
    if (!charset) return Refuse("--charset " + *value + ": not cp437, utf8 or auto");
    options.charset = *charset;
    options.charset_given = true;
    return true;
  }
  // --node
  const std::optional<long> node = Whole(*value);
  if (!node || *node < 1 || *node > 99999)
    return Refuse("--node " + *value + ": not a node number");
  options.node = static_cast<int>(*node);
  return true;
}

CommandLineResult Parser::Parse() {
  CommandLine& command = result_.command;
  bool options_end = false;
  for (const std::string& argument : arguments_) {
    if (argument == "-h" || argument == "--help") {
      command.action = CommandLine::Action::kHelp;
      return result_;
    }
    if (argument.size() > 1 && argument[0] == '-') command.any_option = true;
  }
  if (!command.any_option) {
    // The board's one argument of old, exactly as it was always read.
    std::string whole;
    for (std::size_t i = 0; i < arguments_.size(); ++i) {
      if (i > 0) whole += ' ';
      whole += arguments_[i];
    }
    const std::string argument(TrimLeft(whole));
    if (argument.empty()) {
      if (FileFromEnvironment()) return result_;
      command.action = CommandLine::Action::kBanner;
    } else if (Upper(argument) == "LOCAL") {
      command.action = CommandLine::Action::kLocal;
    } else {
      command.action = CommandLine::Action::kFile;
      command.file = argument;
    }
    return result_;
  }

  for (std::size_t i = 0; i < arguments_.size(); ++i) {
    const std::string& argument = arguments_[i];
    if (!options_end && argument == "--") {
      options_end = true;
      continue;
    }
    if (options_end || argument.size() < 2 || argument[0] != '-') {
      files_.push_back(argument);
      continue;
    }
    if (argument == "--version") {
      command.action = CommandLine::Action::kVersion;
      return result_;
    }
    const std::size_t equals = argument.find('=');
    std::optional<std::string> attached;
    if (equals != std::string::npos) attached = argument.substr(equals + 1);
    if (!Option(argument.substr(0, equals), i, std::move(attached))) return result_;
  }

  if (local_) {
    if (!files_.empty()) {
      Refuse("--local is a game at this keyboard: it reads no drop file, not \"" + files_[0] +
             "\"");
      return result_;
    }
    files_.push_back("LOCAL");
  }
  if (files_.empty()) {
    if (FileFromEnvironment() || !result_.refusal.empty()) return result_;
    Refuse("no drop file named (see --help)");
    return result_;
  }
  if (files_.size() > 1) {
    Refuse("one drop file only, not \"" + files_[0] + "\" and \"" + files_[1] +
           "\" (quote a path with blanks)");
    return result_;
  }
  command.file = files_[0];
  command.action = CommandLine::Action::kFile;
  if (Upper(command.file) == "LOCAL") {
    command.action = CommandLine::Action::kLocal;
    command.file.clear();
    if (!line_option_.empty() || command.options.drop_type || command.options.telnet ||
        command.options.negotiate || command.options.name_key != DoorOptions::NameKey::kFromFile) {
      Refuse("LOCAL is a game at this keyboard: it reads no drop file and takes no caller's line");
    }
  }
  return result_;
}

}  // namespace

CommandLineResult ParseCommandLine(const std::vector<std::string>& arguments,
                                   const std::optional<std::string>& bbsdev_drp) {
  return Parser(arguments, bbsdev_drp).Parse();
}

std::string UsageText() {
  return "Usage: dustmarrow [OPTIONS] FILE\n"
         "       dustmarrow [OPTIONS] LOCAL\n"
         "The Dustmarrow door. FILE is the drop file the board wrote for the caller: DOOR32.SYS,\n"
         "DOOR.SYS or DORINFO<n>.DEF by its name (any case), else the door-information file.\n"
         "BBSDEV.DRP by its name, or named by BBSDEV_DRP in the environment when there is no\n"
         "FILE, says where the caller is and his character set, screen and deadline.\n"
         "LOCAL (or --local) is a game at this keyboard, with the sysop's keys; no drop file\n"
         "ever gives them.\n"
         "\n"
         "Options:\n"
         "  --drop-type TYPE   read FILE as door32, doorsys, dorinfo, dustmarrow or bbsdev,\n"
         "                     whatever its name\n"
         "  --stdio            the caller is on standard input and output\n"
         "  --socket FD        the caller is on the inherited socket FD\n"
         "  --connect HOST:PORT\n"
         "                     connect to the board's server for the door on this machine\n"
         "                     (127.0.0.1, [::1] or localhost); the caller is on that connection\n"
         "  --telnet           the caller's line carries telnet (default with --socket and\n"
         "                     DOOR32.SYS comm type 2; a BBSDEV.DRP socket is raw)\n"
         "  --no-telnet        it carries none (default with --connect and --stdio)\n"
         "  --negotiate        with telnet on --socket: the door negotiates the options itself,\n"
         "                     for a socket straight from a listener (socat, inetd) that speaks\n"
         "                     no telnet; without it a telnet client stays in line mode\n"
         "  --bbs NAME         the board's name, shown when the caller is sent back\n"
         "  --node N           the node number\n"
         "  --alias            the caller's handle keys the player file\n"
         "  --real-name        the caller's real name keys it (default: the handle where the\n"
         "                     file gives one, else the real name)\n"
         "  --charset SET      the caller's terminal: cp437 (default) as a BBS terminal shows it,\n"
         "                     utf8, or auto (the door asks the terminal before the title);\n"
         "                     wins over the character set of BBSDEV.DRP\n"
         "  --local            a game at this keyboard, as LOCAL\n"
         "  --verbose          the drop file's lines as read and what was chosen from them, on\n"
         "                     standard error and in dustm.err\n"
         "  -h, --help         this text\n"
         "  --version          the door's version\n"
         "\n"
         "Without options the board's one argument is read as ever: nothing prints a banner "
         "(unless\n"
         "BBSDEV_DRP is set), LOCAL is a local game, anything else names the file. DOOR32.SYS "
         "and\n"
         "BBSDEV.DRP say where the caller is; with DOOR.SYS and DORINFO<n>.DEF a board that "
         "hands\n"
         "the caller on standard I/O needs --stdio.\n"
         "A drop file that says the caller is local (DOOR32.SYS comm type 0, COM0) is read as the\n"
         "caller on standard I/O, without the sysop's keys.\n";
}

}  // namespace dustmarrow
