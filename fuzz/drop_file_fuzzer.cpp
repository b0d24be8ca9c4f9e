// Fuzz target: a drop file's bytes as the door reads them (split into lines, then read as the
// format the first byte picks, under options the second byte picks), and the same bytes as a
// command line split at NUL. Whatever comes in, each reader gives a value or one line of refusal,
// never both and never neither; a board's file read gives minutes from 0 to 99999 and a caller's
// name of a line's length at most, without control characters (a tab on its line stands for a
// blank). BBSDEV.DRP is read from the bytes themselves, on a clock standing at a fixed moment, and
// gives a caller who is never the sysop at his keyboard and whose minutes never pass the door's
// longest visit.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/numbers.h"
#include "door/bbsdev_drop.h"
#include "door/command_line.h"
#include "door/door_info.h"
#include "fuzz/require.h"

namespace {

using dustmarrow::DescriptorKind;
using dustmarrow::DoorOptions;
using dustmarrow::DropType;

using dustmarrow::fuzzing::Require;

void CheckRefusal(const std::string& refusal) {
  Require(refusal.find('\n') == std::string::npos && refusal.find('\r') == std::string::npos,
          "a refusal is one line");
}

// 2026-08-29 19:15:30 UTC, 44 minutes before the deadline of the seeds.
constexpr std::int64_t kNow = 1788030930;

void CheckBbsdev(std::string_view bytes, const DoorOptions& options,
                 const dustmarrow::DescriptorProbe& probe) {
  const dustmarrow::DoorInfoResult result =
      dustmarrow::DoorInfoFromBbsdev(bytes, options, probe, kNow);
  Require(result.info.has_value() == result.refusal.empty(), "a value or a refusal, one of them");
  CheckRefusal(result.refusal);
  if (!result.info) return;
  const dustmarrow::DoorInfo& info = *result.info;
  Require(!info.LocalMode, "never a local game with the sysop's keys");
  Require(info.line.kind != dustmarrow::LineRequest::Kind::kSerialPort &&
              info.line.kind != dustmarrow::LineRequest::Kind::kInheritedSerial,
          "never a hardware line");
  Require(!info.CallerName.empty() && !info.caller_key.empty() && !info.BbsName.empty() &&
              !info.board_software.empty(),
          "a caller, a key and a board");
  const double minutes = dustmarrow::ReadNumber(info.minutes_left);
  Require(minutes >= 0 && minutes <= dustmarrow::kLongestBbsdevVisit,
          "minutes from 0 to the longest visit");
  for (const std::string* text : {&info.CallerName, &info.BbsName, &info.board_software}) {
    for (const char c : *text) {
      Require(static_cast<unsigned char>(c) >= 32 && c != 127, "no control character in a name");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  constexpr DropType kTypes[] = {DropType::kDoor32, DropType::kDoorSys, DropType::kDorInfo,
                                 DropType::kDustmarrow, DropType::kBbsdev};
  const DropType type = kTypes[data[0] % 5];
  DoorOptions options;
  const std::uint8_t picks = data[1];
  if (picks & 1) options.line = DoorOptions::Line::kStdio;
  if (picks & 2) options.name_key = DoorOptions::NameKey::kAlias;
  if (picks & 4) options.name_key = DoorOptions::NameKey::kRealName;
  if (picks & 8) options.telnet = (picks & 16) != 0;
  if (picks & 32) options.bbs_name = "Dry Gulch";
  if (picks & 128) options.charset_given = true;
  // Descriptors: even ones connected sockets, odd ones closed, standard I/O a terminal.
  const dustmarrow::DescriptorProbe probe = [picks](int fd) {
    if (fd == 0 || fd == 1) {
      return (picks & 64) ? DescriptorKind::kOther : DescriptorKind::kTerminal;
    }
    return fd % 2 == 0 ? DescriptorKind::kConnectedSocket : DescriptorKind::kClosed;
  };
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 2, size - 2);

  if (type == DropType::kBbsdev) CheckBbsdev(bytes, options, probe);

  const dustmarrow::DropLinesResult split = dustmarrow::SplitDropLines(bytes, "DOOR32.SYS");
  Require(split.refusal.empty() || split.lines.empty(), "lines or a refusal, not both");
  CheckRefusal(split.refusal);
  if (split.refusal.empty() && type != DropType::kBbsdev) {
    const dustmarrow::DoorInfoResult result =
        type == DropType::kDustmarrow
            ? dustmarrow::DoorInfoFromOwnFiles(split.lines, split.lines, options, probe)
            : dustmarrow::DoorInfoFromDropFile(type, split.lines, options, probe);
    Require(result.info.has_value() == result.refusal.empty(), "a value or a refusal, one of them");
    CheckRefusal(result.refusal);
    if (result.info && type != DropType::kDustmarrow) {
      Require(!result.info->CallerName.empty(), "a caller has a name");
      Require(!result.info->minutes_left.empty(), "a caller has minutes");
      // A board's file never gives negative minutes, nor a name longer than a line of it may
      // be or holding a control character: the tab its lines may hold is a blank in a name.
      const double minutes = dustmarrow::ReadNumber(result.info->minutes_left);
      Require(minutes >= 0 && minutes <= 99999, "minutes from 0 to 99999");
      Require(result.info->CallerName.size() < 1024, "a name no longer than a line");
      for (const char c : result.info->CallerName) {
        Require(static_cast<unsigned char>(c) >= 32, "no control character in a name");
      }
    }
  }

  std::vector<std::string> arguments(1);
  for (const char c : bytes) {
    if (c == '\0') {
      arguments.emplace_back();
    } else {
      arguments.back() += c;
    }
  }
  const dustmarrow::CommandLineResult command = dustmarrow::ParseCommandLine(arguments);
  if (!command.refusal.empty()) {
    Require(command.command.action != dustmarrow::CommandLine::Action::kHelp,
            "a refused command line asks for no help");
  }
  return 0;
}
