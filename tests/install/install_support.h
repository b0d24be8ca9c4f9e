// What the installation tests share: running a program the way a sysop runs it from a shell (with
// arguments, in a directory, its standard output and error captured, and a deadline, so that a
// program that hangs fails the test instead of stopping it), and the places of the build.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/program_command.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace dustmarrow::testing {

struct ProgramResult {
  int status = -1;  // the exit status; 128 + the signal for a program killed; -1 at the deadline
  std::string out;
  std::string err;
};

inline std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline ProgramResult RunProgram(const std::filesystem::path& program,
                                const std::vector<std::string>& arguments,
                                const std::filesystem::path& directory = ".",
                                double seconds = 120) {
  TempDir captured;
  const std::string out_path = (captured / "out").string();
  const std::string err_path = (captured / "err").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  const std::string program_text = program.string();
  std::vector<std::string> words = ProgramCommand(program_text, arguments);
  std::vector<char*> argv = ArgumentPointers(words);

  const std::string directory_text = directory.string();
  posix_spawn_file_actions_addchdir_np(&actions, directory_text.c_str());
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);

  ProgramResult result;
  if (spawned != 0) {
    result.err = "cannot start " + program_text;
    return result;
  }
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(static_cast<long>(seconds * 1000));
  for (;;) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  result.out = ReadFileBytes(out_path);
  result.err = ReadFileBytes(err_path);
  return result;
}

// The places of a build that the tests find their programs and data in.
inline std::filesystem::path SourceDirectory() {
  return DUSTMARROW_SOURCE_DIR;
}
inline std::filesystem::path BuildDirectory() {
  return DUSTMARROW_BUILD_DIR;
}
inline std::filesystem::path BuiltProgram(const std::string& name) {
  return BuildDirectory() / "bin" / name;
}
inline std::filesystem::path BuiltDataDirectory() {
  return BuildDirectory() / "share" / "dustmarrow";
}

// The lines of a price list that hold guns, comments and blank lines left out.
inline std::vector<std::string> GunLines(const std::string& list) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < list.size()) {
    std::size_t stop = list.find('\n', start);
    if (stop == std::string::npos) stop = list.size();
    std::string line = list.substr(start, stop - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] != '#') lines.push_back(line);
    start = stop + 1;
  }
  return lines;
}

}  // namespace dustmarrow::testing
