// Start-up: a local game or a remote caller, the board's description of the caller, the port
// and the colour codes, the error trap, the sysop's keys, and the moment the caller's time runs
// out. RunDoor wraps a whole visit so that every failure after the trap is armed ends in it.

#include "common/errors.h"
#include "common/game_lock.h"
#include "common/text.h"
#include "common/text_file.h"
#include "door/charset_probe.h"
#include "door/colours.h"
#include "door/door_program.h"
#include "door/visit.h"

namespace dustmarrow {
namespace {

// The lines of one of our own door files, at most `most` kept; `refusal` set when the file holds
// what no board or sysop writes. A file that cannot be opened throws FileError, as ever.
std::vector<std::string> ReadLines(const std::filesystem::path& path, std::size_t most,
                                   std::string& refusal) {
  const std::string bytes = ReadDoorFileBytes(path, kLargestDoorFile + 1);
  if (bytes.size() > kLargestDoorFile) {
    refusal = PrintableLine(path.string()) + " is larger than " +
              std::to_string(kLargestDoorFile / 1024) +
              " KiB: not a door file a board or sysop writes";
    return {};
  }
  DropLinesResult split = SplitOwnLines(bytes, PrintableLine(path.string()), most);
  refusal = split.refusal;
  return std::move(split.lines);
}

std::string LineOf(const std::vector<std::string>& lines, std::size_t number) {
  return number >= 1 && number <= lines.size() ? lines[number - 1] : std::string();
}

int RegisterAddress(const std::string& line) {
  const double address = ReadNumber(line);
  return address >= 0 && address <= 65535 ? static_cast<int>(address) : 0;
}

}  // namespace

OwnDoorFiles ReadOwnDoorFiles(const std::filesystem::path& door_info_file) {
  OwnDoorFiles files;
  try {
    files.door_info_lines = ReadLines(door_info_file, 5, files.refusal);
    if (!files.refusal.empty()) return files;
    files.drop_lines =
        ReadLines(std::filesystem::path(LineOf(files.door_info_lines, 4)), 35, files.refusal);
  } catch (const FileError& error) {
    files.read_failure = error;
  }
  return files;
}

DoorStart OwnStart(std::string_view command_line) {
  DoorStart start;
  const std::string argument(TrimLeft(command_line));
  if (argument.empty()) return start;
  if (Upper(argument) == "LOCAL") {
    start.action = CommandLine::Action::kLocal;
    return start;
  }
  start.action = CommandLine::Action::kFile;
  const OwnDoorFiles files = ReadOwnDoorFiles(std::filesystem::path(argument));
  start.refusal = files.refusal;
  start.read_failure = files.read_failure;
  if (!files.refusal.empty() || files.read_failure) return start;
  // Nothing in our own files is refused, and no option asks anything of a descriptor.
  start.info =
      DoorInfoFromOwnFiles(files.door_info_lines, files.drop_lines, start.options, [](int) {
        return DescriptorKind::kClosed;
      }).info;
  return start;
}

bool Visit::StartUp(const DoorStart& start) {
  setup_.charset_option = start.options.charset;
  ProductName = "Dustmarrow";
  VersionText = "v1.0a";
  // The banner opens the data files as the game always has, but where there is no game it lays
  // none out.
  if (start.action != CommandLine::Action::kBanner || IsGameDirectory(directory_)) {
    Players.emplace(GameFile(kPlayerFile));
    Mail.emplace(GameFile(kMailFile), kMailRecordLength);
  }
  Local.Start();

  if (start.action == CommandLine::Action::kBanner) {
    Local.NewLine();
    Local.SetColour(kBrightRed, 0);
    Local.Print("       Dustmarrow! ");
    Local.NewLine();
    Local.SetColour(kYellow, 0);
    Local.Print("Invalid comand line parameters.");
    Local.NewLine();
    Local.NewLine();
    return false;
  }

  platform_.SeedRandom();
  Local.SetColour(kBrightMagenta, 0);
  armed_ = true;

  if (start.action == CommandLine::Action::kLocal) {
    setup_.LocalMode = true;
    CallerName = "Sysop";
    setup_.SpeedText = "Local";
    setup_.minutes_left = "999";
    setup_.GraphicsMode = "COLOR";
    setup_.BbsName = start.options.bbs_name.value_or("Boothollow");
  } else {
    // A door file that could not be read fails here, inside the error trap, as it always has.
    if (start.read_failure) throw *start.read_failure;
    if (!start.info) throw std::logic_error("start-up without the door files");
    TakeDoorInfo(*start.info);
  }

  Local.Print(setup_.minutes_left);
  Local.NewLine();
  setup_.LocalErase = "\x1d\x20\x1d";
  setup_.RemoteErase = "\x08\x20\x08";
  sysop_keys_armed_ = true;
  SettleCharset();
  VisitStart = SecondsOfDay();
  VisitEnd = VisitStart + ReadNumber(setup_.minutes_left) * 60 - 60;
  return true;
}

void Visit::TakeDoorInfo(const DoorInfo& info) {
  setup_.BbsName = info.BbsName;
  // Only the modem days' way had the caller on a Wildcat board; today's ways name the board the
  // caller is on when the file says, and promise nothing else.
  if (!info.own_way) {
    setup_.exit_wait = info.board_software.empty()
                           ? "Please wait..."
                           : "Please wait while " + info.board_software + " loads!";
  }
  CallerName = info.CallerName;
  caller_identity = info.caller_key;
  setup_.minutes_left = info.minutes_left;
  setup_.GraphicsMode = info.GraphicsMode;
  setup_.small_screen = info.small_screen;
  if (info.LocalMode) {
    setup_.LocalMode = true;
    setup_.SpeedText = "Local";
    return;
  }

  setup_.PortName = info.PortName;
  setup_.ModemControlPort = info.ModemControlPort;
  setup_.ModemStatusPort = info.ModemStatusPort;
  if (info.addresses_from_def_file) {
    std::string refusal;
    const std::vector<std::string> addresses =
        ReadLines(InstallFile(setup_.PortName + ".DEF"), 2, refusal);
    if (!refusal.empty()) throw std::runtime_error(refusal);
    setup_.ModemControlPort = RegisterAddress(LineOf(addresses, 1));
    setup_.ModemStatusPort = RegisterAddress(LineOf(addresses, 2));
  }

  if (setup_.GraphicsMode == "COLOR") {
    setup_.ColourTable.Clear = "\x1b[2J";
    const std::pair<int, const char*> kSequences[] = {
        {9, "\x1b[1;34;40m"},  {10, "\x1b[1;32;40m"}, {11, "\x1b[1;36;40m"}, {12, "\x1b[1;31;40m"},
        {13, "\x1b[1;35;40m"}, {14, "\x1b[1;33;40m"}, {15, "\x1b[1;37;40m"}, {7, "\x1b[1;47;40m"},
        {1, "\x1b[1;44;40m"},  {2, "\x1b[1;42;40m"},  {3, "\x1b[1;46;40m"},  {4, "\x1b[1;41;40m"},
        {5, "\x1b[1;45;40m"},  {6, "\x1b[1;43;40m"},
    };
    for (const auto& [colour, sequence] : kSequences) setup_.ColourTable.Colour[colour] = sequence;
  } else {
    setup_.ColourTable = {};
  }
  setup_.LineSettings = info.LineSettings;
  setup_.SpeedText = info.SpeedText;
  OpenCaller(info);
}

void Visit::OpenCaller(const DoorInfo& info) {
  LineRequest request = info.line;
  if (request.kind == LineRequest::Kind::kSerialPort) {
    request.port.PortName = setup_.PortName;
    request.port.settings_text = setup_.PortName + ":" + info.port_speed + setup_.LineSettings;
    request.port.ModemControlPort = setup_.ModemControlPort;
    request.port.ModemStatusPort = setup_.ModemStatusPort;
  }
  if (!info.port_guessable) {
    port_ = platform_.OpenCallerLine(request);
    return;
  }
  // DOOR.SYS and DORINFO1.DEF name COM1 for a telnet caller too: when that port is not there,
  // the error trap's account of it says what such a board needs.
  const std::string hint = "; a board that hands the caller on standard I/O needs --stdio";
  try {
    port_ = platform_.OpenCallerLine(request);
  } catch (const FileError& error) {
    throw FileError(error.ErrorNumber(), error.what() + hint);
  } catch (const PortError& error) {
    throw PortError(error.what() + hint);
  }
}

void Visit::SettleCharset() {
  if (setup_.LocalMode || !port_) return;
  Charset charset = setup_.charset_option;
  // A plain-text caller gets no escape sequence at all, so his terminal is never asked: he has
  // code page 437, as always.
  const bool asked = charset == Charset::kAuto && !setup_.ColourTable.Clear.empty();
  std::string unread;
  if (charset == Charset::kAuto) charset = asked ? ProbeCharset(unread) : Charset::kCp437;
  setup_.caller_charset = charset;
  if (setup_.charset_option != Charset::kCp437)
    setup_.charset_shown = charset == Charset::kUtf8 ? "UTF-8" : "CP437";
  // Code page 437 as asked for needs nothing between the game and the line.
  if (charset == Charset::kCp437 && !asked) return;
  port_ = std::make_unique<CharsetLine>(std::move(port_), charset, asked, std::move(unread));
}

Charset Visit::ProbeCharset(std::string& unread) {
  CharsetProbe probe;
  port_->Send(CharsetProbe::Question());
  const std::int64_t deadline = platform_.MonotonicMillis() + CharsetProbe::kAnswerMillis;
  while (!probe.Answered()) {
    // Looked at before every byte too: a line that never stops bringing garbage still ends it.
    const std::int64_t left = deadline - platform_.MonotonicMillis();
    if (left <= 0) break;
    if (const std::optional<unsigned char> byte = port_->Receive()) {
      probe.Add(*byte);
      continue;
    }
    // A waiting loop like any other: the carrier and the signals are watched, and the sysop's
    // keys taken, so the wait never spins on them.
    CarrierCheck();
    PollKeyboard();
    platform_.Wait(static_cast<int>(left));
  }
  port_->Send(probe.Cleanup());
  unread = probe.TakeUnread();
  return probe.Verdict();
}

void Visit::Trapped(const std::function<void()>& steps) {
  try {
    steps();
  } catch (const LockError& error) {
    if (!armed_) throw;
    // Without the write lock nothing of the visit may be written: the trap saves nothing.
    saving_off_ = true;
    ErrorTrap(dynamic_cast<const LockWaitExpired*>(&error) != nullptr ? 68 : 73, 0, error.what());
  } catch (const FileError& error) {
    if (!armed_) throw;
    ErrorTrap(FailureCode(error.ErrorNumber()), 0, error.what());
  } catch (const PortError& error) {
    if (!armed_) throw;
    ErrorTrap(57, 0, error.what());
  } catch (const std::exception& error) {
    if (!armed_) throw;
    ErrorTrap(5, 0, error.what());  // Illegal function call: any other failure of the program
  }
}

int RunDoor(Platform& platform, const DoorStart& start, const std::filesystem::path& game_directory,
            const std::function<void(Visit&)>& game_sequence) {
  // Door files no board or sysop writes are refused before any file of the game is opened.
  if (!start.refusal.empty()) {
    platform.ReportToSysop("dustmarrow: " + start.refusal);
    return 2;
  }
  int status = 0;
  Visit visit(platform, game_directory);
  try {
    visit.Trapped([&] {
      if (visit.StartUp(start)) {
        game_sequence(visit);
        visit.ExitToBBS();
      }
    });
  } catch (const VisitOver& over) {
    status = over.status;
  } catch (const std::exception& error) {
    // Before the error trap is armed the program ends with the system's own report, given where
    // every other report goes once the terminal is the sysop's again.
    visit.Local.Finish();
    platform.ReportToSysop(std::string("dustmarrow: ") + error.what());
    return 1;
  }
  visit.Local.Finish();
  // Said again where the sysop looks when the door has ended, his terminal his own again.
  if (!visit.FailureReport().empty())
    platform.ReportToSysop("dustmarrow: " + visit.FailureReport());
  return status;
}

}  // namespace dustmarrow
