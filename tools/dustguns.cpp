// dustguns: the sysop's tool for the gun shop's price list. It lists a guns.dat as text and builds
// a guns.dat from such text, so that the guns can be changed with any text editor.
//
//   dustguns list GUNS.DAT              the list on standard output, in the text form of gun_list.h
//   dustguns check GUNS.TXT             reports what is wrong with a list, writes nothing
//   dustguns build GUNS.TXT GUNS.DAT    writes GUNS.DAT from the list
//
// A list with any error is never written, and an existing GUNS.DAT is replaced only once the new
// one is complete on disk, so the door never finds half a price list. Exit status: 0 done, 1 a
// list or a file was refused, 2 the command line was wrong.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/guns.h"
#include "common/record_file.h"
#include "common/text_file.h"
#include "tools/gun_list.h"

namespace dustmarrow {
namespace {

constexpr int kRefused = 1;
constexpr int kUsageError = 2;

int Usage() {
  std::cerr << "usage: dustguns list GUNS.DAT\n"
               "       dustguns check GUNS.TXT\n"
               "       dustguns build GUNS.TXT GUNS.DAT\n";
  return kUsageError;
}

std::vector<std::string> ReadLines(const std::filesystem::path& path) {
  TextReader reader(path);
  std::vector<std::string> lines;
  std::string line;
  while (reader.ReadLine(line)) lines.push_back(line);
  return lines;
}

void Report(const std::string& file, const GunListProblem& problem, const char* kind) {
  std::cerr << file;
  if (problem.line > 0) std::cerr << ':' << problem.line;
  std::cerr << ": " << kind << ": " << problem.reason << '\n';
}

// Reads and checks a list, reporting every problem; the guns only when there was no error.
bool ReadGunList(const std::string& text_path, std::vector<GunRecord>& guns) {
  const GunList list = ParseGunList(ReadLines(text_path));
  for (const GunListProblem& problem : list.errors) Report(text_path, problem, "error");
  for (const GunListProblem& problem : list.warnings) Report(text_path, problem, "warning");
  if (!list.errors.empty()) return false;
  guns = list.guns;
  return true;
}

// The permissions the new file gets: those of the file it replaces, else what the umask allows,
// since mkstemp would leave it readable by its owner alone and the door may run as another user.
mode_t NewFileMode(const std::filesystem::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0) return status.st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

void SyncDirectory(const std::filesystem::path& directory) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Writes the guns into a scratch file beside `path` and renames it into place.
void WriteGunsFile(const std::filesystem::path& path, const std::vector<GunRecord>& guns) {
  std::filesystem::path directory = path.parent_path();
  if (directory.empty()) directory = ".";
  std::string name = ".";
  name += path.filename().string();
  name += ".XXXXXX";
  std::string scratch = (directory / name).string();
  const int fd = ::mkstemp(scratch.data());
  if (fd < 0) ThrowFileError("create a scratch file in", directory.string());
  ::close(fd);
  try {
    RecordFile file(scratch, kGunRecordLength);
    std::int64_t number = 0;
    for (const GunRecord& gun : guns) file.Write(++number, EncodeGun(gun));
    file.Sync();
    file.Close();
    if (::chmod(scratch.c_str(), NewFileMode(path)) != 0) ThrowFileError("chmod", scratch);
    if (::rename(scratch.c_str(), path.c_str()) != 0) ThrowFileError("rename to", path.string());
  } catch (...) {
    ::unlink(scratch.c_str());
    throw;
  }
  SyncDirectory(directory);
}

// The whole file, opened read-only on purpose: an installed guns.dat is often not writable by
// the sysop who lists it.
std::string ReadWholeFile(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) ThrowFileError("open", path.string());
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      const int saved = errno;
      ::close(fd);
      errno = saved;
      ThrowFileError("read", path.string());
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return bytes;
}

int List(const std::filesystem::path& path) {
  const std::string bytes = ReadWholeFile(path);
  if (bytes.size() % kGunRecordLength != 0) {
    std::cerr << path.string() << ": warning: " << bytes.size()
              << " bytes is not a whole number of 48-byte records\n";
  }
  // The door counts the records the same way: the length over 48, rounded to the nearest.
  const auto count = static_cast<std::size_t>(
      std::nearbyint(static_cast<double>(bytes.size()) / static_cast<double>(kGunRecordLength)));
  std::string out = GunListHeading() + "\n";
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t offset = i * kGunRecordLength;
    const std::string_view record =
        offset < bytes.size() ? std::string_view(bytes).substr(offset) : std::string_view();
    out += FormatGunLine(DecodeGun(record)) + "\n";
  }
  std::cout << out << std::flush;
  return std::cout ? 0 : kRefused;
}

int Check(const std::string& text_path) {
  std::vector<GunRecord> guns;
  return ReadGunList(text_path, guns) ? 0 : kRefused;
}

int Build(const std::string& text_path, const std::filesystem::path& guns_path) {
  std::vector<GunRecord> guns;
  if (!ReadGunList(text_path, guns)) {
    std::cerr << "dustguns: " << guns_path.string() << " not written\n";
    return kRefused;
  }
  WriteGunsFile(guns_path, guns);
  return 0;
}

int Run(const std::vector<std::string>& arguments) {
  if (arguments.size() == 2 && arguments[0] == "list") return List(arguments[1]);
  if (arguments.size() == 2 && arguments[0] == "check") return Check(arguments[1]);
  if (arguments.size() == 3 && arguments[0] == "build") return Build(arguments[1], arguments[2]);
  return Usage();
}

}  // namespace
}  // namespace dustmarrow

int main(int argc, char** argv) {
  try {
    return dustmarrow::Run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const dustmarrow::FileError& error) {
    std::cerr << "dustguns: " << error.what() << '\n';
    return dustmarrow::kRefused;
  }
}
