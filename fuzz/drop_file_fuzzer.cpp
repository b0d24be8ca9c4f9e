// Fuzz target: a drop file's bytes as the door reads them (split into lines, then read as the
// format the first byte picks, under options the second byte picks), and the same bytes as a
// command line split at NUL. Whatever comes in, each reader gives a value or one line of refusal,
// never both and never neither; a board's file read gives minutes from 0 to 99999 and a caller's
// name of a line's length at most, without control characters but the tab.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "common/numbers.h"
#include "door/command_line.h"
#include "door/door_info.h"

namespace {

using dustmarrow::DescriptorKind;
using dustmarrow::DoorOptions;
using dustmarrow::DropType;

void Check(bool ok) {
  if (!ok) std::abort();
}

void CheckRefusal(const std::string& refusal) {
  Check(refusal.find('\n') == std::string::npos && refusal.find('\r') == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  constexpr DropType kTypes[] = {DropType::kDoor32, DropType::kDoorSys, DropType::kDorInfo,
                                 DropType::kDustmarrow};
  const DropType type = kTypes[data[0] % 4];
  DoorOptions options;
  const std::uint8_t picks = data[1];
  if (picks & 1) options.line = DoorOptions::Line::kStdio;
  if (picks & 2) options.name_key = DoorOptions::NameKey::kAlias;
  if (picks & 4) options.name_key = DoorOptions::NameKey::kRealName;
  if (picks & 8) options.telnet = (picks & 16) != 0;
  if (picks & 32) options.bbs_name = "Dry Gulch";
  // Descriptors: even ones connected sockets, odd ones closed, standard I/O a terminal.
  const dustmarrow::DescriptorProbe probe = [picks](int fd) {
    if (fd == 0 || fd == 1) {
      return (picks & 64) ? DescriptorKind::kOther : DescriptorKind::kTerminal;
    }
    return fd % 2 == 0 ? DescriptorKind::kConnectedSocket : DescriptorKind::kClosed;
  };
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 2, size - 2);

  const dustmarrow::DropLinesResult split = dustmarrow::SplitDropLines(bytes, "DOOR32.SYS");
  Check(split.refusal.empty() || split.lines.empty());
  CheckRefusal(split.refusal);
  if (split.refusal.empty()) {
    const dustmarrow::DoorInfoResult result =
        type == DropType::kDustmarrow
            ? dustmarrow::DoorInfoFromOwnFiles(split.lines, split.lines, options, probe)
            : dustmarrow::DoorInfoFromDropFile(type, split.lines, options, probe);
    Check(result.info.has_value() == result.refusal.empty());
    CheckRefusal(result.refusal);
    if (result.info && type != DropType::kDustmarrow) {
      Check(!result.info->CallerName.empty());
      Check(!result.info->MinutesLeft.empty());
      // A board's file never gives negative minutes, nor a name longer than a line of it may
      // be or holding a control character other than the tab its lines may hold.
      const double minutes = dustmarrow::ReadNumber(result.info->MinutesLeft);
      Check(minutes >= 0 && minutes <= 99999);
      Check(result.info->CallerName.size() < 1024);
      for (const char c : result.info->CallerName) {
        Check(static_cast<unsigned char>(c) >= 32 || c == '\t');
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
  if (!command.refusal.empty())
    Check(command.command.action != dustmarrow::CommandLine::Action::kHelp);
  return 0;
}
