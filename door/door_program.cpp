#include "door/door_program.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/text_file.h"
#include "door/visit.h"
#include "dustmarrow_version.h"

namespace dustmarrow {
namespace {

// More than any drop file holds; a bigger file is refused without being read whole.
constexpr std::size_t kLargestDropFile = 64 * 1024;

class Program {
 public:
  explicit Program(DoorProgramEnvironment& environment) : env_(environment) {}

  int Run(const std::vector<std::string>& arguments);

 private:
  // One line for the sysop in dustm.err at once, and on standard error when Flush says so.
  void Tell(std::string text) {
    text = PrintableLine(std::move(text));
    pending_ += "dustmarrow: " + text + "\n";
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
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    refusal = "cannot read " + path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  std::string bytes(kLargestDropFile + 1, '\0');
  const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
  const bool failed = std::ferror(file) != 0;
  const int error_number = errno;
  std::fclose(file);
  if (failed) {
    refusal = "cannot read " + path + ": " + std::strerror(error_number);
    return std::nullopt;
  }
  if (got > kLargestDropFile) {
    refusal = path + " is larger than " + std::to_string(kLargestDropFile / 1024) +
              " KiB: not a drop file a board writes";
    return std::nullopt;
  }
  bytes.resize(got);
  return bytes;
}

void Program::ShowLines(const std::string& what, const std::vector<std::string>& lines) {
  Tell(what + ", " + std::to_string(lines.size()) + " lines read:");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    Tell("  line " + std::to_string(i + 1) + ": \"" + lines[i] + "\"");
  }
}

int Program::Run(const std::vector<std::string>& arguments) {
  const CommandLineResult parsed = ParseCommandLine(arguments);
  if (!parsed.refusal.empty()) return Refuse(parsed.refusal);
  const CommandLine& command = parsed.command;
  if (command.action == CommandLine::Action::kHelp) {
    env_.out(UsageText());
    return 0;
  }
  if (command.action == CommandLine::Action::kVersion) {
    env_.out(std::string("Dustmarrow ") + kProductVersion + "\n");
    return 0;
  }

  DoorStart start;
  start.action = command.action;
  start.options = command.options;
  const bool verbose = command.options.verbose;
  if (command.action == CommandLine::Action::kFile) {
    const DropType type = command.options.drop_type.value_or(DropTypeFromName(command.file));
    if (type == DropType::kDustmarrow) {
      // Our own files fail as they always have: in the error trap, on the sysop's screen.
      const DoorStart own = OwnStart(command.file);
      start.read_failure = own.read_failure;
      if (own.info) {
        const DoorInfoResult result = DoorInfoFromOwnFiles(
            own.info->DoorInfoLines, own.info->DropLines, command.options, env_.probe);
        if (!result.info) return Refuse(result.refusal);
        start.info = result.info;
        if (verbose) {
          ShowLines("read " + command.file + " as the door-information file",
                    result.info->DoorInfoLines);
          ShowLines("read the drop file it names", result.info->DropLines);
        }
      } else if (verbose) {
        Tell("cannot read the door files: " + std::string(own.read_failure->what()));
      }
    } else {
      std::string refusal;
      const std::optional<std::string> bytes = ReadDropFile(command.file, refusal);
      if (!bytes) return Refuse(refusal);
      const DropLinesResult split = SplitDropLines(*bytes, DropTypeName(type));
      if (!split.refusal.empty()) return Refuse(split.refusal);
      if (verbose) ShowLines("read " + command.file + " as " + DropTypeName(type), split.lines);
      DoorInfoResult result = DoorInfoFromDropFile(type, split.lines, command.options, env_.probe);
      if (!result.info) return Refuse(result.refusal);
      start.info = std::move(result.info);
    }
    if (verbose && start.info) {
      for (const std::string& chosen : start.info->chosen) Tell("chose " + chosen);
    }
  } else if (verbose) {
    Tell(command.action == CommandLine::Action::kLocal ? "chose a local game (LOCAL)"
                                                       : "no file named: the banner");
  }

  // The verbose account is the sysop's: it stays out of the caller's terminal when standard error
  // is that terminal too (dustm.err has it all the same).
  Flush(!(CallerOnStdio(start) && env_.standard_error_is_input && env_.standard_error_is_input()));
  Platform& platform = env_.make_platform(start);
  const int status = RunDoor(platform, start, env_.game_directory, env_.game_sequence);
  return status;
}

}  // namespace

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
