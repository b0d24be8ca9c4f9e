// The door program from its command line to the end of the visit. Everything that decides where
// the caller is (the options, the drop file) is read and checked before the platform is made,
// because with the caller on standard I/O the terminal the platform takes over is the caller's:
// a refusal then is one line on standard error (and in dustm.err) with nothing else written, no
// data file touched and the terminal never changed.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/clock.h"
#include "common/errors.h"
#include "door/command_line.h"
#include "door/door_info.h"
#include "platform/platform.h"

namespace dustmarrow {

class Platform;
class Visit;

// What start-up is handed: the door's original forms (banner, LOCAL, our own door files) or a drop
// file of today's boards, already read into one DoorInfo.
struct DoorStart {
  CommandLine::Action action = CommandLine::Action::kBanner;  // kBanner, kLocal or kFile
  DoorOptions options;
  std::optional<DoorInfo> info;
  // Our own door files could not be read: start-up reports it through the error trap, at the
  // step where it always has.
  std::optional<FileError> read_failure;
  // They hold what no board or sysop writes (a control character, a line or a file too long):
  // refused before the visit, as a board's drop file is.
  std::string refusal;
};

// More than any door or drop file holds; a bigger file is refused without being read whole.
inline constexpr std::size_t kLargestDoorFile = 64 * 1024;

// The first `most` bytes of a door or drop file. The file is opened without waiting (a FIFO in
// its place must not hold the door) and must be a file or a device, never a FIFO or a socket;
// throws FileError as every file of the door does.
std::string ReadDoorFileBytes(const std::filesystem::path& path, std::size_t most);

// Whether the caller is on standard I/O: then the terminal is his, and there is no local screen.
bool CallerOnStdio(const DoorStart& start);

// `text` with every control character shown as '?': what a drop file, an argument or a path of
// the board's held stays one line of dustm.err and of the sysop's terminal, and moves nothing
// on it.
std::string PrintableLine(std::string text);

// Our own door-information file (at most 5 lines kept) and the drop file its line 4 names (at
// most 35), as read: what --verbose shows and what start-up takes the caller from.
struct OwnDoorFiles {
  std::vector<std::string> door_info_lines;
  std::vector<std::string> drop_lines;
  std::optional<FileError> read_failure;  // as DoorStart::read_failure
  std::string refusal;                    // as DoorStart::refusal
};
OwnDoorFiles ReadOwnDoorFiles(const std::filesystem::path& door_info_file);

// The board's single argument of old: the banner, LOCAL, or our own door files read now.
DoorStart OwnStart(std::string_view command_line);

struct DoorProgramEnvironment {
  // Standard output and standard error, a whole line (or the usage) at a time.
  std::function<void(const std::string&)> out;
  std::function<void(const std::string&)> err;
  std::filesystem::path game_directory;
  Clock& clock;  // dates the lines written to dustm.err before the visit begins
  DescriptorProbe probe;
  // Standard error is the same terminal or socket as standard input (a board's pseudo-terminal
  // given to all three).
  std::function<bool()> standard_error_is_input;
  // Makes the machine once the caller's line is known (standard I/O or not); the door keeps using
  // it until the program ends.
  std::function<Platform&(const DoorStart&)> make_platform;
  std::function<void(Visit&)> game_sequence;
  // The environment's BBSDEV_DRP, read once by main: the file to read when no FILE is named.
  std::optional<std::string> bbsdev_drp = std::nullopt;
};

// Status 0 for --help, --version and a visit that ended in order, 1 for a visit that ended in the
// error trap, 2 for a command line or drop file refused before the visit began.
int DoorProgram(const std::vector<std::string>& arguments, DoorProgramEnvironment& environment);

// Runs a whole visit from a prepared start.
int RunDoor(Platform& platform, const DoorStart& start, const std::filesystem::path& game_directory,
            const std::function<void(Visit&)>& game_sequence);

}  // namespace dustmarrow
