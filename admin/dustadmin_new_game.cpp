// new-game: a new game directory laid out from the installed default data. A package or an
// archive never touches a game directory itself; this is how a sysop makes one.
//
// The data is looked for beside the program, where each way of installing puts it: a Debian
// package's /usr/games/dustadmin has it in /usr/share/games/dustmarrow, cmake --install's
// PREFIX/bin/dustadmin in PREFIX/share/dustmarrow, and a release archive's bin/dustadmin in the
// archive's folder itself. --data names another place.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "admin/dustadmin.h"
#include "common/errors.h"
#include "common/file_system.h"

namespace dustmarrow::admin {
namespace {

namespace fs = std::filesystem;

// What a new game needs; the door makes player.dat, mess.dat and news.txt at the first visit.
constexpr const char* kDataFiles[] = {"guns.dat", "DUSTM.TXT", "OPEN1.ANS", "OPEN1.ASC"};
// The default data is a few kilobytes: anything far larger is not it.
constexpr off_t kLargestDataFile = 4 << 20;

bool HoldsTheData(const fs::path& directory) {
  std::error_code error;
  for (const char* name : kDataFiles) {
    if (!fs::is_regular_file(directory / name, error)) return false;
  }
  return true;
}

std::vector<fs::path> DataPlacesBesideTheProgram() {
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (error) return {};
  const fs::path prefix = program.parent_path().parent_path();
  return {prefix / "share" / "games" / "dustmarrow", prefix / "share" / "dustmarrow", prefix};
}

// The bytes of a data file, read without following a link and only from a regular file.
std::optional<std::string> ReadDataFile(const fs::path& path, std::string& reason) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    reason = std::strerror(errno);
    return std::nullopt;
  }
  struct stat status {};
  std::string bytes;
  bool whole = false;
  if (::fstat(fd, &status) != 0) {
    reason = std::strerror(errno);
  } else if (!S_ISREG(status.st_mode)) {
    reason = "not a regular file";
  } else if (status.st_size > kLargestDataFile) {
    reason = "too large for the default data";
  } else {
    char buffer[8192];
    for (;;) {
      const ssize_t got = ::read(fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        reason = std::strerror(errno);
        break;
      }
      if (got == 0) {
        whole = true;
        break;
      }
      bytes.append(buffer, static_cast<std::size_t>(got));
      if (bytes.size() > static_cast<std::size_t>(kLargestDataFile)) {
        reason = "too large for the default data";
        break;
      }
    }
  }
  ::close(fd);
  if (!whole) return std::nullopt;
  return bytes;
}

// A new file that was not there before (never through a link someone put in its place).
// A data file of the new game, made as every file the programs make: a mode of the game's own,
// not the umask's, and the directory's owner when run as root.
bool WriteNewFile(const fs::path& path, const std::string& bytes, std::string& reason) {
  try {
    File file = OpenGameFile(path, O_WRONLY | O_CREAT | O_EXCL);
    file.WriteAt(0, bytes);
    file.Sync();
    file.Close();
  } catch (const FileError& failure) {
    reason = std::strerror(failure.ErrorNumber());
    return false;
  }
  return true;
}

}  // namespace

int NewGameCommand(Context& context) {
  const std::optional<std::string>& data_option = context.given.data;
  if (context.given.positional.size() != 1) {
    return UsageError(context, "new-game", "new-game takes one directory");
  }
  const fs::path target = context.given.positional[0];

  fs::path data;
  if (data_option) {
    data = *data_option;
  } else {
    const std::vector<fs::path> places = DataPlacesBesideTheProgram();
    for (const fs::path& place : places) {
      if (HoldsTheData(place)) {
        data = place;
        break;
      }
    }
    if (data.empty()) {
      context.err << "dustadmin: no default game data beside the program";
      for (std::size_t i = 0; i < places.size(); ++i) {
        context.err << (i == 0 ? " (looked in " : ", ") << places[i].string();
      }
      context.err << (places.empty() ? "" : ")") << "; name it with --data DIR\n";
      return kCannotRead;
    }
  }

  // Every file read before anything is made, so that a failure leaves no half-made game.
  std::vector<std::string> contents;
  for (const char* name : kDataFiles) {
    std::string reason;
    const std::optional<std::string> bytes = ReadDataFile(data / name, reason);
    if (!bytes) {
      context.err << "dustadmin: " << (data / name).string() << ": " << reason << '\n';
      return kCannotRead;
    }
    contents.push_back(*bytes);
  }

  std::error_code error;
  if (::mkdir(target.c_str(), 0700) == 0) {
    // Made here: the game's alone, whatever the umask, as every directory the programs make.
    ::chmod(target.c_str(), 0700);
  } else {
    const int made_error = errno;
    struct stat status {};
    // An empty directory made beforehand (by install -d with its owner, say) will do; anything
    // else is somebody's game or somebody's file.
    const bool empty_directory = made_error == EEXIST && ::lstat(target.c_str(), &status) == 0 &&
                                 S_ISDIR(status.st_mode) && fs::is_empty(target, error) && !error;
    if (!empty_directory) {
      if (made_error == EEXIST) {
        context.err << "dustadmin: " << target.string()
                    << " is not an empty directory; a new game needs one of its own\n";
        return kRefused;
      }
      context.err << "dustadmin: " << target.string() << ": " << std::strerror(made_error) << '\n';
      return kCannotRead;
    }
  }
  for (std::size_t i = 0; i < contents.size(); ++i) {
    std::string reason;
    const fs::path path = target / kDataFiles[i];
    if (!WriteNewFile(path, contents[i], reason)) {
      context.err << "dustadmin: " << path.string() << ": " << reason << '\n';
      return kCannotRead;
    }
  }
  context.out << "A new game in " << target.string() << ", with the default data of "
              << data.string() << ".\n";
  return kDone;
}

}  // namespace dustmarrow::admin
