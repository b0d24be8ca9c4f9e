// The helpers of the board files' readers, and the fields every board file has somewhere.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "common/text.h"
#include "common/whole_number.h"
#include "door/drop_reading.h"

namespace dustmarrow::drop_files {
namespace {

// Minutes beyond this are a damaged field, not a generous board: 99999 minutes is over two months.
constexpr long kMostMinutes = 99999;
// No board means more than a day for one visit: WWIV's DOOR32.SYS writes seconds on the minutes
// line, and a caller with 253 minutes would get 15180. Such a count is cut to a day.
constexpr long kMinutesOfADay = 24 * 60;

// The digits a line starts with ("57600 BAUD,N,8,1" gives 57600), or nothing.
std::optional<long> LeadingNumber(std::string_view text) {
  text = TrimLeft(text);
  std::size_t digits = 0;
  // Nine digits at most, so the value fits even a 32-bit long. A longer run is cut, not rejected:
  // "1234567890" gives 123456789.
  while (digits < text.size() && digits < 9 && text[digits] >= '0' && text[digits] <= '9') {
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  return WholeNumber(text.substr(0, digits));
}

}  // namespace

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

// The pointer leads into `lines` itself, so it holds only while that vector is alive and
// unchanged. Number 0 gives null, as does one past the end.
const std::string* LineAt(const std::vector<std::string>& lines, std::size_t number) {
  return number >= 1 && number <= lines.size() ? &lines[number - 1] : nullptr;
}

std::string LineOf(const std::vector<std::string>& lines, std::size_t number) {
  const std::string* line = LineAt(lines, number);
  return line != nullptr ? *line : std::string();
}

std::optional<long> WholeNumber(std::string_view text) {
  // The qualified name reaches the common parser; unqualified, the call would find this function
  // instead. The limits passed are those of long, so the cast below cannot lose anything.
  const std::optional<std::int64_t> value = dustmarrow::WholeNumber(
      text, std::numeric_limits<long>::min(), std::numeric_limits<long>::max(),
      {.blanks_around = true, .sign = true});
  if (!value) return std::nullopt;
  return static_cast<long>(*value);
}

std::string Graphics(bool colour) {
  return colour ? "COLOR" : "MONO";
}

std::optional<int> ComNumber(std::string_view text) {
  std::string port = Upper(Trim(text));
  // The colon goes before the length is checked, so that "com12:" becomes the five characters
  // "COM12" and passes, while "COM:" becomes "COM" and fails for want of a digit.
  if (!port.empty() && port.back() == ':') port.pop_back();
  if (port.size() < 4 || port.size() > 5 || port.compare(0, 3, "COM") != 0) return std::nullopt;
  // The port's number has no sign: "COM+1" is no port a board names.
  const std::optional<std::int64_t> number =
      dustmarrow::WholeNumber(port.substr(3), 0, 99, {.blanks_around = true});
  if (!number) return std::nullopt;
  return static_cast<int>(*number);
}

void StandardAddresses(int port, DoorInfo& info) {
  constexpr int kBases[] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
  // Other ports leave both fields of `info` as they were. Port 1 gives 0x3FC for control and 0x3FE
  // for status.
  if (port < 1 || port > 4) return;
  info.ModemControlPort = kBases[port - 1] + 4;
  info.ModemStatusPort = kBases[port - 1] + 6;
}
DoorInfoResult FileReader::Result() {
  if (refused()) return {std::nullopt, refusal_};
  // The gathered info is moved out, so Result is to be called once, after the reader has finished.
  return {std::move(info_), {}};
}

void FileReader::Refuse(const std::string& text) {
  // The first refusal is kept, so a reader may go on past a bad field and still report the
  // earliest cause. An empty text would not count as a refusal, because refused() tests for
  // emptiness.
  if (refusal_.empty()) refusal_ = text;
}

// Null comes back exactly when the line does not exist, and the refusal is then already recorded.
// A line that exists but is blank is returned like any other; judging its content is left to the
// caller.
const std::string* FileReader::Required(std::size_t number, std::string_view what) {
  const std::string* line = LineAt(lines_, number);
  if (line == nullptr) {
    Refuse(name_ + " has no line " + std::to_string(number) + " (" + std::string(what) + ")");
  }
  return line;
}

void FileReader::Minutes(std::size_t number) {
  const std::string* line = Required(number, "the minutes left");
  if (line == nullptr) return;
  const std::optional<long> minutes = WholeNumber(*line);
  // Two limits apply in turn: 100000 refuses the file here, while 2000 passes and is cut to 1440
  // below. Zero is accepted.
  if (!minutes || *minutes < 0 || *minutes > kMostMinutes) {
    Refuse(Where(number) + ": the minutes left " + Quoted(*line) + " are not a number from 0 to " +
           std::to_string(kMostMinutes));
    return;
  }
  const long kept = std::min(*minutes, kMinutesOfADay);
  info_.minutes_left = std::to_string(kept);
  Note("minutes left: " + info_.minutes_left + " (" + Where(number) +
       (kept != *minutes ? " says " + std::to_string(*minutes) +
                               ", more than a day, which no board means: cut to a day)"
                         : ")"));
}

void FileReader::Speed(std::size_t number) {
  const std::optional<long> baud = LeadingNumber(LineOf(lines_, number));
  // A missing line, one without leading digits, or a speed of 0 leaves SpeedText empty and refuses
  // nothing.
  info_.SpeedText = baud && *baud > 0 ? std::to_string(*baud) : std::string();
  if (!info_.SpeedText.empty()) Note("speed: " + info_.SpeedText + " (" + Where(number) + ")");
}

void FileReader::Node(std::size_t number) {
  // The option wins without the file's line being looked at, and the range test below does not
  // apply to it.
  if (options_.node) {
    info_.node = *options_.node;
    Note("node: " + std::to_string(info_.node) + " (--node)");
    return;
  }
  const std::optional<long> node = number != 0 ? WholeNumber(LineOf(lines_, number)) : std::nullopt;
  // Outside 1 to 99999 the line is passed over silently and info_.node keeps the value it had. The
  // upper limit also keeps the cast to int from overflowing.
  if (node && *node > 0 && *node < 100000) {
    info_.node = static_cast<int>(*node);
    Note("node: " + std::to_string(info_.node) + " (" + Where(number) + ")");
  }
}

void FileReader::BbsName(std::size_t number) {
  if (options_.bbs_name) {
    info_.BbsName = *options_.bbs_name;
    Note("board: " + Quoted(info_.BbsName) + " (--bbs)");
    return;
  }
  // LineOf returns a temporary string that lasts only to the end of this statement, so the trimmed
  // text is copied into `named` at once.
  std::string named(number != 0 ? Trim(LineOf(lines_, number)) : std::string_view());
  std::replace(named.begin(), named.end(), '\t', ' ');
  info_.BbsName = named.empty() ? "the BBS" : named;
  Note("board: " + Quoted(info_.BbsName) +
       (named.empty() ? std::string(" (the file names none)") : " (" + Where(number) + ")"));
}

void FileReader::BoardSoftware(std::size_t number) {
  std::string named(Trim(LineOf(lines_, number)));
  std::replace(named.begin(), named.end(), '\t', ' ');
  // Stored even when empty, in which case there is no note either.
  info_.board_software = named;
  if (!named.empty()) Note("board software: " + Quoted(named) + " (" + Where(number) + ")");
}

void FileReader::CallerName(std::string real_name, std::size_t real_line, std::size_t handle_line) {
  const std::string handle = handle_line != 0 ? std::string(Trim(LineOf(lines_, handle_line))) : "";
  real_name = std::string(Trim(real_name));
  // This asks whether the handle line exists, not whether it holds anything. Under --alias a
  // missing line is refused in the switch, while a blank one gets through and is refused below as
  // an empty name.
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
  // The names were trimmed above, so one made only of blanks counts as empty and refuses the file.
  if (info_.CallerName.empty()) {
    Refuse(Where(handle_line != 0 && info_.CallerName == handle ? handle_line : real_line) +
           ": the caller's name is empty");
    return;
  }
  Note("caller: " + Quoted(info_.CallerName) + " (" + where + ")");
}

void FileReader::Colour(bool colour, const std::string& why) {
  // The mode is stored as the text "COLOR" or "MONO"; `why` goes only into the note.
  info_.GraphicsMode = Graphics(colour);
  Note(std::string(colour ? "ANSI colour" : "plain text") + " (" + why + ")");
}

}  // namespace dustmarrow::drop_files
