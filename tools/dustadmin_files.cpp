#include "tools/dustadmin_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

#include "common/errors.h"
#include "common/record_file.h"

namespace dustmarrow::admin {
namespace {

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }
  // Closes now, so that a failing close (a full network disk) is seen.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 || errno == EINTR;
  }

 private:
  int fd_;
};

void WriteAll(int fd, std::string_view bytes, const std::string& path) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      ThrowFileError("write", path);
    }
    done += static_cast<std::size_t>(put);
  }
}

std::filesystem::path DirectoryOf(const std::filesystem::path& path) {
  std::filesystem::path directory = path.parent_path();
  return directory.empty() ? std::filesystem::path(".") : directory;
}

void SyncDirectory(const std::filesystem::path& directory) {
  Descriptor fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.Get() < 0) ThrowFileError("open", directory.string());
  if (::fsync(fd.Get()) != 0) ThrowFileError("sync", directory.string());
}

// Gives the open file the owner and group of `owner`. Only root may give a file away; for anyone
// else the file stays his own, as a copy he made would.
void GiveTo(int fd, const struct stat& owner, const std::string& path) {
  if (::fchown(fd, owner.st_uid, owner.st_gid) != 0 && errno != EPERM) {
    ThrowFileError("chown", path);
  }
}

// A scratch file of a name nobody uses, created by this call alone.
int CreateScratch(const std::filesystem::path& path, std::string& scratch) {
  std::random_device seed;
  std::mt19937_64 draw(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[17];
    std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(draw()));
    scratch = (DirectoryOf(path) / ("." + path.filename().string() + "." + suffix)).string();
    const int fd =
        ::open(scratch.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno != EEXIST) break;
  }
  ThrowFileError("create a scratch file for", path.string());
}

// A directory just made gets the owner of the game directory, as a new file does.
void GiveDirectoryTo(const std::filesystem::path& made, const std::filesystem::path& parent) {
  struct stat owner {};
  if (::stat(parent.c_str(), &owner) != 0) return;
  if (::chown(made.c_str(), owner.st_uid, owner.st_gid) != 0 && errno != EPERM) {
    ThrowFileError("chown", made.string());
  }
}

}  // namespace

std::int64_t StoredFile::Count(std::size_t record_length) const {
  return RecordCount(static_cast<std::int64_t>(bytes.size()), record_length);
}

std::string_view StoredFile::Record(std::int64_t n, std::size_t record_length) const {
  const std::size_t offset = static_cast<std::size_t>(n - 1) * record_length;
  if (n < 1 || offset >= bytes.size()) return {};
  return std::string_view(bytes).substr(offset, record_length);
}

StoredFile ReadStored(const std::filesystem::path& path) {
  StoredFile file;
  file.path = path;
  // Without blocking: a named pipe or a device in the place of a game file must not hang the
  // tool; it is refused below as not a regular file.
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.Get() < 0) {
    if (errno == ENOENT) return file;
    ThrowFileError("open", path.string());
  }
  struct stat status {};
  if (::fstat(fd.Get(), &status) != 0) ThrowFileError("stat", path.string());
  if (S_ISDIR(status.st_mode)) {
    errno = EISDIR;
    ThrowFileError("read", path.string());
  }
  if (!S_ISREG(status.st_mode)) throw FileError(EINVAL, "read " + path.string() + ": not a file");
  file.exists = true;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      ThrowFileError("read", path.string());
    }
    file.bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return file;
}

void ReplaceFile(const std::filesystem::path& path, std::string_view bytes) {
  std::string scratch;
  Descriptor fd(CreateScratch(path, scratch));
  try {
    WriteAll(fd.Get(), bytes, scratch);
    struct stat original {};
    if (::stat(path.c_str(), &original) == 0) {
      // The door and the nightly run may run as another user than the sysop: the file keeps
      // whose it was, and its mode.
      GiveTo(fd.Get(), original, scratch);
      if (::fchmod(fd.Get(), original.st_mode & 07777) != 0) ThrowFileError("chmod", scratch);
    } else if (::stat(DirectoryOf(path).c_str(), &original) == 0) {
      // A new file (a backup, a score file) belongs to whoever owns the game directory, so that
      // a sysop working as root leaves nothing the door's user cannot replace.
      GiveTo(fd.Get(), original, scratch);
    }
    if (::fsync(fd.Get()) != 0) ThrowFileError("sync", scratch);
    if (!fd.Close()) ThrowFileError("close", scratch);
    if (::rename(scratch.c_str(), path.c_str()) != 0) ThrowFileError("rename to", path.string());
  } catch (...) {
    ::unlink(scratch.c_str());
    throw;
  }
  SyncDirectory(DirectoryOf(path));
}

std::optional<FilesHeld> HoldGameFiles(const std::filesystem::path&) {
  return FilesHeld();
}

std::filesystem::path MakeBackupDirectory(const std::filesystem::path& directory, Clock& clock) {
  const std::filesystem::path backups = directory / "backup";
  if (::mkdir(backups.c_str(), 0777) == 0) {
    GiveDirectoryTo(backups, directory);
  } else if (errno != EEXIST) {
    ThrowFileError("create", backups.string());
  }
  const CivilTime now = clock.Now();
  char name[32];
  std::snprintf(name, sizeof name, "%04d-%02d-%02d-%02d%02d%02d", now.year, now.month, now.day,
                now.hour, now.minute, now.second);
  for (int suffix = 1;; ++suffix) {
    const std::filesystem::path candidate =
        backups /
        (suffix == 1 ? std::string(name) : std::string(name) + "-" + std::to_string(suffix));
    if (::mkdir(candidate.c_str(), 0777) == 0) {
      GiveDirectoryTo(candidate, directory);
      return candidate;
    }
    if (errno != EEXIST || suffix >= 1000) ThrowFileError("create", candidate.string());
  }
}

void BackUp(const StoredFile& file, const std::filesystem::path& backup_directory) {
  ReplaceFile(backup_directory / file.path.filename(), file.bytes);
}

}  // namespace dustmarrow::admin
