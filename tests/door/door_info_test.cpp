// The board's files read into one DoorInfo: each format's fields, where the caller is, and the
// refusals, all from lines in memory and a table of what each descriptor is.
#include "door/door_info.h"

#include <gtest/gtest.h>

#include <map>

namespace dustmarrow {
namespace {

using Kind = LineRequest::Kind;

// Descriptors 0 and 1 the sysop's terminal unless a case says otherwise; the rest closed.
struct Descriptors {
  // Descriptor 2 is not in the map, so it counts as closed like any other that a case does not
  // name.
  std::map<int, DescriptorKind> kinds = {{0, DescriptorKind::kTerminal},
                                         {1, DescriptorKind::kTerminal}};
  DescriptorProbe Probe() const {
    // The map is copied into the function, so the probe stays valid when the struct is gone, and a
    // change made to kinds after the call is not seen by a probe already taken.
    return [kinds = kinds](int fd) {
      const auto it = kinds.find(fd);
      return it == kinds.end() ? DescriptorKind::kClosed : it->second;
    };
  }
};

// The fields of a DOOR32.SYS as text, sound as they stand, so a case changes only what it is
// about. The defaults name a socket, 2 with handle 7, but the default Descriptors have 7 closed,
// so a test that sets up no descriptor reads a caller on standard I/O.
struct Door32 {
  std::string comm = "2", handle = "7", baud = "38400", software = "Mystic";
  std::string real_name = "Wyatt Earp", handle_name = "Deadeye", minutes = "58";
  std::string emulation = "1", node = "3";
  std::size_t lines = 11;
  std::vector<std::string> Lines() const {
    std::vector<std::string> all = {comm,        handle, baud,    software,  "1", real_name,
                                    handle_name, "100",  minutes, emulation, node};
    // Cuts the file short from its end: with lines at 9 the minutes are still there, while
    // emulation and node are gone.
    all.resize(lines);
    return all;
  }
};

std::vector<std::string> DoorSys(const std::string& port, const std::string& baud,
                                 const std::string& graphics, std::size_t count = 52) {
  std::vector<std::string> lines(52, "0");
  lines[0] = port;
  lines[1] = baud;
  lines[3] = "2";  // node
  lines[9] = "Wyatt Earp";
  lines[18] = "45";
  lines[19] = graphics;
  lines[35] = "Deadeye";
  // Cut only now: the assignments above reach index 35, which a list shortened beforehand might
  // not have.
  lines.resize(count);
  return lines;
}

std::vector<std::string> DorInfo(const std::string& port, const std::string& speed,
                                 const std::string& first, const std::string& last,
                                 const std::string& graphics) {
  return {"Dry Gulch BBS", "Jed",    "Sysop", port, speed, "0", first, last,
          "Tombstone",     graphics, "250",   "30", "-1"};
}

// For files that must be accepted. An unexpected refusal is reported with its text, and a default
// DoorInfo is returned in place of the missing one, so the caller's checks fail one by one instead
// of reading an empty optional.
DoorInfo Read(DropType type, const std::vector<std::string>& lines, const DoorOptions& options = {},
              const Descriptors& descriptors = {}) {
  DoorInfoResult result = DoorInfoFromDropFile(type, lines, options, descriptors.Probe());
  EXPECT_TRUE(result.info) << result.refusal;
  return result.info.value_or(DoorInfo{});
}

// The counterpart of Read for files that must be refused. Tests search the returned text for a
// fragment; if the file was accepted after all, that is reported here.
std::string Refusal(DropType type, const std::vector<std::string>& lines,
                    const DoorOptions& options = {}, const Descriptors& descriptors = {}) {
  const DoorInfoResult result = DoorInfoFromDropFile(type, lines, options, descriptors.Probe());
  EXPECT_FALSE(result.info) << "accepted";
  return result.refusal;
}

// Only the last part of the path counts, and it has to match as a whole: MYDOOR.SYS,
// DOOR32.SYS.old and a directory called DOOR.SYS do not qualify. DORINFO needs something between
// the word and .DEF. Whatever matches no board's file is taken for the door's own format.
TEST(DropTypeFromName, ByTheFileNameInAnyCase) {
  struct {
    const char* path;
    DropType type;
  } const kCases[] = {
      {"DOOR32.SYS", DropType::kDoor32},     {"/bbs/node3/door32.sys", DropType::kDoor32},
      {"Door.Sys", DropType::kDoorSys},      {"/tmp/DOOR.SYS", DropType::kDoorSys},
      {"DORINFO1.DEF", DropType::kDorInfo},  {"dorinfo12.def", DropType::kDorInfo},
      {"DORINFOA.DEF", DropType::kDorInfo},  {"DORINFO.DEF", DropType::kDustmarrow},
      {"door.inf", DropType::kDustmarrow},   {"DOOR32.SYS.old", DropType::kDustmarrow},
      {"MYDOOR.SYS", DropType::kDustmarrow}, {"/etc/DOOR.SYS/info", DropType::kDustmarrow},
  };
  for (const auto& c : kCases) EXPECT_EQ(DropTypeFromName(c.path), c.type) << c.path;
}

// DOOR32.SYS line 1 and 2 and the options: where the caller is, and whether telnet is on.
TEST(Door32, WhereTheCallerIs) {
  DoorOptions socket_option;
  socket_option.line = DoorOptions::Line::kSocket;
  socket_option.socket = 9;
  DoorOptions stdio_option;
  stdio_option.line = DoorOptions::Line::kStdio;
  DoorOptions connect_option;
  connect_option.line = DoorOptions::Line::kConnect;
  connect_option.host = "127.0.0.1";
  connect_option.tcp_port = 5000;
  // Leaves the line itself to the drop file and only turns telnet off, unlike the three option
  // sets above, which each name a line.
  DoorOptions no_telnet;
  no_telnet.telnet = false;
  // Copied from stdio_option, so it asks for the line and telnet together. Standard I/O has no
  // telnet by default, and the row using this shows that the option can still turn it on.
  DoorOptions stdio_telnet = stdio_option;
  stdio_telnet.telnet = true;
  DoorOptions negotiate;
  negotiate.negotiate = true;

  struct {
    const char* name;
    std::string comm, handle;
    std::map<int, DescriptorKind> descriptors;
    DoorOptions options;
    bool local;
    Kind kind;
    // -1 means that the row makes no claim about the descriptor, as for standard I/O and
    // --connect; the loop then skips that check.
    int descriptor;
    bool telnet;
    // Given a default so that only the --negotiate row has to set it; the other rows check that
    // negotiation stays off unless asked for.
    bool negotiate = false;
  } const kCases[] = {
      {"0 is the caller on standard I/O", "0", "0", {}, {}, false, Kind::kStdio, -1, false},
      {"1 is the inherited serial line of line 2",
       "1",
       "5",
       {{5, DescriptorKind::kTerminal}},
       {},
       false,
       Kind::kInheritedSerial,
       5,
       false},
      {"2 with a connected socket",
       "2",
       "7",
       {{7, DescriptorKind::kConnectedSocket}},
       {},
       false,
       Kind::kSocket,
       7,
       true},
      {"2 with -1 is standard I/O", "2", "-1", {}, {}, false, Kind::kStdio, -1, false},
      {"2 with a closed handle is standard I/O", "2", "7", {}, {}, false, Kind::kStdio, -1, false},
      {"2 with a pipe is standard I/O",
       "2",
       "7",
       {{7, DescriptorKind::kOther}},
       {},
       false,
       Kind::kStdio,
       -1,
       false},
      {"2 with a listening socket is standard I/O",
       "2",
       "7",
       {{7, DescriptorKind::kOtherSocket}},
       {},
       false,
       Kind::kStdio,
       -1,
       false},
      {"--socket wins",
       "2",
       "-1",
       {{9, DescriptorKind::kConnectedSocket}},
       socket_option,
       false,
       Kind::kSocket,
       9,
       true},
      {"--stdio wins over a socket",
       "2",
       "7",
       {{7, DescriptorKind::kConnectedSocket}},
       stdio_option,
       false,
       Kind::kStdio,
       -1,
       false},
      {"--connect wins over a local game",
       "0",
       "0",
       {},
       connect_option,
       false,
       Kind::kConnect,
       -1,
       false},
      {"--no-telnet on the socket",
       "2",
       "7",
       {{7, DescriptorKind::kConnectedSocket}},
       no_telnet,
       false,
       Kind::kSocket,
       7,
       false},
      {"--telnet on standard I/O", "2", "-1", {}, stdio_telnet, false, Kind::kStdio, -1, true},
      {"--negotiate on the socket",
       "2",
       "7",
       {{7, DescriptorKind::kConnectedSocket}},
       negotiate,
       false,
       Kind::kSocket,
       7,
       true,
       true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Door32 file;
    file.comm = c.comm;
    file.handle = c.handle;
    Descriptors descriptors;
    // Laid over the defaults, so descriptors 0 and 1 stay the sysop's terminal unless a row names
    // them.
    for (const auto& [fd, kind] : c.descriptors) descriptors.kinds[fd] = kind;
    const DoorInfo info = Read(DropType::kDoor32, file.Lines(), c.options, descriptors);
    EXPECT_EQ(info.LocalMode, c.local);
    if (c.local) {
      EXPECT_EQ(info.SpeedText, "Local");
      continue;
    }
    EXPECT_EQ(info.line.kind, c.kind);
    if (c.descriptor >= 0) {
      EXPECT_EQ(info.line.descriptor, c.descriptor);
    }
    // Without an option, telnet is on for a socket and off for standard I/O, the serial line and
    // --connect. A handle that falls back to standard I/O thus loses telnet as well, although the
    // file said 2.
    EXPECT_EQ(info.line.telnet, c.telnet);
    EXPECT_EQ(info.line.negotiate, c.negotiate);
    if (c.kind == Kind::kConnect) {
      EXPECT_EQ(info.line.host, "127.0.0.1");
      EXPECT_EQ(info.line.tcp_port, 5000);
    }
  }
}

TEST(Door32, TheCallersValues) {
  const DoorInfo info = Read(DropType::kDoor32, Door32{}.Lines());
  // The handle is preferred to the real name when no option chooses between them.
  EXPECT_EQ(info.CallerName, "Deadeye");
  EXPECT_EQ(info.minutes_left, "58");
  EXPECT_EQ(info.GraphicsMode, "COLOR");
  EXPECT_EQ(info.SpeedText, "38400");
  EXPECT_EQ(info.BbsName, "Mystic");
  EXPECT_EQ(info.node, 3);
  EXPECT_FALSE(info.chosen.empty());

  // The rows hold what is expected; the files and options are altered below by index. Adding or
  // moving a row means renumbering those lines, or a change will land on another case.
  struct {
    const char* name;
    Door32 file;
    DoorOptions options;
    std::string caller, graphics, bbs, speed, minutes;
    int node;
  } kCases[] = {
      {"no handle: the real name", {}, {}, "Wyatt Earp", "COLOR", "Mystic", "38400", "58", 3},
      {"plain text", {}, {}, "Deadeye", "MONO", "Mystic", "38400", "58", 3},
      {"no emulation line", {}, {}, "Deadeye", "MONO", "Mystic", "38400", "58", 3},
      {"--real-name", {}, {}, "Wyatt Earp", "COLOR", "Mystic", "38400", "58", 3},
      {"--bbs and --node", {}, {}, "Deadeye", "COLOR", "Dry Gulch", "38400", "58", 12},
      {"no board name, no speed", {}, {}, "Deadeye", "COLOR", "the BBS", "", "30", 3},
      {"ANSI emulation 2 and up", {}, {}, "Deadeye", "COLOR", "Mystic", "38400", "58", 0},
      {"a tab in a name is a blank", {}, {}, "Dead eye", "COLOR", "Dry  Gulch", "38400", "58", 3},
  };
  kCases[0].file.handle_name = "";
  kCases[1].file.emulation = "0";
  kCases[2].file.lines = 9;
  // This changes the expected value, not the file: the 3 in the row gives way to 0. The same is
  // done nowhere else in this list.
  kCases[2].node = 0;
  kCases[3].options.name_key = DoorOptions::NameKey::kRealName;
  kCases[4].options.bbs_name = "Dry Gulch";
  // The file still says node 3, so 12 shows that the option outranks it.
  kCases[4].options.node = 12;
  kCases[5].file.software = "";
  // A speed of 0 is shown as no speed at all, not as the digit. The empty software line likewise
  // yields the stand-by name "the BBS", and the minutes lose the blanks around them.
  kCases[5].file.baud = "0";
  kCases[5].file.minutes = " 30 ";
  kCases[6].file.emulation = "2";
  // A node that is no number quietly becomes 0, whereas an unreadable emulation gets the file
  // refused in the next test.
  kCases[6].file.node = "none";
  kCases[7].file.handle_name = "Dead\teye";
  // The tab and the blank after it give two blanks: each tab is replaced by itself, and blanks in
  // a row are not merged.
  kCases[7].file.software = "Dry\t Gulch";
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const DoorInfo read = Read(DropType::kDoor32, c.file.Lines(), c.options);
    EXPECT_EQ(read.CallerName, c.caller);
    EXPECT_EQ(read.GraphicsMode, c.graphics);
    EXPECT_EQ(read.BbsName, c.bbs);
    EXPECT_EQ(read.SpeedText, c.speed);
    EXPECT_EQ(read.minutes_left, c.minutes);
    EXPECT_EQ(read.node, c.node);
  }
}

// Each refusal has to name its culprit, the file's line or the option, so that a sysop knows what
// to correct. As above, rows are altered by index after the table and the two must be kept in
// step.
TEST(Door32, MalformedFilesAndContradictionsAreRefusedByName) {
  struct {
    const char* name;
    Door32 file;
    DoorOptions options;
    std::map<int, DescriptorKind> descriptors;
    const char* refusal;
  } kCases[] = {
      {"comm type 3", {}, {}, {}, "DOOR32.SYS line 1: the comm type \"3\" is not 0"},
      {"only one line", {}, {}, {}, "DOOR32.SYS has no line 2"},
      {"handle not a number", {}, {}, {}, "DOOR32.SYS line 2: the handle \"x7\""},
      {"no minutes line", {}, {}, {}, "DOOR32.SYS has no line 9 (the minutes left)"},
      {"negative minutes", {}, {}, {}, "line 9: the minutes left \"-5\" are not a number"},
      {"huge minutes", {}, {}, {}, "the minutes left \"1e40\""},
      {"too many minutes", {}, {}, {}, "the minutes left \"100000\""},
      {"no name at all", {}, {}, {}, "the caller's name is empty"},
      {"--alias without a handle", {}, {}, {}, "DOOR32.SYS line 7: the caller's name is empty"},
      {"emulation garbage", {}, {}, {}, "DOOR32.SYS line 10: the emulation \"ansi\""},
      {"a local caller with standard input closed",
       {},
       {},
       {{0, DescriptorKind::kClosed}},
       "DOOR32.SYS line 1 says 0, local, read as a caller on standard I/O without the sysop's "
       "keys: the caller is on standard I/O, but standard input is not open"},
      {"a serial handle that is not open", {}, {}, {}, "descriptor 5 is not open"},
      {"--socket on a closed descriptor", {}, {}, {}, "--socket 9: descriptor 9 is not open"},
      {"--socket on a pipe", {}, {}, {{9, DescriptorKind::kOther}}, "descriptor 9 is not a socket"},
      {"--socket unconnected",
       {},
       {},
       {{9, DescriptorKind::kOtherSocket}},
       "descriptor 9 is a socket without a connection"},
      {"standard I/O closed", {}, {}, {{0, DescriptorKind::kClosed}}, "standard input is not open"},
      {"--negotiate on standard I/O", {}, {}, {}, "--negotiate"},
      {"--negotiate for a local caller", {}, {}, {}, "--negotiate: only the door's own telnet"},
  };
  kCases[0].file.comm = "3";
  kCases[1].file.lines = 1;
  kCases[2].file.handle = "x7";
  kCases[3].file.lines = 8;
  kCases[4].file.minutes = "-5";
  // Digits only are a count of minutes, so the exponent form is refused. The next row's 100000 is
  // all digits but too large, and is refused too, whereas MinutesBeyondADayAreCutToADay has 15180
  // accepted and cut.
  kCases[5].file.minutes = "1e40";
  kCases[6].file.minutes = "100000";
  kCases[7].file.real_name = "";
  // A name of blanks counts as empty. Both names have to go for this refusal, since an empty
  // handle alone falls back to the real name.
  kCases[7].file.handle_name = " ";
  kCases[8].file.handle_name = "";
  // With --alias the real name, still Wyatt Earp here, must not step in for the missing handle:
  // the sysop asked for the handle, so its line is named in the refusal.
  kCases[8].options.name_key = DoorOptions::NameKey::kAlias;
  kCases[9].file.emulation = "ansi";
  // Comm type 0 becomes standard I/O, and this row closes standard input. The message explains how
  // the line was read before it says what is wrong, as the file itself speaks of a local caller.
  kCases[10].file.comm = "0";
  kCases[11].file.comm = "1";
  // Descriptor 5 is not in the row's table and so is closed. A serial handle has no fallback,
  // unlike a socket's handle, which then becomes standard I/O.
  kCases[11].file.handle = "5";
  kCases[12].options.line = DoorOptions::Line::kSocket;
  kCases[12].options.socket = 9;
  kCases[13].options = kCases[12].options;
  kCases[14].options = kCases[12].options;
  kCases[15].file.handle = "-1";
  kCases[16].file.handle = "-1";
  // Negotiation belongs to the door's own telnet, which is off on standard I/O, so the request is
  // refused rather than ignored. Case 17 checks the same for comm type 0.
  kCases[16].options.negotiate = true;
  kCases[17].file.comm = "0";
  kCases[17].options.negotiate = true;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Descriptors descriptors;
    for (const auto& [fd, kind] : c.descriptors) descriptors.kinds[fd] = kind;
    const std::string refusal = Refusal(DropType::kDoor32, c.file.Lines(), c.options, descriptors);
    EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
    EXPECT_EQ(refusal.find('\n'), std::string::npos) << "one line";
  }
}

// The first line of a DOOR.SYS names a port, not a descriptor: COM0 is the caller on standard I/O,
// other COM numbers a serial port. Graphics are colour for GR and RIP, and plain for NG, 7E and an
// empty line.
TEST(DoorSys, PortsNamesAndGraphics) {
  struct {
    const char* name;
    std::vector<std::string> lines;
    DoorOptions options;
    bool local;
    Kind kind;
    const char* port;
    const char* settings;
    // The usual PC addresses of the modem control and status registers, 4 and 6 above the port's
    // base. COM1 at 1016 gives 1020 and 1022, COM3 at 1000 gives 1004 and 1006. Without a serial
    // port both stay 0.
    int control, status;
    const char* caller;
    const char* graphics;
  } kCases[] = {
      {"COM0: is the caller on standard I/O",
       DoorSys("COM0:", "0", "GR"),
       {},
       false,
       Kind::kStdio,
       "",
       "",
       0,
       0,
       "Deadeye",
       "COLOR"},
      {"COM1: is the serial port",
       DoorSys("COM1:", "57600", "GR"),
       {},
       false,
       Kind::kSerialPort,
       "COM1",
       ",N,8,1,CS,DS,CD",
       1020,
       1022,
       "Deadeye",
       "COLOR"},
      {"COM3 without colon",
       DoorSys("com3", "19200", "NG"),
       {},
       false,
       Kind::kSerialPort,
       "COM3",
       ",N,8,1,CS,DS,CD",
       1004,
       1006,
       "Deadeye",
       "MONO"},
      {"--stdio for a telnet caller",
       DoorSys("COM1:", "57600", "7E"),
       {},
       false,
       Kind::kStdio,
       "",
       "",
       0,
       0,
       "Deadeye",
       "MONO"},
      {"the 31-line form has no handle",
       DoorSys("COM0:", "0", "", 31),
       {},
       false,
       Kind::kStdio,
       "",
       "",
       0,
       0,
       "Wyatt Earp",
       "MONO"},
      {"--real-name",
       DoorSys("COM0:", "0", "RIP"),
       {},
       false,
       Kind::kStdio,
       "",
       "",
       0,
       0,
       "Wyatt Earp",
       "COLOR"},
  };
  // The file still names COM1 at 57600, so the empty port, settings and addresses show that
  // --stdio clears everything about the serial port.
  kCases[3].options.line = DoorOptions::Line::kStdio;
  kCases[5].options.name_key = DoorOptions::NameKey::kRealName;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const DoorInfo info = Read(DropType::kDoorSys, c.lines, c.options);
    EXPECT_EQ(info.LocalMode, c.local);
    EXPECT_EQ(info.CallerName, c.caller);
    EXPECT_EQ(info.GraphicsMode, c.graphics);
    EXPECT_EQ(info.minutes_left, "45");
    EXPECT_EQ(info.node, 2);
    EXPECT_EQ(info.BbsName, "the BBS");
    if (c.local) continue;
    EXPECT_EQ(info.line.kind, c.kind);
    // The name is brought to one form, upper case and without the colon: "com3" becomes COM3 and
    // "COM1:" becomes COM1.
    EXPECT_EQ(info.PortName, c.port);
    EXPECT_EQ(info.LineSettings, c.settings);
    EXPECT_EQ(info.ModemControlPort, c.control);
    EXPECT_EQ(info.ModemStatusPort, c.status);
    // True for a serial port taken from a board's file. For the door's own files OwnDoorFiles
    // expects the opposite, with the addresses marked as coming from the def file.
    EXPECT_EQ(info.port_guessable, c.kind == Kind::kSerialPort);
    if (c.kind == Kind::kSerialPort) {
      EXPECT_EQ(info.port_speed, c.lines[1]);
    }
  }

  DoorOptions alias;
  alias.name_key = DoorOptions::NameKey::kAlias;
  EXPECT_NE(Refusal(DropType::kDoorSys, DoorSys("COM0:", "0", "GR", 31), alias).find("--alias"),
            std::string::npos);
  EXPECT_NE(Refusal(DropType::kDoorSys, DoorSys("LPT1:", "0", "GR")).find("DOOR.SYS line 1"),
            std::string::npos);
  // A port's number is digits: a sign makes no port of it.
  for (const char* port : {"COM+1:", "COM-0:", "COM+:"}) {
    EXPECT_NE(Refusal(DropType::kDoorSys, DoorSys(port, "0", "GR")).find("DOOR.SYS line 1"),
              std::string::npos)
        << port;
  }
  // A serial port cannot do without a speed. The COM0 rows pass with "0" because no port is to be
  // opened for them.
  EXPECT_NE(Refusal(DropType::kDoorSys, DoorSys("COM2:", "fast", "GR")).find("no speed"),
            std::string::npos);
  EXPECT_NE(Refusal(DropType::kDoorSys, DoorSys("COM1:", "2400", "GR", 18)).find("no line 19"),
            std::string::npos);
  Descriptors piped;
  piped.kinds[0] = DescriptorKind::kOther;
  // A pipe will do as standard input for a caller; only a closed one is refused.
  EXPECT_EQ(Read(DropType::kDoorSys, DoorSys("COM0:", "0", "GR"), {}, piped).line.kind,
            Kind::kStdio);
}

TEST(DorInfo, PortsNamesAndGraphics) {
  struct {
    const char* name;
    std::vector<std::string> lines;
    bool local;
    const char* settings;
    const char* speed;
    const char* caller;
    const char* graphics;
  } const kCases[] = {
      {"COM0 is the caller on standard I/O", DorInfo("COM0", "0 BAUD,N,8,1", "WYATT", "EARP", "1"),
       false, ",N,8,1,CS,DS,CD", "", "WYATT EARP", "COLOR"},
      {"COM1 with its settings", DorInfo("COM1", "57600 BAUD,N,8,1", "Wyatt", "Earp", "0"), false,
       ",N,8,1,CS,DS,CD", "57600", "Wyatt Earp", "MONO"},
      {"even parity", DorInfo("COM2", "2400 BAUD,E,7,1", "Wyatt", "", "2"), false,
       ",E,7,1,CS,DS,CD", "2400", "Wyatt", "COLOR"},
      {"a one-word name on both lines",
       DorInfo("COM1", "57600 BAUD,N,8,1", "Deadeye", "Deadeye", "1"), false, ",N,8,1,CS,DS,CD",
       "57600", "Deadeye", "COLOR"},
      {"settings it cannot read", DorInfo("COM1", "9600", "Wyatt", "Earp", "1"), false,
       ",N,8,1,CS,DS,CD", "9600", "Wyatt Earp", "COLOR"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const DoorInfo info = Read(DropType::kDorInfo, c.lines);
    EXPECT_EQ(info.LocalMode, c.local);
    EXPECT_EQ(info.BbsName, "Dry Gulch BBS");
    EXPECT_EQ(info.CallerName, c.caller);
    EXPECT_EQ(info.GraphicsMode, c.graphics);
    EXPECT_EQ(info.SpeedText, c.speed);
    EXPECT_EQ(info.minutes_left, "30");
    if (!c.local) {
      EXPECT_EQ(info.LineSettings, c.settings);
    }
  }
  DoorOptions alias;
  alias.name_key = DoorOptions::NameKey::kAlias;
  // This format has one name for the caller, with nothing to say whether it is a handle, so
  // --alias cannot be met and must not pass silently.
  EXPECT_NE(Refusal(DropType::kDorInfo, DorInfo("COM0", "0", "A", "B", "1"), alias)
                .find("names the caller only once"),
            std::string::npos);
  EXPECT_NE(Refusal(DropType::kDorInfo, DorInfo("COM0", "0", "A", "B", "lots")).find("line 10"),
            std::string::npos);
  std::vector<std::string> short_file = DorInfo("COM0", "0", "A", "B", "1");
  short_file.resize(11);
  EXPECT_NE(Refusal(DropType::kDorInfo, short_file).find("no line 12"), std::string::npos);
}

TEST(OwnDoorFiles, ReadAsEverWithTheOptionsOnTop) {
  std::vector<std::string> drop(35);
  drop[0] = "John Smith";
  drop[1] = "3";
  drop[4] = "60";
  drop[5] = "COLOR";
  drop[26] = "8";
  drop[28] = "COM3";
  const std::vector<std::string> door_info = {"Dry Gulch", "0", "0", "DROP.DAT", "NO"};
  const Descriptors descriptors;

  DoorInfoResult serial = DoorInfoFromOwnFiles(door_info, drop, {}, descriptors.Probe());
  ASSERT_TRUE(serial.info);
  EXPECT_EQ(serial.info->line.kind, Kind::kSerialPort);
  EXPECT_EQ(serial.info->PortName, "COM3");
  EXPECT_TRUE(serial.info->addresses_from_def_file);
  // A port from the door's own files has its addresses from the def file, so they must not be
  // guessed from its name, as they may be for a board's DOOR.SYS.
  EXPECT_FALSE(serial.info->port_guessable);
  // Neither file holds the text 9600, so the speed is worked out by the reader and not copied from
  // a line.
  EXPECT_EQ(serial.info->port_speed, "9600");
  EXPECT_EQ(serial.info->LineSettings, ",N,8,1,CS,DS,CD");
  EXPECT_EQ(serial.info->BbsName, "Dry Gulch");

  DoorOptions stdio;
  stdio.line = DoorOptions::Line::kStdio;
  stdio.bbs_name = "Boot Hill";
  const DoorInfoResult on_stdio = DoorInfoFromOwnFiles(door_info, drop, stdio, descriptors.Probe());
  ASSERT_TRUE(on_stdio.info);
  EXPECT_EQ(on_stdio.info->line.kind, Kind::kStdio);
  // The speed shown is still that of the file although the port is gone; the options change the
  // line and the board's name and leave the rest as read.
  EXPECT_EQ(on_stdio.info->SpeedText, "9600");
  EXPECT_EQ(on_stdio.info->BbsName, "Boot Hill");
  EXPECT_EQ(on_stdio.info->PortName, "");

  DoorOptions alias;
  alias.name_key = DoorOptions::NameKey::kAlias;
  EXPECT_FALSE(DoorInfoFromOwnFiles(door_info, drop, alias, descriptors.Probe()).info);
}

TEST(SplitDropLines, LineEndsAndWhatNoBoardWrites) {
  struct {
    const char* name;
    // The NUL row gives its length, 8, because a plain literal would end at the NUL. The byte
    // order mark is a literal of its own since a hex escape swallows any hex digit after it, and
    // the 2 that follows is one.
    std::string bytes;
    std::vector<std::string> lines;
    const char* refusal;
  } const kCases[] = {
      {"CR LF", "a\r\nb\r\n", {"a", "b"}, ""},
      {"LF", "a\nb\n", {"a", "b"}, ""},
      {"CR", "a\rb", {"a", "b"}, ""},
      {"empty lines kept", "a\r\n\r\nc", {"a", "", "c"}, ""},
      {"end-of-file mark", "a\r\n\x1a garbage", {"a"}, ""},
      {"tabs and code page 437", "Jos\x82\tA\r\n", {"Jos\x82\tA"}, ""},
      {"empty", "", {}, ""},
      {"a byte order mark",
       "\xEF\xBB\xBF"
       "2\r\n-1\r\n",
       {"2", "-1"},
       ""},
      {"a NUL", std::string("a\r\nb\0c\r\n", 8), {}, "DOOR32.SYS line 2 holds control characters"},
      {"an escape", "a\x1b[2J\r\n", {}, "line 1 holds control characters"},
      {"a long line", "x\r\n" + std::string(1025, 'y'), {}, "line 2 is longer than 1024"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const DropLinesResult result = SplitDropLines(c.bytes, "DOOR32.SYS");
    // A refusal leaves no lines at all: in the long-line row the sound first line "x" is dropped
    // too, so a caller cannot go on with half a file. 1025 characters are one more than allowed.
    EXPECT_EQ(result.lines, c.lines);
    // Kept apart because an empty fragment is found in any text: searching for it would let a
    // refused file pass as accepted.
    if (*c.refusal == '\0') {
      EXPECT_EQ(result.refusal, "");
    } else {
      EXPECT_NE(result.refusal.find(c.refusal), std::string::npos) << result.refusal;
    }
  }
}

// A board's pseudo-terminal is a terminal like the sysop's: a drop file that says "local" must
// never give its caller the sysop's keys (the shell among them). Each kind is the caller on
// standard I/O, whatever standard input is; only our own drop file's line 28 LOCAL is still a local
// game.
TEST(LocalDropFiles, AreTheCallerOnStandardIoWhateverStandardInputIs) {
  // Both values are 0, which in the modem days meant a game at the sysop's keyboard and is the
  // case most easily mistaken for one.
  Door32 door32;
  door32.comm = "0";
  door32.handle = "0";
  struct {
    const char* name;
    DropType type;
    std::vector<std::string> lines;
  } const kFiles[] = {
      {"DOOR32.SYS comm type 0", DropType::kDoor32, door32.Lines()},
      {"DOOR.SYS COM0:", DropType::kDoorSys, DoorSys("COM0:", "0", "GR")},
      {"DORINFO1.DEF COM0", DropType::kDorInfo, DorInfo("COM0", "0 BAUD,N,8,1", "A", "B", "1")},
  };
  for (const auto& file : kFiles) {
    // All three are open descriptors, and none may change the result. The terminal matters most,
    // since it is what the sysop's own keyboard looks like.
    for (const DescriptorKind input :
         {DescriptorKind::kTerminal, DescriptorKind::kOther, DescriptorKind::kConnectedSocket}) {
      SCOPED_TRACE(std::string(file.name) + " with standard input " +
                   std::to_string(static_cast<int>(input)));
      Descriptors descriptors;
      descriptors.kinds[0] = input;
      const DoorInfo info = Read(file.type, file.lines, {}, descriptors);
      EXPECT_FALSE(info.LocalMode);
      EXPECT_EQ(info.line.kind, Kind::kStdio);
      EXPECT_FALSE(info.line.telnet);
      // "Local" is the speed text of a game at the keyboard, so it would give a caller out as the
      // sysop even with LocalMode off.
      EXPECT_NE(info.SpeedText, "Local");
      EXPECT_FALSE(info.own_way);
    }
    // The one state of standard input that does matter: with nobody able to type, the file is
    // refused and not turned into a local game.
    Descriptors closed;
    closed.kinds[0] = DescriptorKind::kClosed;
    EXPECT_NE(Refusal(file.type, file.lines, {}, closed).find("standard input is not open"),
              std::string::npos);
  }

  std::vector<std::string> drop(29, "0");
  drop[0] = "John Smith";
  drop[4] = "30";
  drop[27] = "LOCAL";
  const DoorInfoResult own = DoorInfoFromOwnFiles({"Dry Gulch", "0", "0", "DROP.DAT", "NO"}, drop,
                                                  {}, Descriptors{}.Probe());
  ASSERT_TRUE(own.info);
  EXPECT_TRUE(own.info->LocalMode);
  EXPECT_TRUE(own.info->own_way);
}

// No board means more than a day: a count beyond is cut to a day, and --verbose says so.
TEST(DropFiles, MinutesBeyondADayAreCutToADay) {
  // A day is 24 * 60 = 1440 minutes. 1441 is the first count to be cut, and 1440 itself passes
  // without a note. A count of 0 is kept, not taken for a missing value.
  struct {
    const char* minutes;
    const char* kept;
    bool cut;
  } const kCases[] = {
      {"15180", "1440", true}, {"1441", "1440", true}, {"1440", "1440", false}, {"0", "0", false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.minutes);
    Door32 door32;
    door32.minutes = c.minutes;
    std::vector<std::string> door_sys = DoorSys("COM1:", "57600", "GR");
    door_sys[18] = c.minutes;
    // The same counts go through both formats, so the limit cannot hold for one and be forgotten
    // for the other.
    for (const auto& [type, lines] :
         {std::pair{DropType::kDoor32, door32.Lines()}, std::pair{DropType::kDoorSys, door_sys}}) {
      const DoorInfo info = Read(type, lines);
      EXPECT_EQ(info.minutes_left, c.kept);
      bool said = false;
      for (const std::string& chosen : info.chosen)
        said = said || chosen.find("more than a day") != std::string::npos;
      // Checked both ways: a cut has to leave its note among the choices, and a count that was
      // kept must not claim one.
      EXPECT_EQ(said, c.cut);
    }
  }
}

// The line that sends the caller back names the board program where the file says which; only
// our own files read the modem days' way keep that line as it was.
TEST(DropFiles, TheBoardSoftwareAndTheOldWay) {
  Door32 door32;
  // Blanks at the ends go and the tab becomes a blank, as in the other texts of a drop file.
  door32.software = " Synchronet\t3 ";
  EXPECT_EQ(Read(DropType::kDoor32, door32.Lines()).board_software, "Synchronet 3");
  door32.software = "";
  // An empty software line stays empty here, although BbsName then gets its stand-by "the BBS": no
  // program may be named that the file does not name.
  EXPECT_EQ(Read(DropType::kDoor32, door32.Lines()).board_software, "");
  EXPECT_EQ(Read(DropType::kDoorSys, DoorSys("COM1:", "57600", "GR")).board_software, "");
  EXPECT_EQ(Read(DropType::kDorInfo, DorInfo("COM1", "9600", "A", "B", "1")).board_software, "");
  EXPECT_FALSE(Read(DropType::kDoor32, Door32{}.Lines()).own_way);

  std::vector<std::string> drop(29, "0");
  // The door's own files have tabs in a name turned into blanks too, as the check of CallerName
  // below shows.
  drop[0] = "John\tSmith";
  drop[28] = "COM1";
  const std::vector<std::string> door_info = {"Dry Gulch", "0", "0", "DROP.DAT", "NO"};
  const DoorInfoResult serial = DoorInfoFromOwnFiles(door_info, drop, {}, Descriptors{}.Probe());
  ASSERT_TRUE(serial.info);
  EXPECT_TRUE(serial.info->own_way);
  EXPECT_EQ(serial.info->CallerName, "John Smith");
  DoorOptions stdio;
  stdio.line = DoorOptions::Line::kStdio;
  const DoorInfoResult on_stdio =
      DoorInfoFromOwnFiles(door_info, drop, stdio, Descriptors{}.Probe());
  ASSERT_TRUE(on_stdio.info);
  // The same two files, but --stdio takes the caller off the serial port, and with it goes the old
  // way. Being the door's own files is thus not enough to set own_way.
  EXPECT_FALSE(on_stdio.info->own_way);
}

// Our own files keep every byte of a sound line (a byte order mark is no board's here), and are
// refused for what a damaged or planted file holds: a control character anywhere, an endless line.
TEST(SplitOwnLines, KeepsSoundLinesAndRefusesWhatNoFileHolds) {
  std::string forty;
  // Forty sound lines, five more than the limit passed below. With the bell appended they make the
  // bad line number 41, which shows that the lines beyond the limit are still checked although
  // they are not kept.
  for (int i = 1; i <= 40; ++i) forty += std::to_string(i) + "\r\n";
  struct {
    const char* name;
    std::string bytes;
    std::size_t lines;  // kept
    const char* first;
    const char* refusal;
  } const kCases[] = {
      {"CR LF", "John Smith\r\n3\r\n", 2, "John Smith", ""},
      {"a byte order mark is kept", "\xEF\xBB\xBFJohn\r\n", 1, "\xEF\xBB\xBFJohn", ""},
      {"at most 35 kept", forty, 35, "1", ""},
      {"end-of-file mark", "a\r\n\x1a\x1b[2J", 1, "a", ""},
      {"a window title in the name", "\x1b]0;pwned\a\x1b[2J\r\n", 0, "",
       "DROP.DAT line 1 holds control"},
      {"a bell past the kept lines", forty + "\a\r\n", 0, "", "line 41 holds control"},
      {"a NUL", std::string("a\0", 2), 0, "", "line 1 holds control"},
      {"an endless line", std::string(2000, 'x'), 0, "", "line 1 is longer than 1024"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // 35 limits only how many lines are returned. An end-of-file mark, however, ends the reading:
    // the escape sequence after it in the table causes no refusal.
    const DropLinesResult result = SplitOwnLines(c.bytes, "DROP.DAT", 35);
    EXPECT_EQ(result.lines.size(), c.lines);
    // Refused rows return no lines, so looking at the first one without this check would read past
    // the end.
    if (!result.lines.empty()) {
      EXPECT_EQ(result.lines[0], c.first);
    }
    if (*c.refusal == '\0') {
      EXPECT_EQ(result.refusal, "");
    } else {
      EXPECT_NE(result.refusal.find(c.refusal), std::string::npos) << result.refusal;
    }
  }
}

// A door-information file under a board drop file's name: its line 4 must name a file that is
// there and line 5 be a speed or NO.
TEST(LooksLikeOwnDoorInfo, ByItsLinesFourAndFive) {
  const auto exists = [](const std::string& path) { return path == "DROP.DAT"; };
  struct {
    const char* name;
    std::vector<std::string> lines;
    bool own;
  } const kCases[] = {
      {"NO", {"Dry Gulch", "0", "0", "DROP.DAT", "NO"}, true},
      {"no in lower case", {"Dry Gulch", "0", "0", "DROP.DAT", "no"}, true},
      {"a speed", {"Dry Gulch", "0", "0", "DROP.DAT", "9600"}, true},
      {"a drop file that is not there", {"Dry Gulch", "0", "0", "GONE.DAT", "NO"}, false},
      {"no speed", {"Dry Gulch", "0", "0", "DROP.DAT", "fast"}, false},
      {"four lines", {"Dry Gulch", "0", "0", "DROP.DAT"}, false},
      {"a DORINFO1.DEF", DorInfo("COM1", "9600 BAUD,N,8,1", "A", "B", "1"), false},
      {"a DOOR.SYS", DoorSys("COM1:", "57600", "GR"), false},
      {"blank lines after the five", {"Dry Gulch", "0", "0", "DROP.DAT", "NO", "", " "}, true},
      {"a DOOR32.SYS whose board software is a file here",
       {"2", "7", "38400", "DROP.DAT", "1", "Wyatt Earp", "Deadeye", "100", "58", "1", "3"},
       false},
  };
  for (const auto& c : kCases) EXPECT_EQ(LooksLikeOwnDoorInfo(c.lines, exists), c.own) << c.name;
}

}  // namespace
}  // namespace dustmarrow
