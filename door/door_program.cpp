#include "door/door_program.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "common/file_system.h"
#include "common/game_lock.h"
#include "common/options.h"
#include "common/text.h"
#include "common/text_file.h"
#include "door/bbsdev_drop.h"
#include "door/visit.h"

namespace dustmarrow {
namespace {

// The drop file a board names, or the one file in its directory whose name differs from it only
// in case (Mystic writes door32.sys; a script names DOOR32.SYS). Only a plain file is taken so, no
// link; several such files are refused, since the door cannot tell which the board meant.
std::optional<std::filesystem::path> FindDropFile(const std::filesystem::path& named,
                                                  std::string& refusal) {
  if (LinkStatus(named) || named.filename().empty()) return named;
  const std::filesystem::path directory =
      named.has_parent_path() ? named.parent_path() : std::filesystem::path(".");
  const std::string wanted = Upper(named.filename().string());
  std::vector<std::filesystem::path> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
    if (Upper(entry.path().filename().string()) != wanted) continue;
    const std::optional<struct stat> status = LinkStatus(entry.path());
    if (status && S_ISREG(status->st_mode)) found.push_back(entry.path());
  }
  if (found.size() == 1) return found.front();
  if (found.size() > 1) {
    refusal = "cannot read " + named.string() + ": " + found[0].filename().string() + " and " +
              found[1].filename().string() + " differ only in case, and neither is it";
    return std::nullopt;
  }
  return named;
}

bool FileExists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::path(path), error);
}

constexpr const char* kBannerHint =
    "dustmarrow: give the board's drop file or LOCAL; dustmarrow --help says more\n";

class Program {
 public:
  explicit Program(DoorProgramEnvironment& environment) : env_(environment) {}

  int Run(const std::vector<std::string>& arguments);

 private:
  // One line for the sysop in dustm.err at once, and on standard error when Flush says so.
  void Tell(std::string text) {
    text = PrintableLine(std::move(text));
    pending_ += "dustmarrow: " + text + "\n";
    // Outside a game directory nothing is created, not even the log (a /tmp/dustm.err may be
    // another user's).
    if (!IsGameDirectory(env_.game_directory)) return;
    const CivilTime now = env_.clock.Now();
    try {
      AppendTextLine(env_.game_directory / "dustm.err", "Dustmarrow start-up on " + DateText(now) +
                                                            " at " + TimeText(now) + ": " + text);
    } catch (const std::exception&) {
      // The game directory cannot take the log; standard error has the line.
    }
  }
  // What was told goes to standard error too, unless `to_standard_error` is false.
  void Flush(bool to_standard_error) {
    if (to_standard_error && !pending_.empty()) env_.err(pending_);
    pending_.clear();
  }
  // A refusal is on standard error whatever it is: no visit has begun.
  int Refuse(const std::string& text) {
    Tell(text);
    Flush(true);
    return 2;
  }
  std::optional<std::string> ReadDropFile(const std::string& path, std::string& refusal);
  void ShowLines(const std::string& what, const std::vector<std::string>& lines);

  DoorProgramEnvironment& env_;
  std::string pending_;
};

std::optional<std::string> Program::ReadDropFile(const std::string& path, std::string& refusal) {
  std::string bytes;
  try {
    bytes = ReadDoorFileBytes(path, kLargestDoorFile + 1);
  } catch (const FileError& error) {
    refusal = "cannot read " + path + ": " + std::strerror(error.ErrorNumber());
    return std::nullopt;
  }
  if (bytes.size() > kLargestDoorFile) {
    refusal = path + " is larger than " + std::to_string(kLargestDoorFile / 1024) +
              " KiB: not a drop file a board writes";
    return std::nullopt;
  }
  return bytes;
}

void Program::ShowLines(const std::string& what, const std::vector<std::string>& lines) {
  Tell(what + ", " + std::to_string(lines.size()) + " lines read:");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    Tell("  line " + std::to_string(i + 1) + ": \"" + lines[i] + "\"");
  }
}

int Program::Run(const std::vector<std::string>& arguments) {
  const CommandLineResult parsed = ParseCommandLine(arguments, env_.bbsdev_drp);
  if (!parsed.refusal.empty()) {
    Refuse(parsed.refusal);
    return kUsageStatus;
  }
  const CommandLine& command = parsed.command;
  if (command.action == CommandLine::Action::kHelp ||
      command.action == CommandLine::Action::kVersion) {
    env_.out(command.answer);
    return 0;
  }

  DoorStart start;
  start.action = command.action;
  start.options = command.options;
  const bool verbose = command.options.verbose;
  if (command.action == CommandLine::Action::kFile) {
    DropType type = command.options.drop_type.value_or(DropTypeFromName(command.file));
    // Only the drop files of old may have been our own door-information file under a board's name.
    const bool typed_by_name =
        !command.options.drop_type && type != DropType::kDustmarrow && type != DropType::kBbsdev;
    std::string path = command.file;
    std::optional<std::string> bytes;
    bool five_lines = false;  // taken by its name, yet as short as a door-information file
    if (type != DropType::kDustmarrow) {
      std::string refusal;
      const std::optional<std::filesystem::path> found = FindDropFile(path, refusal);
      if (!found) return Refuse(refusal);
      path = found->string();
      bytes = ReadDropFile(path, refusal);
      // The sysop may not know where the path came from: the board set it, not his command line.
      if (!bytes) {
        return Refuse(refusal + (command.file_from_environment ? " (named by BBSDEV_DRP)" : ""));
      }
      // A sysop of the modem days may have named his own door-information file DOOR.SYS.
      if (typed_by_name) {
        const DropLinesResult split = SplitOwnLines(*bytes, path, static_cast<std::size_t>(-1));
        std::vector<std::string> lines = split.lines;
        if (split.refusal.empty() && LooksLikeOwnDoorInfo(lines, FileExists)) {
          type = DropType::kDustmarrow;
          if (verbose) Tell("read " + path + " as the door-information file: line 4 names a file");
        }
        while (!lines.empty() && Trim(lines.back()).empty()) lines.pop_back();
        five_lines = split.refusal.empty() && lines.size() <= 5;
      }
    }
    // A refusal of a file as short as a door-information file, taken as a board's by its name,
    // says how to have it read as ours.
    const auto refuse = [&](const std::string& text) {
      return Refuse(five_lines ? text + " (for the door-information file: --drop-type dustmarrow)"
                               : text);
    };
    if (type == DropType::kDustmarrow) {
      // Our own files fail as they always have: in the error trap, on the sysop's screen.
      const OwnDoorFiles own = ReadOwnDoorFiles(path);
      if (!own.refusal.empty()) return Refuse(own.refusal);
      start.read_failure = own.read_failure;
      if (!own.read_failure) {
        const DoorInfoResult result =
            DoorInfoFromOwnFiles(own.door_info_lines, own.drop_lines, command.options, env_.probe);
        if (!result.info) return Refuse(result.refusal);
        start.info = result.info;
        if (verbose) {
          ShowLines("read " + path + " as the door-information file", own.door_info_lines);
          ShowLines("read the drop file it names", own.drop_lines);
        }
      } else if (verbose) {
        Tell("cannot read the door files: " + std::string(own.read_failure->what()));
      }
    } else if (type == DropType::kBbsdev) {
      const BbsdevLinesResult split = SplitBbsdevLines(*bytes);
      if (!split.refusal.empty()) return Refuse(split.refusal);
      if (verbose) {
        ShowLines("read " + command.file + (command.file_from_environment ? " (BBSDEV_DRP)" : "") +
                      " as BBSDEV.DRP",
                  split.lines);
      }
      DoorInfoResult result = DoorInfoFromBbsdevLines(split.lines, command.options, env_.probe,
                                                      env_.clock.EpochSeconds());
      if (!result.info) return Refuse(result.refusal);
      if (result.info->charset) start.options.charset = *result.info->charset;
      start.info = std::move(result.info);
    } else {
      const DropLinesResult split = SplitDropLines(*bytes, DropTypeName(type));
      if (!split.refusal.empty()) return refuse(split.refusal);
      if (verbose) ShowLines("read " + path + " as " + DropTypeName(type), split.lines);
      DoorInfoResult result = DoorInfoFromDropFile(type, split.lines, command.options, env_.probe);
      if (!result.info) return refuse(result.refusal);
      start.info = std::move(result.info);
    }
    if (verbose && start.info) {
      for (const std::string& chosen : start.info->chosen) Tell("chose " + chosen);
    }
  } else if (verbose) {
    Tell(command.action == CommandLine::Action::kLocal ? "chose a local game (LOCAL)"
                                                       : "no file named: the banner");
  }

  // Started where no game is (a wrong directory in the board's set-up, /tmp), the door lays out no
  // new game there: one line, and nothing created, dustm.err included.
  if (command.action != CommandLine::Action::kBanner && !IsGameDirectory(env_.game_directory)) {
    Flush(true);
    std::error_code error;
    std::filesystem::path shown =
        std::filesystem::absolute(env_.game_directory, error).lexically_normal();
    // "/tmp/." reads "/tmp/": the directory's own name, without a separator after it.
    if (!shown.has_filename() && shown.has_parent_path()) shown = shown.parent_path();
    env_.err("dustmarrow: " + PrintableLine((error ? env_.game_directory : shown).string()) +
             " is not a game directory (no player.dat, mess.dat or guns.dat)\n");
    return 2;
  }
  // The verbose account is the sysop's: it stays out of the caller's terminal when standard error
  // is that terminal too (dustm.err has it all the same).
  Flush(!(CallerOnStdio(start) && env_.standard_error_is_input && env_.standard_error_is_input()));
  Platform& platform = env_.make_platform(start);
  const int status = RunDoor(platform, start, env_.game_directory, env_.game_sequence);
  // The banner of old names no way out; once it is on the screen, standard error says where one is.
  if (command.action == CommandLine::Action::kBanner) env_.err(kBannerHint);
  return status;
}

}  // namespace

std::string ReadDoorFileBytes(const std::filesystem::path& path, std::size_t most) {
  const File file(path, O_RDONLY | O_NONBLOCK);
  const struct stat status = file.Status();
  if (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode)) {
    throw FileError(ENXIO, "open " + path.string() + ": a FIFO or a socket, not a file");
  }
  std::string bytes(most, '\0');
  bytes.resize(file.ReadAt(0, bytes.data(), bytes.size()));
  return bytes;
}

std::string PrintableLine(std::string text) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
  }
  return text;
}

bool CallerOnStdio(const DoorStart& start) {
  if (start.info)
    return !start.info->LocalMode && start.info->line.kind == LineRequest::Kind::kStdio;
  return start.options.line == DoorOptions::Line::kStdio;
}

int DoorProgram(const std::vector<std::string>& arguments, DoorProgramEnvironment& environment) {
  return Program(environment).Run(arguments);
}

}  // namespace dustmarrow
