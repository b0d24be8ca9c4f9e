// The board's description of one caller, whatever file the board wrote it in: our own
// door-information file with the drop file it names, DOOR32.SYS, DOOR.SYS or DORINFO<n>.DEF. Each
// is read by a pure function from the file's lines and the command line's options into one
// DoorInfo; start-up works from that value alone. Nothing here opens a file or a line: what the
// door needs to know of its descriptors (is line 2's handle a connected socket? is standard input
// a terminal?) is asked through DescriptorProbe, so every rule is a table test.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "filters/charset_line.h"
#include "platform/platform.h"

namespace dustmarrow {

enum class DropType { kDustmarrow, kDoor32, kDoorSys, kDorInfo, kBbsdev };

// The drop type a file's name says (DOOR32.SYS, DOOR.SYS, DORINFO<n>.DEF, BBSDEV.DRP in any case);
// our own door-information file for every other name.
DropType DropTypeFromName(std::string_view path);
// The file's name as the messages use it ("DOOR32.SYS").
std::string DropTypeName(DropType type);

// What the command line says beyond the file. Unset means "as the file says".
struct DoorOptions {
  enum class Line { kFromFile, kStdio, kSocket, kConnect };
  enum class NameKey { kFromFile, kAlias, kRealName };

  std::optional<DropType> drop_type;
  Line line = Line::kFromFile;
  int socket = -1;   // --socket
  std::string host;  // --connect, a loopback address
  int tcp_port = 0;  // --connect
  std::optional<bool> telnet;
  bool negotiate = false;  // --negotiate
  std::optional<std::string> bbs_name;
  std::optional<int> node;
  NameKey name_key = NameKey::kFromFile;
  bool verbose = false;
  Charset charset = Charset::kCp437;  // --charset: the remote caller's terminal
  bool charset_given = false;         // --charset was given: it wins over a file that names one
};

// Everything start-up takes from the board's files, in the visit values' own terms.
struct DoorInfo {
  DropType type = DropType::kDustmarrow;
  bool LocalMode = false;
  std::string CallerName;
  // Who the caller is on the board beyond his name (DOOR32.SYS line 5 and DOOR.SYS line 26, the
  // user's record number; BBSDEV.DRP's user key): it tells apart two board users whose names the
  // player file cannot. Empty when the file gives none.
  std::string caller_key;
  std::string SpeedText;  // the status line's speed
  std::string BbsName;
  // Read the way of the modem days: our own door-information file, its caller on the serial port
  // or at the board's keyboard. Every other way sends the caller back with a line of today's.
  bool own_way = false;
  std::string GraphicsMode;  // "COLOR" gives the colour table; our own file keeps what it wrote
  std::string minutes_left;   // read as a decimal number for VisitEnd
  // A caller on a serial port the file names: the port, the speed it opens at, its settings
  // after the speed, and its register addresses.
  std::string PortName;
  std::string port_speed;
  std::string LineSettings;
  int ModemControlPort = 0;
  int ModemStatusPort = 0;
  bool addresses_from_def_file = false;  // COM3.DEF or COM4.DEF gives them (our own file)
  // Where the caller is; for kSerialPort start-up fills in the port request.
  LineRequest line;
  // The serial port was taken from a file that cannot tell a serial caller from one on standard
  // I/O (DOOR.SYS, DORINFO1.DEF): a failure to open it says so.
  bool port_guessable = false;
  int node = 0;                            // 0 when neither the file nor --node says
  std::vector<std::string> chosen;  // what was taken from where, for --verbose
  // The board's software as its file names it (DOOR32.SYS line 4, BBSDEV.DRP line 14), for the
  // line that sends the caller back; empty when the file does not say.
  std::string board_software;
  // What BBSDEV.DRP says of the caller's terminal: its character set (unset when the file names
  // none or --charset wins), and a screen smaller than the game's 80 by 24.
  std::optional<Charset> charset;
  bool small_screen = false;
};

// A DoorInfo, or the one line that says why the board's file or the options cannot start a visit.
struct DoorInfoResult {
  std::optional<DoorInfo> info;
  std::string refusal;
};

// Our own five-line door-information file and the 29-line drop file it names (at most 35 lines
// each kept), exactly as the door has always read them: nothing in what they say is refused
// (what they hold is checked by SplitOwnLines).
DoorInfoResult DoorInfoFromOwnFiles(const std::vector<std::string>& door_info_lines,
                                    const std::vector<std::string>& drop_lines,
                                    const DoorOptions& options, const DescriptorProbe& probe);

// A drop file of the other kinds, from its lines (line ends already taken off).
DoorInfoResult DoorInfoFromDropFile(DropType type, const std::vector<std::string>& lines,
                                    const DoorOptions& options, const DescriptorProbe& probe);

// The lines of a drop file's bytes: CR LF, LF or CR end a line, a DOS end-of-file mark ends the
// file. Empty with `refusal` set when the bytes are not a text file a board would write (a NUL,
// other control characters, a line longer than a board ever writes).
struct DropLinesResult {
  std::vector<std::string> lines;
  std::string refusal;
};
DropLinesResult SplitDropLines(std::string_view bytes, std::string_view file_name);

// The lines of our own door-information or drop file, as the door has always read them (CR LF, LF
// or CR end a line, a DOS end-of-file mark ends the file, every line kept as it is) and at most
// `most` of them kept; refused as SplitDropLines refuses a file no board or sysop writes (a control
// character in any line, a line longer than any board writes).
DropLinesResult SplitOwnLines(std::string_view bytes, std::string_view file_name, std::size_t most);

// Whether the lines of a file that is named like a board's drop file are in fact our own
// door-information file: five lines (blank ones after them aside), line 4 names a file that
// `exists`, line 5 is a speed or NO. A sysop of the modem days may have called his
// door-information file DOOR.SYS.
bool LooksLikeOwnDoorInfo(const std::vector<std::string>& lines,
                          const std::function<bool(const std::string&)>& exists);

}  // namespace dustmarrow
