// Our own five-line door-information file and the 29-line drop file it names, read exactly as the
// door has always read them; and how a file under a board's name is told to be one of ours.
#include <algorithm>

#include "common/numbers.h"
#include "common/text.h"
#include "door/door_info.h"
#include "door/drop_reading.h"

namespace dustmarrow {

using drop_files::FileReader;
using drop_files::LineOf;
using drop_files::Quoted;
using drop_files::StandardAddresses;
using drop_files::WholeNumber;

namespace {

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

DoorInfoResult DoorInfoFromOwnFiles(const std::vector<std::string>& door_info_lines,
                                    const std::vector<std::string>& drop_lines,
                                    const DoorOptions& options, const DescriptorProbe& probe) {
  FileReader r(DropType::kDustmarrow, drop_lines, options, probe);
  DoorInfo& info = r.info();
  if (options.name_key == DoorOptions::NameKey::kAlias) {
    r.Refuse("--alias: the drop file names the caller only once, on line 1");
    return r.Result();
  }
  info.BbsName = options.bbs_name.value_or(LineOf(door_info_lines, 1));
  info.CallerName = LineOf(drop_lines, 1);
  // A tab in a name would jump on other callers' screens: it stands for a blank, as in the
  // board files.
  std::replace(info.CallerName.begin(), info.CallerName.end(), '\t', ' ');
  info.minutes_left = LineOf(drop_lines, 5);
  info.GraphicsMode = LineOf(drop_lines, 6);
  r.Note("caller: " + Quoted(info.CallerName) + " (drop file line 1)");
  r.Note("minutes left: " + Quoted(info.minutes_left) + " (drop file line 5)");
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
    info.addresses_from_def_file = info.PortName == "COM3" || info.PortName == "COM4";
    if (info.PortName == "COM1" || info.PortName == "COM2") {
      StandardAddresses(info.PortName == "COM1" ? 1 : 2, info);
    }
    const std::string speed_line = LineOf(door_info_lines, 5);
    info.port_speed = Upper(speed_line) == "NO" ? caller_speed : speed_line;
    const std::string word_length = LineOf(drop_lines, 27).substr(0, 1);
    if (word_length == "7") info.LineSettings = ",E,7,1,CS,DS,CD";
    if (word_length == "8") info.LineSettings = ",N,8,1,CS,DS,CD";
    info.SpeedText = caller_speed;
    r.Note("caller: on the serial port " + Quoted(info.PortName) + " at " +
           Quoted(info.port_speed) + " (drop file line 29)");
  }
  r.Telnet();
  return r.Result();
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
