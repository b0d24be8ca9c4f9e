#include "admin/dustadmin_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "common/errors.h"
#include "common/file_system.h"
#include "common/record_file.h"

namespace dustmarrow::admin {
namespace {

// A directory just made gets the owner of the game directory, as a new file does, and a mode of
// the tool's own: its owner's, and its group's when the game directory is group-writable.
void SettleNewDirectory(const std::filesystem::path& made, const struct stat& parent) {
  if (::geteuid() == 0 && ::chown(made.c_str(), parent.st_uid, parent.st_gid) != 0) {
    ThrowFileError("chown", made.string());
  }
  const mode_t mode = (parent.st_mode & S_IWGRP) != 0 ? 0770 : 0700;
  if (::chmod(made.c_str(), mode) != 0) ThrowFileError("chmod", made.string());
}

std::filesystem::path MakeBackupDirectory(const std::filesystem::path& directory, Clock& clock) {
  struct stat game {};
  if (::stat(directory.c_str(), &game) != 0) ThrowFileError("stat", directory.string());
  const std::filesystem::path backups = directory / "backup";
  if (::mkdir(backups.c_str(), 0700) == 0) {
    SettleNewDirectory(backups, game);
  } else if (errno != EEXIST) {
    ThrowFileError("create", backups.string());
  } else if (struct stat found{};
             ::lstat(backups.c_str(), &found) != 0 || !S_ISDIR(found.st_mode)) {
    // A link there would put the copies wherever it points.
    throw FileError(ENOTDIR, "create a backup in " + backups.string() +
                                 ": is not a directory of its own (a link or a file); move it "
                                 "away");
  }
  const CivilTime now = clock.Now();
  char name[32];
  std::snprintf(name, sizeof name, "%04d-%02d-%02d-%02d%02d%02d", now.year, now.month, now.day,
                now.hour, now.minute, now.second);
  for (int suffix = 1;; ++suffix) {
    const std::filesystem::path candidate =
        backups /
        (suffix == 1 ? std::string(name) : std::string(name) + "-" + std::to_string(suffix));
    if (::mkdir(candidate.c_str(), 0700) == 0) {
      SettleNewDirectory(candidate, game);
      return candidate;
    }
    if (errno != EEXIST || suffix >= 1000) ThrowFileError("create", candidate.string());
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
  StoredFile stored;
  stored.path = path;
  std::optional<File> file;
  try {
    // Without blocking: a named pipe or a device in the place of a game file must not hang the
    // tool; it is refused below as not a regular file. A link is not read through (ELOOP).
    file.emplace(path, O_RDONLY | O_NONBLOCK | O_NOFOLLOW);
  } catch (const FileError& error) {
    if (error.ErrorNumber() == ENOENT) return stored;
    throw;
  }
  const struct stat status = file->Status();
  if (S_ISDIR(status.st_mode)) {
    errno = EISDIR;
    ThrowFileError("read", path.string());
  }
  if (!S_ISREG(status.st_mode)) throw FileError(EINVAL, "read " + path.string() + ": not a file");
  stored.exists = true;
  // A command that only looks may read while a door writes a record: the file is read again
  // until two reads agree, so that no record is taken half written.
  stored.bytes = file->ReadAll();
  for (int again = 0; again < 20; ++again) {
    std::string second = file->ReadAll();
    if (second == stored.bytes) break;
    stored.bytes = std::move(second);
  }
  return stored;
}

void ReplaceFile(const std::filesystem::path& path, std::string_view bytes) {
  // A new file (a backup, a score file) is created as every file of the programs is: the
  // directory's owner's where the system allows it, so that a sysop working as root leaves
  // nothing the door's user cannot replace (SettleNewFile).
  ReplaceFileAtomically(path, bytes);
}

void ReplaceOutputFile(const std::filesystem::path& path, std::string_view bytes) {
  ReplaceFileAtomically(path, bytes, Keep::kNothing);
}

void FilesHeld::DoneReading() const {
  if (reading_ && lock_) lock_->UnlockWrites();
  reading_ = false;
}

std::optional<FilesHeld> HoldGameFiles(const std::filesystem::path& directory, Clock& clock,
                                       bool look_only) {
  // A command is typed by a sysop who is waiting for it: a visit ending or a nightly run
  // finishing gets a moment, no more.
  constexpr std::int64_t kWaitMs = 3000;
  constexpr int kLookAgainMs = 100;
  auto lock = std::make_unique<GameLock>(directory);
  const std::int64_t deadline = clock.MonotonicMillis() + kWaitMs;
  if (look_only) {
    // As a visit opens the game: a nightly run waiting for it goes first.
    if (!TakeBeforeDeadline(clock, deadline, kLookAgainMs, kLookAgainMs,
                            [&] { return !lock->ExclusiveQueued() && lock->TryOpenShared(); })) {
      return std::nullopt;
    }
    // The write byte only when it is free this moment: a door stopped inside its write section
    // must not stop the sysop looking. The reads see whole records either way (ReadStored).
    FilesHeld held(std::move(lock));
    held.reading_ = held.lock_->TryLockWrites();
    return held;
  }
  // Doors starting meanwhile wait for the command, so that it needs to outwait only the visits
  // already in progress.
  if (!TakeBeforeDeadline(clock, deadline, kLookAgainMs, kLookAgainMs, [&] {
        if (lock->TryOpenExclusive()) return true;
        lock->TryQueueExclusive();
        return false;
      })) {
    return std::nullopt;
  }
  return FilesHeld(std::move(lock));
}

std::filesystem::path BackUp(const std::vector<const StoredFile*>& files,
                             const std::filesystem::path& directory, Clock& clock) {
  const std::filesystem::path backup = MakeBackupDirectory(directory, clock);
  try {
    for (const StoredFile* file : files) {
      ReplaceFile(backup / file->path.filename(), file->bytes);
    }
  } catch (...) {
    std::error_code ignored;
    std::filesystem::remove_all(backup, ignored);
    std::filesystem::remove(backup.parent_path(), ignored);  // only when nothing else is in it
    throw;
  }
  return backup;
}

}  // namespace dustmarrow::admin
