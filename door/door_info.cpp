/*
 * Takes a board's file from its name to a type, from its bytes to checked lines, and from those
 * lines to one DoorInfo or a refusal. The steps are separate calls, made in that order by the
 * caller. For the board types read here, one FileReader is handed to the type's own reader, then
 * finishes the telnet choice and gives the result. Both splitters share one loop and differ in the
 * byte order mark, the limit on lines kept and the wording of a refusal.
 */
#include "door/door_info.h"

#include <filesystem>

#include "common/text.h"
#include "door/drop_reading.h"

namespace dustmarrow {

using drop_files::FileReader;
using drop_files::kLongestDropLine;

DropType DropTypeFromName(std::string_view path) {
  const std::string name = Upper(std::filesystem::path(std::string(path)).filename().string());
  if (name == "DOOR32.SYS") return DropType::kDoor32;
  if (name == "DOOR.SYS") return DropType::kDoorSys;
  if (name == "BBSDEV.DRP") return DropType::kBbsdev;
  // More than 11 characters leaves at least one between the 7 of DORINFO and the 4 of .DEF, and
  // keeps the positions below in range. DORINFO1.DEF has 12, so the part between is "1";
  // DORINFO.DEF has 11 and counts as our own file.
  if (name.size() > 11 && name.compare(0, 7, "DORINFO") == 0 &&
      name.compare(name.size() - 4, 4, ".DEF") == 0) {
    const std::string number = name.substr(7, name.size() - 11);
    bool alphanumeric = !number.empty();
    // Letters count as well as digits, and capitals are enough because the name was upper-cased
    // above.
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

DoorInfoResult DoorInfoFromDropFile(DropType type, const std::vector<std::string>& lines,
                                    const DoorOptions& options, const DescriptorProbe& probe) {
  FileReader r(type, lines, options, probe);
  switch (type) {
    case DropType::kDoor32:
      drop_files::ReadDoor32(r);
      break;
    case DropType::kDoorSys:
      drop_files::ReadDoorSys(r);
      break;
    case DropType::kDorInfo:
      drop_files::ReadDorInfo(r);
      break;
    case DropType::kDustmarrow:
      // Our own type returns at once, with no door-information lines, and so skips the Telnet and
      // Result steps below.
      return DoorInfoFromOwnFiles({}, lines, options, probe);
    case DropType::kBbsdev:
      // Its rules are about its bytes and the clock as well (bbsdev_drop.h).
      r.Refuse("BBSDEV.DRP is read from its bytes, not from lines split for the other files");
      break;
  }
  // This must follow the reader, which settles the caller's line; it runs after a refusal too.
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
    // Unsigned, so that bytes from 128 up are not taken for negative values and refused as control
    // characters.
    const auto c = static_cast<unsigned char>(bytes[i]);
    // Tested before the control characters, since 26 is one of them. Nothing after it is checked
    // or kept.
    if (c == 26) break;
    if (c == '\r' || c == '\n') {
      if (result.lines.size() < most) result.lines.push_back(std::move(line));
      ++number;
      // The string may have been moved from, which leaves its content unspecified, so it is
      // emptied before reuse.
      line.clear();
      open_line = false;
      // CR LF is skipped as one line end; otherwise each would add an empty line.
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      continue;
    }
    if (c < 32 && c != '\t') {
      result.lines.clear();
      result.refusal = std::string(file_name) + " line " + std::to_string(number + 1) +
                       " holds control characters: not " + std::string(not_what);
      return result;
    }
    // Checked before the character is added, so a line of exactly kLongestDropLine characters
    // passes.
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
  // A last line without a line end is kept, yet "A" with its line end gives one line, not two.
  if (open_line && result.lines.size() < most) result.lines.push_back(std::move(line));
  return result;
}

}  // namespace

DropLinesResult SplitDropLines(std::string_view bytes, std::string_view file_name) {
  // A board written for today's systems may start its text file with a UTF-8 byte order mark.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  // The largest std::size_t, so no line is dropped for the count.
  return SplitCheckedLines(bytes, file_name, static_cast<std::size_t>(-1),
                           "a drop file a board writes");
}

// A byte order mark is not removed here: its three bytes pass the checks and stay in the first
// line.
DropLinesResult SplitOwnLines(std::string_view bytes, std::string_view file_name,
                              std::size_t most) {
  return SplitCheckedLines(bytes, file_name, most, "a door file a board or sysop writes");
}

}  // namespace dustmarrow
