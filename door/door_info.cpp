#include "door/door_info.h"

#include <algorithm>
#include <charconv>
#include <filesystem>

#include "common/numbers.h"
#include "common/text.h"

namespace dustmarrow {
namespace {

// Longer than any line a board writes into a drop file; a longer one means the file is not one.
constexpr std::size_t kLongestDropLine = 1024;
// Minutes beyond this are a damaged field, not a generous board: 99999 minutes is over two months.
constexpr long kMostMinutes = 99999;
// No board means more than a day for one visit: WWIV's DOOR32.SYS writes seconds on the minutes
// line, and a caller with 253 minutes would get 15180. Such a count is cut to a day.
constexpr long kMinutesOfADay = 24 * 60;

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

const std::string* LineAt(const std::vector<std::string>& lines, std::size_t number) {
  return number >= 1 && number <= lines.size() ? &lines[number - 1] : nullptr;
}

std::string LineOf(const std::vector<std::string>& lines, std::size_t number) {
  const std::string* line = LineAt(lines, number);
  return line != nullptr ? *line : std::string();
}

// A whole number written alone on its line (blanks around it allowed), or nothing.
std::optional<long> WholeNumber(std::string_view text) {
  text = Trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The digits a line starts with ("57600 BAUD,N,8,1" gives 57600), or nothing.
std::optional<long> LeadingNumber(std::string_view text) {
  text = TrimLeft(text);
  std::size_t digits = 0;
  while (digits < text.size() && digits < 9 && text[digits] >= '0' && text[digits] <= '9') {
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  return WholeNumber(text.substr(0, digits));
}

// The colour table's entries for an ANSI caller, the plain text's for the others.
std::string Graphics(bool colour) {
  return colour ? "COLOR" : "MONO";
}

// The port number of "COM0" to "COM99" (a trailing colon allowed, as DOOR.SYS writes it).
std::optional<int> ComNumber(std::string_view text) {
  std::string port = Upper(Trim(text));
  if (!port.empty() && port.back() == ':') port.pop_back();
  if (port.size() < 4 || port.size() > 5 || port.compare(0, 3, "COM") != 0) return std::nullopt;
  const std::optional<long> number = WholeNumber(port.substr(3));
  if (!number || *number < 0) return std::nullopt;
  return static_cast<int>(*number);
}

// The register addresses of a PC's four standard serial ports: base plus 4 and plus 6.
void StandardAddresses(int port, DoorInfo& info) {
  constexpr int kBases[] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
  if (port < 1 || port > 4) return;
  info.ModemControlPort = kBases[port - 1] + 4;
  info.ModemStatusPort = kBases[port - 1] + 6;
}

class Reader {
 public:
  Reader(DropType type, const std::vector<std::string>& lines, const DoorOptions& options,
         const DescriptorProbe& probe)
      : name_(DropTypeName(type)), lines_(lines), options_(options), probe_(probe) {
    info_.type = type;
  }

  DoorInfo& info() { return info_; }
  bool refused() const { return !refusal_.empty(); }
  DoorInfoResult Result() {
    if (refused()) return {std::nullopt, refusal_};
    return {std::move(info_), {}};
  }

  void Refuse(const std::string& text) {
    if (refusal_.empty()) refusal_ = text;
  }
  void Note(const std::string& text) { info_.chosen.push_back(text); }

  std::string Where(std::size_t number) const { return name_ + " line " + std::to_string(number); }

  // A line the door cannot do without.
  const std::string* Required(std::size_t number, std::string_view what) {
    const std::string* line = LineAt(lines_, number);
    if (line == nullptr) {
      Refuse(name_ + " has no line " + std::to_string(number) + " (" + std::string(what) + ")");
    }
    return line;
  }

  void Minutes(std::size_t number) {
    const std::string* line = Required(number, "the minutes left");
    if (line == nullptr) return;
    const std::optional<long> minutes = WholeNumber(*line);
    if (!minutes || *minutes < 0 || *minutes > kMostMinutes) {
      Refuse(Where(number) + ": the minutes left " + Quoted(*line) +
             " are not a number from 0 to " + std::to_string(kMostMinutes));
      return;
    }
    const long kept = std::min(*minutes, kMinutesOfADay);
    info_.MinutesLeft = std::to_string(kept);
    Note("minutes left: " + info_.MinutesLeft + " (" + Where(number) +
         (kept != *minutes ? " says " + std::to_string(*minutes) +
                                 ", more than a day, which no board means: cut to a day)"
                           : ")"));
  }

  void Speed(std::size_t number) {
    const std::optional<long> baud = LeadingNumber(LineOf(lines_, number));
    info_.SpeedText = baud && *baud > 0 ? std::to_string(*baud) : std::string();
    if (!info_.SpeedText.empty()) Note("speed: " + info_.SpeedText + " (" + Where(number) + ")");
  }

  void Node(std::size_t number) {
    if (options_.node) {
      info_.node = *options_.node;
      Note("node: " + std::to_string(info_.node) + " (--node)");
      return;
    }
    const std::optional<long> node =
        number != 0 ? WholeNumber(LineOf(lines_, number)) : std::nullopt;
    if (node && *node > 0 && *node < 100000) {
      info_.node = static_cast<int>(*node);
      Note("node: " + std::to_string(info_.node) + " (" + Where(number) + ")");
    }
  }

  // The board's name: --bbs, else the file's (`number`, 0 for none), else "the BBS".
  void BbsName(std::size_t number) {
    if (options_.bbs_name) {
      info_.BbsName = *options_.bbs_name;
      Note("board: " + Quoted(info_.BbsName) + " (--bbs)");
      return;
    }
    std::string named(number != 0 ? Trim(LineOf(lines_, number)) : std::string_view());
    std::replace(named.begin(), named.end(), '\t', ' ');
    info_.BbsName = named.empty() ? "the BBS" : named;
    Note("board: " + Quoted(info_.BbsName) +
         (named.empty() ? std::string(" (the file names none)") : " (" + Where(number) + ")"));
  }

  // The board program's name (`number`), which the line sending the caller back names.
  void BoardSoftware(std::size_t number) {
    std::string named(Trim(LineOf(lines_, number)));
    std::replace(named.begin(), named.end(), '\t', ' ');
    info_.board_software = named;
    if (!named.empty()) Note("board software: " + Quoted(named) + " (" + Where(number) + ")");
  }

  // The caller's name from the real-name line and the handle line (0 when the file has none).
  void CallerName(std::string real_name, std::size_t real_line, std::size_t handle_line) {
    const std::string handle =
        handle_line != 0 ? std::string(Trim(LineOf(lines_, handle_line))) : "";
    real_name = std::string(Trim(real_name));
    const bool has_handle = handle_line != 0 && LineAt(lines_, handle_line) != nullptr;
    std::string where;
    switch (options_.name_key) {
      case DoorOptions::NameKey::kAlias:
        if (!has_handle) {
          Refuse("--alias: " + name_ + " names the caller only once, it has no handle line");
          return;
        }
        info_.CallerName = handle;
        where = Where(handle_line) + ", the handle, --alias";
        break;
      case DoorOptions::NameKey::kRealName:
        info_.CallerName = real_name;
        where = Where(real_line) + ", the real name, --real-name";
        break;
      case DoorOptions::NameKey::kFromFile:
        info_.CallerName = handle.empty() ? real_name : handle;
        where = handle.empty() ? Where(real_line) : Where(handle_line) + ", the handle";
        break;
    }
    // A tab is allowed on a board's line, but a name goes into the player file and onto other
    // callers' screens, where a tab would jump: it stands for a blank.
    std::replace(info_.CallerName.begin(), info_.CallerName.end(), '\t', ' ');
    if (info_.CallerName.empty()) {
      Refuse(Where(handle_line != 0 && info_.CallerName == handle ? handle_line : real_line) +
             ": the caller's name is empty");
      return;
    }
    Note("caller: " + Quoted(info_.CallerName) + " (" + where + ")");
  }

  void Colour(bool colour, const std::string& why) {
    info_.GraphicsMode = Graphics(colour);
    Note(std::string(colour ? "ANSI colour" : "plain text") + " (" + why + ")");
  }

  // The caller on a serial port the file names.
  void Serial(int port, std::size_t port_line, std::size_t speed_line) {
    info_.line.kind = LineRequest::Kind::kSerialPort;
    info_.PortName = "COM" + std::to_string(port);
    info_.PortSpeed = info_.SpeedText;
    if (info_.PortSpeed.empty()) {
      Refuse(Where(speed_line) + ": no speed to open " + info_.PortName + " at");
      return;
    }
    if (info_.LineSettings.empty()) info_.LineSettings = ",N,8,1,CS,DS,CD";
    StandardAddresses(port, info_);
    info_.PortGuessable = true;
    Note("caller: on the serial port " + info_.PortName + " at " + info_.PortSpeed + " (" +
         Where(port_line) + "; a board that hands the caller on standard I/O needs --stdio)");
  }

  // A board's file that says the caller is local. Boards write that for a remote caller on the
  // pseudo-terminal they made for the door, which is a terminal like the sysop's own: were it read
  // as a game at the sysop's keyboard, the caller would have the sysop's keys, the shell among
  // them. So it is the caller on standard I/O, without those keys, whatever standard input is; a
  // local game is only ever the sysop's explicit LOCAL.
  void Local(const std::string& why) {
    Stdio(why + ", local, read as a caller on standard I/O without the sysop's keys");
  }

  void Stdio(const std::string& why) {
    if (probe_(0) == DescriptorKind::kClosed || probe_(1) == DescriptorKind::kClosed) {
      Refuse(why + ": the caller is on standard I/O, but standard " +
             std::string(probe_(0) == DescriptorKind::kClosed ? "input" : "output") +
             " is not open");
      return;
    }
    info_.line.kind = LineRequest::Kind::kStdio;
    Note("caller: on standard I/O (" + why + ")");
  }

  void Socket(int descriptor, const std::string& why) {
    const DescriptorKind kind = probe_(descriptor);
    if (kind != DescriptorKind::kConnectedSocket) {
      const std::string number = std::to_string(descriptor);
      Refuse(why + ": descriptor " + number +
             (kind == DescriptorKind::kClosed        ? " is not open"
              : kind == DescriptorKind::kOtherSocket ? " is a socket without a connection"
                                                     : " is not a socket"));
      return;
    }
    info_.line.kind = LineRequest::Kind::kSocket;
    info_.line.descriptor = descriptor;
    Note("caller: on the socket " + std::to_string(descriptor) + " (" + why + ")");
  }

  // --stdio, --socket or --connect: an explicit option always wins over the file.
  bool LineOption() {
    switch (options_.line) {
      case DoorOptions::Line::kFromFile:
        return false;
      case DoorOptions::Line::kStdio:
        Stdio("--stdio");
        break;
      case DoorOptions::Line::kSocket:
        Socket(options_.socket, "--socket " + std::to_string(options_.socket));
        break;
      case DoorOptions::Line::kConnect:
        info_.line.kind = LineRequest::Kind::kConnect;
        info_.line.host = options_.host;
        info_.line.tcp_port = options_.tcp_port;
        Note("caller: on a connection to " + options_.host + " port " +
             std::to_string(options_.tcp_port) + " (--connect)");
        break;
    }
    return true;
  }

  // Telnet on a socket the board handed down, off elsewhere, unless the options say.
  void Telnet() {
    if (refused()) return;
    const LineRequest::Kind kind = info_.line.kind;
    const bool remote = !info_.LocalMode && kind != LineRequest::Kind::kSerialPort;
    if (!remote) {
      if (options_.telnet.value_or(false) || options_.negotiate) {
        Refuse(std::string(options_.negotiate ? "--negotiate" : "--telnet") +
               ": the caller is not on a socket or standard I/O");
      }
      return;
    }
    info_.line.telnet = options_.telnet.value_or(kind == LineRequest::Kind::kSocket);
    if (options_.negotiate && (kind != LineRequest::Kind::kSocket || !info_.line.telnet)) {
      Refuse("--negotiate: only the door's own telnet socket (--socket with telnet) is negotiated");
      return;
    }
    info_.line.negotiate = options_.negotiate;
    Note(std::string(info_.line.telnet ? "telnet on the line" : "no telnet on the line") +
         (options_.telnet ? " (" + std::string(*options_.telnet ? "--telnet" : "--no-telnet") + ")"
                          : std::string(" (the default for this line)")) +
         (info_.line.negotiate ? ", the door negotiates (--negotiate)" : ""));
  }

  const std::vector<std::string>& lines() const { return lines_; }
  const DescriptorProbe& probe() const { return probe_; }

 private:
  std::string name_;
  const std::vector<std::string>& lines_;
  const DoorOptions& options_;
  const DescriptorProbe& probe_;
  DoorInfo info_;
  std::string refusal_;
};

void ReadDoor32(Reader& r) {
  const std::vector<std::string>& lines = r.lines();
  const std::string* comm_line = r.Required(1, "the comm type");
  const std::string* handle_line = r.Required(2, "the comm or socket handle");
  if (r.refused()) return;
  const std::optional<long> comm = WholeNumber(*comm_line);
  if (!comm || *comm < 0 || *comm > 2) {
    r.Refuse(r.Where(1) + ": the comm type " + Quoted(*comm_line) +
             " is not 0 (local), 1 (serial) or 2 (telnet)");
    return;
  }
  const std::optional<long> handle = WholeNumber(*handle_line);
  if (!handle || *handle < -1 || *handle > 65535) {
    r.Refuse(r.Where(2) + ": the handle " + Quoted(*handle_line) + " is not a descriptor number");
    return;
  }
  r.Speed(3);
  r.BbsName(4);
  r.BoardSoftware(4);
  r.CallerName(LineOf(lines, 6), 6, 7);
  if (const std::optional<long> user = WholeNumber(LineOf(lines, 5)); user && *user >= 0) {
    r.info().caller_key = std::to_string(*user);
    r.Note("caller's user number: " + r.info().caller_key + " (" + r.Where(5) + ")");
  }
  r.Minutes(9);
  const std::string* emulation = LineAt(lines, 10);
  if (emulation == nullptr || Trim(*emulation).empty()) {
    r.Colour(false, "no emulation on " + r.Where(10));
  } else if (const std::optional<long> code = WholeNumber(*emulation); code && *code >= 0) {
    r.Colour(*code >= 1, r.Where(10) + " " + Quoted(*emulation));
  } else {
    r.Refuse(r.Where(10) + ": the emulation " + Quoted(*emulation) + " is not a number");
  }
  r.Node(11);
  if (r.refused() || r.LineOption()) return;

  const int descriptor = static_cast<int>(*handle);
  const std::string says = r.Where(1) + " says " + std::to_string(*comm);
  if (*comm == 0) {
    r.Local(says);
  } else if (*comm == 1) {
    if (r.probe()(descriptor) == DescriptorKind::kClosed) {
      r.Refuse(says + ", a serial line on the handle of line 2, but descriptor " +
               std::to_string(descriptor) + " is not open");
      return;
    }
    r.info().line.kind = LineRequest::Kind::kInheritedSerial;
    r.info().line.descriptor = descriptor;
    r.Note("caller: on the inherited serial line " + std::to_string(descriptor) + " (" + says +
           ")");
  } else if (r.probe()(descriptor) == DescriptorKind::kConnectedSocket) {
    r.Socket(descriptor, says + " with the socket " + std::to_string(descriptor) + " on line 2");
  } else {
    // Boards that hand a native door its caller on standard I/O still write a socket's number
    // here (their own, or -1).
    r.Stdio(says + ", and line 2's handle " + std::to_string(descriptor) +
            " is not an open, connected socket");
  }
}

void ReadDoorSys(Reader& r) {
  const std::vector<std::string>& lines = r.lines();
  const std::string* port_line = r.Required(1, "the port");
  if (r.refused()) return;
  const std::optional<int> port = ComNumber(*port_line);
  if (!port) {
    r.Refuse(r.Where(1) + ": the port " + Quoted(*port_line) + " is not COM0: to COM99:");
    return;
  }
  r.Speed(2);
  r.Node(4);
  const std::string* full_name = r.Required(10, "the caller's name");
  if (r.refused()) return;
  // Only the 52-line form has the handle.
  r.CallerName(*full_name, 10, lines.size() >= 36 ? 36 : 0);
  if (const std::optional<long> user = WholeNumber(LineOf(lines, 26)); user && *user >= 0) {
    r.info().caller_key = std::to_string(*user);
    r.Note("caller's user number: " + r.info().caller_key + " (" + r.Where(26) + ")");
  }
  r.Minutes(19);
  const std::string graphics = Upper(Trim(LineOf(lines, 20)));
  if (graphics == "GR" || graphics == "RIP") {
    r.Colour(true, r.Where(20) + " " + Quoted(graphics));
  } else {
    r.Colour(false, graphics.empty() ? "no graphics on " + r.Where(20)
                                     : r.Where(20) + " " + Quoted(graphics));
  }
  r.BbsName(0);
  if (r.refused() || r.LineOption()) return;
  if (*port == 0) {
    r.Local(r.Where(1) + " says COM0:");
  } else {
    r.Serial(*port, 1, 2);
  }
}

// "<baud> BAUD,<parity>,<bits>,<stop>" as the settings after the speed; empty when not so.
std::string DorInfoSettings(std::string_view text) {
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) return {};
  std::vector<std::string> fields;
  std::string_view rest = text.substr(comma + 1);
  for (;;) {
    const std::size_t next = rest.find(',');
    fields.emplace_back(Upper(Trim(rest.substr(0, next))));
    if (next == std::string_view::npos) break;
    rest.remove_prefix(next + 1);
  }
  if (fields.size() < 3) return {};
  const bool parity = fields[0] == "N" || fields[0] == "E" || fields[0] == "O";
  const bool bits = fields[1] == "7" || fields[1] == "8";
  const bool stop = fields[2] == "1" || fields[2] == "2";
  if (!parity || !bits || !stop) return {};
  return "," + fields[0] + "," + fields[1] + "," + fields[2] + ",CS,DS,CD";
}

void ReadDorInfo(Reader& r) {
  const std::vector<std::string>& lines = r.lines();
  r.BbsName(1);
  const std::string* port_line = r.Required(4, "the port");
  if (r.refused()) return;
  const std::optional<int> port = ComNumber(*port_line);
  if (!port) {
    r.Refuse(r.Where(4) + ": the port " + Quoted(*port_line) + " is not COM0 to COM99");
    return;
  }
  r.Speed(5);
  r.info().LineSettings = DorInfoSettings(LineOf(lines, 5));
  const std::string* first = r.Required(7, "the caller's first name");
  if (r.refused()) return;
  const std::string first_name(Trim(*first));
  std::string last_name(Trim(LineOf(lines, 8)));
  // Some boards write a one-word name on both lines.
  if (Upper(last_name) == Upper(first_name)) last_name.clear();
  r.CallerName(last_name.empty() ? first_name : first_name + " " + last_name, 7, 0);
  const std::string graphics(Trim(LineOf(lines, 10)));
  if (graphics.empty()) {
    r.Colour(false, "no graphics on " + r.Where(10));
  } else if (const std::optional<long> code = WholeNumber(graphics); code && *code >= 0) {
    r.Colour(*code >= 1, r.Where(10) + " " + Quoted(graphics));
  } else {
    r.Refuse(r.Where(10) + ": the graphics " + Quoted(graphics) + " is not 0, 1 or 2");
  }
  r.Minutes(12);
  r.Node(0);
  if (r.refused() || r.LineOption()) return;
  if (*port == 0) {
    r.Local(r.Where(4) + " says COM0");
  } else {
    r.Serial(*port, 4, 5);
  }
}

// The speed code of our own 29-line drop file's line 2, as boards of the modem days wrote it.
std::string CallerSpeed(const std::string& code_line) {
  const double code = ReadNumber(code_line);
  if (code == 0) return "2400";
  if (code == 1) return "300";
  if (code == 2) return "1200";
  if (code == 3) return "9600";
  return {};
}

}  // namespace

DropType DropTypeFromName(std::string_view path) {
  const std::string name = Upper(std::filesystem::path(std::string(path)).filename().string());
  if (name == "DOOR32.SYS") return DropType::kDoor32;
  if (name == "DOOR.SYS") return DropType::kDoorSys;
  if (name == "BBSDEV.DRP") return DropType::kBbsdev;
  if (name.size() > 11 && name.compare(0, 7, "DORINFO") == 0 &&
      name.compare(name.size() - 4, 4, ".DEF") == 0) {
    const std::string number = name.substr(7, name.size() - 11);
    bool alphanumeric = !number.empty();
    for (const char c : number)
      alphanumeric = alphanumeric && ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'));
    if (alphanumeric) return DropType::kDorInfo;
  }
  return DropType::kDustmarrow;
}

std::string DropTypeName(DropType type) {
  switch (type) {
    case DropType::kDoor32:
      return "DOOR32.SYS";
    case DropType::kDoorSys:
      return "DOOR.SYS";
    case DropType::kDorInfo:
      return "DORINFO1.DEF";
    case DropType::kBbsdev:
      return "BBSDEV.DRP";
    case DropType::kDustmarrow:
      break;
  }
  return "the drop file";
}

DoorInfoResult DoorInfoFromOwnFiles(const std::vector<std::string>& door_info_lines,
                                    const std::vector<std::string>& drop_lines,
                                    const DoorOptions& options, const DescriptorProbe& probe) {
  Reader r(DropType::kDustmarrow, drop_lines, options, probe);
  DoorInfo& info = r.info();
  info.DoorInfoLines = door_info_lines;
  info.DropLines = drop_lines;
  if (options.name_key == DoorOptions::NameKey::kAlias) {
    r.Refuse("--alias: the drop file names the caller only once, on line 1");
    return r.Result();
  }
  info.BbsName = options.bbs_name.value_or(LineOf(door_info_lines, 1));
  info.CallerName = LineOf(drop_lines, 1);
  // A tab in a name would jump on other callers' screens: it stands for a blank, as in the
  // board files.
  std::replace(info.CallerName.begin(), info.CallerName.end(), '\t', ' ');
  info.MinutesLeft = LineOf(drop_lines, 5);
  info.GraphicsMode = LineOf(drop_lines, 6);
  r.Note("caller: " + Quoted(info.CallerName) + " (drop file line 1)");
  r.Note("minutes left: " + Quoted(info.MinutesLeft) + " (drop file line 5)");
  r.Note("graphics: " + Quoted(info.GraphicsMode) + " (drop file line 6)");
  r.Note("board: " + Quoted(info.BbsName) +
         (options.bbs_name ? " (--bbs)" : " (door-information line 1)"));
  if (options.node) info.node = *options.node;

  const std::string caller_speed = CallerSpeed(LineOf(drop_lines, 2));
  if (r.LineOption()) {
    info.SpeedText = caller_speed;
  } else if (LineOf(drop_lines, 28) == "LOCAL") {
    info.own_way = true;
    info.LocalMode = true;
    info.SpeedText = "Local";
    r.Note("local game (drop file line 28)");
  } else {
    info.own_way = true;
    info.line.kind = LineRequest::Kind::kSerialPort;
    info.PortName = LineOf(drop_lines, 29);
    info.AddressesFromDefFile = info.PortName == "COM3" || info.PortName == "COM4";
    if (info.PortName == "COM1" || info.PortName == "COM2") {
      StandardAddresses(info.PortName == "COM1" ? 1 : 2, info);
    }
    const std::string speed_line = LineOf(door_info_lines, 5);
    info.PortSpeed = Upper(speed_line) == "NO" ? caller_speed : speed_line;
    const std::string word_length = LineOf(drop_lines, 27).substr(0, 1);
    if (word_length == "7") info.LineSettings = ",E,7,1,CS,DS,CD";
    if (word_length == "8") info.LineSettings = ",N,8,1,CS,DS,CD";
    info.SpeedText = caller_speed;
    r.Note("caller: on the serial port " + Quoted(info.PortName) + " at " + Quoted(info.PortSpeed) +
           " (drop file line 29)");
  }
  r.Telnet();
  return r.Result();
}

DoorInfoResult DoorInfoFromDropFile(DropType type, const std::vector<std::string>& lines,
                                    const DoorOptions& options, const DescriptorProbe& probe) {
  Reader r(type, lines, options, probe);
  switch (type) {
    case DropType::kDoor32:
      ReadDoor32(r);
      break;
    case DropType::kDoorSys:
      ReadDoorSys(r);
      break;
    case DropType::kDorInfo:
      ReadDorInfo(r);
      break;
    case DropType::kDustmarrow:
      return DoorInfoFromOwnFiles({}, lines, options, probe);
    case DropType::kBbsdev:
      // Its rules are about its bytes and the clock as well (bbsdev_drop.h).
      r.Refuse("BBSDEV.DRP is read from its bytes, not from lines split for the other files");
      break;
  }
  r.Telnet();
  return r.Result();
}

namespace {

// The lines of `bytes` as a text file is read, at most `most` kept; refused when a line holds a
// control character other than the tab or is longer than any board writes.
DropLinesResult SplitCheckedLines(std::string_view bytes, std::string_view file_name,
                                  std::size_t most, std::string_view not_what) {
  DropLinesResult result;
  std::size_t number = 0;  // lines read, kept or not
  std::string line;
  bool open_line = false;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c == 26) break;
    if (c == '\r' || c == '\n') {
      if (result.lines.size() < most) result.lines.push_back(std::move(line));
      ++number;
      line.clear();
      open_line = false;
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      continue;
    }
    if (c < 32 && c != '\t') {
      result.lines.clear();
      result.refusal = std::string(file_name) + " line " + std::to_string(number + 1) +
                       " holds control characters: not " + std::string(not_what);
      return result;
    }
    if (line.size() >= kLongestDropLine) {
      result.lines.clear();
      result.refusal = std::string(file_name) + " line " + std::to_string(number + 1) +
                       " is longer than " + std::to_string(kLongestDropLine) + " characters: not " +
                       std::string(not_what);
      return result;
    }
    line += static_cast<char>(c);
    open_line = true;
  }
  if (open_line && result.lines.size() < most) result.lines.push_back(std::move(line));
  return result;
}

}  // namespace

DropLinesResult SplitDropLines(std::string_view bytes, std::string_view file_name) {
  // A board written for today's systems may start its text file with a UTF-8 byte order mark.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  return SplitCheckedLines(bytes, file_name, static_cast<std::size_t>(-1),
                           "a drop file a board writes");
}

DropLinesResult SplitOwnLines(std::string_view bytes, std::string_view file_name,
                              std::size_t most) {
  return SplitCheckedLines(bytes, file_name, most, "a door file a board or sysop writes");
}

bool LooksLikeOwnDoorInfo(const std::vector<std::string>& lines,
                          const std::function<bool(const std::string&)>& exists) {
  if (lines.size() < 5 || lines[3].empty()) return false;
  // Five lines and nothing after them: a board's drop file has more to say.
  for (std::size_t i = 5; i < lines.size(); ++i) {
    if (!Trim(lines[i]).empty()) return false;
  }
  const std::string speed = Upper(Trim(lines[4]));
  const std::optional<long> number = WholeNumber(speed);
  if (speed != "NO" && !(number && *number > 0)) return false;
  return exists(lines[3]);
}

}  // namespace dustmarrow
