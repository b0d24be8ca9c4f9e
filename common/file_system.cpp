#include "common/file_system.h"

#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <utility>

#include "common/errors.h"

namespace dustmarrow {
namespace {

FileCallHook& Hook() {
  static FileCallHook hook;
  return hook;
}

CallOutcome Ask(FileCall call, const std::filesystem::path& path) {
  const FileCallHook& hook = Hook();
  return hook ? hook(call, path) : CallOutcome{};
}

// Runs `call` (given the most bytes it may move) until it is not interrupted, after asking the
// hook; gives what it gave, with errno set when that is negative.
template <typename Call>
auto Retried(FileCall which, const std::filesystem::path& path, Call call) {
  for (;;) {
    const CallOutcome outcome = Ask(which, path);
    decltype(call(outcome.at_most)) result;
    if (outcome.error != 0) {
      errno = outcome.error;
      result = -1;
    } else {
      result = call(outcome.at_most);
    }
    if (result < 0 && errno == EINTR) continue;
    return result;
  }
}

[[noreturn]] void Throw(const std::string& operation, const std::filesystem::path& path) {
  ThrowFileError(operation, path.string());
}

void RemoveQuietly(const std::filesystem::path& path) {
  try {
    RemoveFile(path);
  } catch (const FileError&) {
    // Only a scratch file is left behind; the failure that brought us here is the one to report.
  }
}

void SyncDirectoryQuietly(const std::filesystem::path& file) {
  std::filesystem::path directory = file.parent_path();
  if (directory.empty()) directory = ".";
  try {
    File handle(directory, O_RDONLY | O_DIRECTORY);
    handle.Sync();
    handle.Close();
  } catch (const FileError&) {
    // See ReplaceFileAtomically in the header: the replacement has already taken place.
  }
}

// A name in the directory of `target` that no file has yet, held by a file created under it.
File CreateBeside(const std::filesystem::path& target) {
  static unsigned counter = 0;
  const auto stamp =
      static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  for (int attempt = 0;; ++attempt) {
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, ".%ld.%llx.%u", static_cast<long>(::getpid()), stamp,
                  ++counter);
    // Built piece by piece: GCC 12 misreads "." + a string as overlapping copies (-Wrestrict).
    std::string name = ".";
    name += target.filename().string();
    name += suffix;
    const std::filesystem::path scratch = target.parent_path() / name;
    try {
      return CreateNewFile(scratch);
    } catch (const FileError& error) {
      if (error.ErrorNumber() == EEXIST && attempt < 100) continue;
      // The scratch file's name means nothing to whoever reads the report; its directory does.
      errno = error.ErrorNumber();
      const std::filesystem::path directory = target.parent_path();
      Throw("create a scratch file in", directory.empty() ? "." : directory);
    }
  }
}

}  // namespace

File::File(const std::filesystem::path& path, int flags, mode_t mode)
    : path_(path), appending_((flags & O_APPEND) != 0) {
  fd_ = Retried(FileCall::kOpen, path_,
                [&](std::size_t) { return ::open(path_.c_str(), flags | O_CLOEXEC, mode); });
  if (fd_ < 0) {
    if (errno == ELOOP && (flags & O_NOFOLLOW) != 0) {
      throw FileError(ELOOP, "open " + path_.string() + ": is a symbolic link, not followed");
    }
    Throw("open", path_);
  }
}

File::~File() {
  if (fd_ >= 0) ::close(fd_);
}

File::File(File&& other) noexcept
    : path_(std::move(other.path_)),
      fd_(std::exchange(other.fd_, -1)),
      appending_(other.appending_),
      keep_old_(other.keep_old_) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    path_ = std::move(other.path_);
    fd_ = std::exchange(other.fd_, -1);
    appending_ = other.appending_;
    keep_old_ = other.keep_old_;
  }
  return *this;
}

std::size_t File::ReadAt(std::int64_t offset, char* buffer, std::size_t length) const {
  std::size_t done = 0;
  while (done < length) {
    const ssize_t got = Retried(FileCall::kRead, path_, [&](std::size_t at_most) {
      return ::pread(fd_, buffer + done, std::min(length - done, at_most),
                     static_cast<off_t>(offset) + static_cast<off_t>(done));
    });
    if (got < 0) Throw("read", path_);
    if (got == 0) break;  // the end of the file
    done += static_cast<std::size_t>(got);
  }
  return done;
}

std::string File::ReadAll() const {
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const std::size_t got = ReadAt(static_cast<std::int64_t>(bytes.size()), buffer, sizeof buffer);
    bytes.append(buffer, got);
    if (got < sizeof buffer) return bytes;
  }
}

void File::WriteAt(std::int64_t offset, std::string_view bytes) {
  WriteWhole(offset, bytes);
}

void File::Append(std::string_view bytes) {
  WriteWhole(appending_ ? 0 : Length(), bytes);  // O_APPEND finds the end by itself
}

void File::WriteWhole(std::int64_t offset, std::string_view bytes) {
  if (bytes.empty()) return;
  const std::int64_t before = Length();
  const std::int64_t at = appending_ ? before : offset;
  // What the write covers of the file as it is, to be put back should the write stop half way.
  std::string covered;
  if (at < before) {
    covered.resize(static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(bytes.size()), before - at)));
    try {
      covered.resize(ReadAt(at, covered.data(), covered.size()));
    } catch (const FileError&) {
      // Bytes that cannot be read are lost already; writing over them may yet succeed, and
      // only they cannot be put back if it does not.
      covered.clear();
    }
  }

  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = Retried(FileCall::kWrite, path_, [&](std::size_t at_most) {
      const std::size_t length = std::min(bytes.size() - done, at_most);
      if (length == 0) {
        errno = EIO;  // a write that moves nothing would be retried for ever
        return ssize_t{-1};
      }
      return appending_ ? ::write(fd_, bytes.data() + done, length)
                        : ::pwrite(fd_, bytes.data() + done, length,
                                   static_cast<off_t>(at) + static_cast<off_t>(done));
    });
    if (put < 0) {
      const int error = errno;
      if (done > 0) {
        // Best effort: should putting back fail as well, the write's own failure is the report.
        std::size_t restored = 0;
        while (restored < covered.size()) {
          const ssize_t again = Retried(FileCall::kWrite, path_, [&](std::size_t at_most) {
            return ::pwrite(fd_, covered.data() + restored,
                            std::min(covered.size() - restored, at_most),
                            static_cast<off_t>(at) + static_cast<off_t>(restored));
          });
          if (again <= 0) break;
          restored += static_cast<std::size_t>(again);
        }
        if (at + static_cast<std::int64_t>(done) > before) {
          Retried(FileCall::kTruncate, path_,
                  [&](std::size_t) { return ::ftruncate(fd_, static_cast<off_t>(before)); });
        }
      }
      errno = error;
      Throw("write", path_);
    }
    done += static_cast<std::size_t>(put);
  }
}

struct stat File::Status() const {
  struct stat status {};
  if (Retried(FileCall::kStatus, path_, [&](std::size_t) { return ::fstat(fd_, &status); }) != 0) {
    Throw("stat", path_);
  }
  return status;
}

std::int64_t File::Length() const {
  return static_cast<std::int64_t>(Status().st_size);
}

namespace {

struct flock Range(short type, std::int64_t start, std::int64_t length) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(start);
  lock.l_len = static_cast<off_t>(length);
  lock.l_pid = 0;  // open-file-description locks require it
  return lock;
}

short TypeOf(File::LockKind kind) {
  return kind == File::LockKind::kShared ? F_RDLCK : F_WRLCK;
}

// A lock call that failed for its own reasons (no open-file-description locks on this file
// system) is told apart from a file that cannot be opened: the sysop's remedy differs.
[[noreturn]] void ThrowLockError(const std::string& operation, const std::filesystem::path& path) {
  const int error_number = errno;
  throw LockError(error_number,
                  operation + " " + path.string() + ": " + std::strerror(error_number));
}

}  // namespace

bool File::TryLockRange(std::int64_t start, std::int64_t length, LockKind kind) {
  struct flock lock = Range(TypeOf(kind), start, length);
  if (Retried(FileCall::kLock, path_,
              [&](std::size_t) { return ::fcntl(fd_, F_OFD_SETLK, &lock); }) == 0) {
    return true;
  }
  if (errno == EAGAIN || errno == EACCES) return false;
  ThrowLockError("lock", path_);
}

void File::UnlockRange(std::int64_t start, std::int64_t length) {
  struct flock lock = Range(F_UNLCK, start, length);
  if (Retried(FileCall::kLock, path_,
              [&](std::size_t) { return ::fcntl(fd_, F_OFD_SETLK, &lock); }) != 0) {
    ThrowLockError("unlock", path_);
  }
}

bool File::RangeLockedElsewhere(std::int64_t start, std::int64_t length, LockKind kind) const {
  struct flock lock = Range(TypeOf(kind), start, length);
  if (Retried(FileCall::kLock, path_,
              [&](std::size_t) { return ::fcntl(fd_, F_OFD_GETLK, &lock); }) != 0) {
    ThrowLockError("lock", path_);
  }
  return lock.l_type != F_UNLCK;
}

void File::Sync() {
  if (Retried(FileCall::kSync, path_, [&](std::size_t) { return ::fsync(fd_); }) != 0) {
    Throw("sync", path_);
  }
}

void File::ChangeOwner(uid_t owner, gid_t group) {
  if (Retried(FileCall::kChangeOwner, path_,
              [&](std::size_t) { return ::fchown(fd_, owner, group); }) != 0) {
    Throw("change the owner of", path_);
  }
}

void File::ChangeMode(mode_t mode) {
  if (Retried(FileCall::kChangeOwner, path_, [&](std::size_t) { return ::fchmod(fd_, mode); }) !=
      0) {
    Throw("set the mode of", path_);
  }
}

void File::Close() {
  if (fd_ < 0) return;
  const int fd = std::exchange(fd_, -1);
  const CallOutcome outcome = Ask(FileCall::kClose, path_);
  // The descriptor is gone after close(2) whatever it answers, so it is never retried; EINTR
  // means only that the close was interrupted after it had happened.
  const int result = ::close(fd);
  if (outcome.error != 0) errno = outcome.error;
  if ((outcome.error != 0 || result != 0) && errno != EINTR) Throw("close", path_);
}

std::optional<struct stat> LinkStatus(const std::filesystem::path& path) {
  struct stat status {};
  if (Retried(FileCall::kStatus, path,
              [&](std::size_t) { return ::lstat(path.c_str(), &status); }) == 0) {
    return status;
  }
  if (errno == ENOENT) return std::nullopt;
  Throw("stat", path);
}

bool RemoveFile(const std::filesystem::path& path) {
  if (Retried(FileCall::kRemove, path, [&](std::size_t) { return ::unlink(path.c_str()); }) == 0) {
    return true;
  }
  if (errno == ENOENT) return false;
  Throw("delete", path);
}

namespace {

struct stat DirectoryStatus(const std::filesystem::path& file) {
  std::filesystem::path directory = file.parent_path();
  if (directory.empty()) directory = ".";
  return File(directory, O_RDONLY | O_DIRECTORY).Status();
}

}  // namespace

mode_t NewFileMode(const struct stat& directory) {
  return (directory.st_mode & S_IWGRP) != 0 ? 0660 : 0600;
}

void SettleNewFile(File& created) {
  const struct stat directory = DirectoryStatus(created.Path());
  const struct stat now = created.Status();
  const bool root = ::geteuid() == 0;
  const uid_t owner = root ? directory.st_uid : now.st_uid;
  const gid_t group = root || (directory.st_mode & S_IWGRP) != 0 ? directory.st_gid : now.st_gid;
  if (owner != now.st_uid || group != now.st_gid) {
    try {
      created.ChangeOwner(owner, group);
    } catch (const FileError& error) {
      // Not in the directory's group: the file stays the creator's, with its own group.
      if (error.ErrorNumber() != EPERM) throw;
    }
  }
  // After the owner, whose change may clear mode bits; and set here, as the umask may have taken
  // bits away (a group of 077) or left some (other users' of 022) that are not the game's.
  const mode_t mode = NewFileMode(directory);
  if ((created.Status().st_mode & 07777) != mode &&
      Retried(FileCall::kChangeOwner, created.Path(),
              [&](std::size_t) { return ::fchmod(created.fd_, mode); }) != 0) {
    Throw("set the mode of", created.Path());
  }
}

File OpenGameFile(const std::filesystem::path& path, int flags) {
  // Non-blocking, so that a named pipe under the name is refused below instead of waited on; a
  // regular file reads and writes the same either way.
  const int plain = (flags & ~(O_CREAT | O_EXCL)) | O_NOFOLLOW | O_NONBLOCK;
  std::optional<File> file;
  if ((flags & O_CREAT) != 0) {
    try {
      file.emplace(path, plain | O_CREAT | O_EXCL, 0600);
    } catch (const FileError& error) {
      if (error.ErrorNumber() != EEXIST || (flags & O_EXCL) != 0) throw;
    }
    if (file) {
      SettleNewFile(*file);
      return std::move(*file);
    }
  }
  try {
    file.emplace(path, plain);
  } catch (const FileError& error) {
    if (error.ErrorNumber() == ELOOP) {
      throw FileError(ELOOP,
                      std::string(error.what()) + " (link the game directory, not its files)");
    }
    // O_NONBLOCK on the writing end of a pipe nobody reads: it is a pipe all the same.
    if (error.ErrorNumber() != ENXIO) throw;
    throw FileError(EINVAL, "open " + path.string() +
                                ": is a named pipe, not a file (the game's files must be plain "
                                "files)");
  }
  const struct stat status = file->Status();
  if (S_ISDIR(status.st_mode)) {
    throw FileError(EISDIR, "open " + path.string() + ": is a directory, not a file");
  }
  if (!S_ISREG(status.st_mode)) {
    throw FileError(EINVAL, "open " + path.string() +
                                ": is a named pipe or a device, not a file (the game's files "
                                "must be plain files)");
  }
  return std::move(*file);
}

File CreateNewFile(const std::filesystem::path& path) {
  File created(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
  SettleNewFile(created);
  return created;
}

void ReplaceFileAtomically(File& replacement, const std::filesystem::path& target) {
  const std::filesystem::path from = replacement.Path();
  try {
    if (const std::optional<struct stat> old = LinkStatus(target)) {
      if (S_ISLNK(old->st_mode)) {
        throw FileError(ELOOP, "replace " + target.string() + ": is a symbolic link, not replaced");
      }
      // A file the programs write for others to read (the score bulletins) may lie in a directory
      // others can write: what is found under its name tells nothing about who should own it.
      const bool keep = replacement.keep_old_ && S_ISREG(old->st_mode);
      const struct stat now = replacement.Status();
      const bool new_owner = keep && (now.st_uid != old->st_uid || now.st_gid != old->st_gid);
      const mode_t mode = keep ? (old->st_mode & 0666) : (now.st_mode & 07777);
      if (new_owner && Retried(FileCall::kChangeOwner, from, [&](std::size_t) {
                         return ::fchown(replacement.fd_, old->st_uid, old->st_gid);
                       }) != 0) {
        Throw("keep the owner and group of " + target.string() + " on", from);
      }
      // Only when needed, as some file systems refuse any change of mode; and after the owner,
      // whose change clears the set-user and set-group bits.
      if ((new_owner || (now.st_mode & 07777) != mode) &&
          Retried(FileCall::kChangeOwner, from,
                  [&](std::size_t) { return ::fchmod(replacement.fd_, mode); }) != 0) {
        Throw("keep the mode of " + target.string() + " on", from);
      }
    }
    replacement.Sync();
    replacement.Close();
    if (Retried(FileCall::kRename, target,
                [&](std::size_t) { return ::rename(from.c_str(), target.c_str()); }) != 0) {
      Throw("rename " + from.string() + " to", target);
    }
  } catch (...) {
    if (replacement.IsOpen()) {
      try {
        replacement.Close();
      } catch (const FileError&) {
        // The failure that brought us here is the one to report.
      }
    }
    RemoveQuietly(from);
    throw;
  }
  SyncDirectoryQuietly(target);
}

void ReplaceFileAtomically(const std::filesystem::path& target, std::string_view contents,
                           Keep keep) {
  File scratch = CreateBeside(target);
  scratch.keep_old_ = keep == Keep::kOwnerAndMode;
  try {
    scratch.WriteAt(0, contents);
  } catch (...) {
    RemoveQuietly(scratch.Path());
    throw;
  }
  ReplaceFileAtomically(scratch, target);
}

FileCallHook SetFileCallHook(FileCallHook hook) {
  return std::exchange(Hook(), std::move(hook));
}

}  // namespace dustmarrow
