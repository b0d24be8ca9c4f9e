#include "common/game_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <optional>
#include <string>

#include "common/errors.h"
#include "common/text_file.h"

namespace dustmarrow {
namespace {

constexpr std::int64_t kGameOpenByte = 0;
constexpr std::int64_t kWriteByte = 1;
constexpr std::int64_t kWaitingByte = 2;
// The on-line bytes lie past a gap, so that a lock of the game's own added later finds room.
constexpr std::int64_t kFirstCowboyByte = 64;

std::int64_t CowboyByte(std::int64_t n) {
  return kFirstCowboyByte + n;
}

#ifndef DUSTMARROW_WITHOUT_LOCKS
SystemClock& MachineClock() {
  static SystemClock clock;
  return clock;
}
#endif

}  // namespace

bool IsGameDirectory(const std::filesystem::path& directory) {
  std::error_code error;
  if (!std::filesystem::is_directory(directory, error)) return false;
  for (const std::string_view name :
       {"player.dat", "mess.dat", "guns.dat", "DUSTM.TXT", "OPEN1.ANS", "OPEN1.ASC"}) {
    if (std::filesystem::exists(FindIgnoringCase(directory, name), error)) return true;
  }
  return false;
}

bool TakeBeforeDeadline(Clock& clock, std::int64_t deadline_ms, int first_look_ms, int most_look_ms,
                        const std::function<bool()>& take) {
  std::int64_t pause = std::max(1, first_look_ms);
  for (;;) {
    if (take()) return true;
    const std::int64_t now = clock.MonotonicMillis();
    if (now >= deadline_ms) return false;
    clock.SleepUntil(std::min(deadline_ms, now + pause));
    pause = std::min<std::int64_t>(pause * 2, std::max(first_look_ms, most_look_ms));
  }
}

std::int64_t DeadlineAfter(Clock& clock, double seconds) {
  // Counted in milliseconds as given: a deadline past the clock's range would overflow and come
  // out in the past.
  constexpr double kMostMs = 100.0 * 366 * 86400 * 1000;
  const double ms = std::isfinite(seconds) ? std::clamp(seconds * 1000.0, 0.0, kMostMs) : kMostMs;
  return clock.MonotonicMillis() + static_cast<std::int64_t>(ms);
}

namespace {

// A lock file that is a link, a directory or a pipe is refused: taking the game's locks must not
// create a file anywhere but in the game directory, nor wait on a pipe. Its name is the game's
// own and it holds no data, so the sysop may simply delete whatever is there.
File OpenLockFile(const std::filesystem::path& path) {
  constexpr const char* kWhatToDo =
      "; delete it while no program of the game runs, and a new lock file is made";
  std::optional<File> file;
  try {
    file.emplace(OpenGameFile(path, O_RDWR | O_CREAT));
  } catch (const FileError& error) {
    const int e = error.ErrorNumber();
    if (e != ELOOP && e != EISDIR && e != EINVAL) throw;
    throw FileError(e, std::string(error.what()) + kWhatToDo);
  }
  // A lock file left by an older version (or made by hand) may carry the umask's mode, 0644 as a
  // rule. An open-file-description read lock needs only read access, so any user of the machine
  // could hold a byte of it and stop every node: what other users may do with it is taken away
  // before it is used, and a lock file that is not ours to change is not used at all.
  const struct stat status = file->Status();
  if ((status.st_mode & 0007) != 0) {
    if (status.st_uid != ::geteuid() && ::geteuid() != 0) {
      throw FileError(EPERM, "open " + path.string() +
                                 ": other users may lock it, and it is not ours to change" +
                                 kWhatToDo);
    }
    file->ChangeMode(status.st_mode & 0660);
  }
  return std::move(*file);
}

}  // namespace

GameLock::GameLock(const std::filesystem::path& directory)
    : file_(OpenLockFile(directory / kLockFile)) {}

#ifdef DUSTMARROW_WITHOUT_LOCKS
// The door built without locking, for the benchmark that measures what the locking costs a
// caller: every lock is granted at once and no call is made.
bool GameLock::TryLock(std::int64_t, File::LockKind) {
  return true;
}
void GameLock::Unlock(std::int64_t) {}
bool GameLock::Held(std::int64_t) const {
  return false;
}
void GameLock::LockWrites() {}
void GameLock::UnlockWrites() {}
bool GameLock::TryLockWrites() {
  return true;
}
#else
bool GameLock::TryLock(std::int64_t byte, File::LockKind kind) {
  return file_.TryLockRange(byte, 1, kind);
}

void GameLock::Unlock(std::int64_t byte) {
  file_.UnlockRange(byte, 1);
}

bool GameLock::Held(std::int64_t byte) const {
  return file_.RangeLockedElsewhere(byte, 1, File::LockKind::kExclusive);
}

void GameLock::LockWrites() {
  if (write_depth_ > 0) {
    ++write_depth_;
    return;
  }
  // A write section is over in a moment: the first looks come quickly, the later ones no more
  // often than twenty times a second.
  Clock& clock = write_clock_ != nullptr ? *write_clock_ : MachineClock();
  const std::int64_t deadline = clock.MonotonicMillis() + write_wait_ms_;
  if (!TakeBeforeDeadline(clock, deadline, 1, 50,
                          [&] { return TryLock(kWriteByte, File::LockKind::kExclusive); })) {
    throw LockWaitExpired(ETIMEDOUT, "lock " + file_.Path().string() +
                                         ": another program has held the game's write lock for " +
                                         std::to_string(write_wait_ms_ / 1000) + " seconds");
  }
  write_depth_ = 1;
}

bool GameLock::TryLockWrites() {
  if (write_depth_ > 0) {
    ++write_depth_;
    return true;
  }
  if (!TryLock(kWriteByte, File::LockKind::kExclusive)) return false;
  write_depth_ = 1;
  return true;
}

void GameLock::UnlockWrites() {
  if (write_depth_ == 0 || --write_depth_ > 0) return;
  // Sections end in destructors, also on the way out of a failed write: an unlock that fails is
  // left to the close of the lock file, which drops it all the same.
  try {
    file_.UnlockRange(kWriteByte, 1);
  } catch (const FileError&) {
  }
}
#endif

void GameLock::WaitForWritesOn(Clock& clock, std::int64_t most_ms) {
  write_clock_ = &clock;
  write_wait_ms_ = most_ms;
}

bool GameLock::TryOpenShared() {
  return TryLock(kGameOpenByte, File::LockKind::kShared);
}

bool GameLock::TryOpenExclusive() {
  return TryLock(kGameOpenByte, File::LockKind::kExclusive);
}

void GameLock::CloseGame() {
  Unlock(kGameOpenByte);
}

bool GameLock::TryQueueExclusive() {
  return TryLock(kWaitingByte, File::LockKind::kExclusive);
}

bool GameLock::ExclusiveQueued() const {
  return Held(kWaitingByte);
}

bool GameLock::TryClaimCowboy(std::int64_t n) {
  return TryLock(CowboyByte(n), File::LockKind::kExclusive);
}

void GameLock::ReleaseCowboy(std::int64_t n) {
  Unlock(CowboyByte(n));
}

bool GameLock::CowboyInTown(std::int64_t n) const {
  return Held(CowboyByte(n));
}

}  // namespace dustmarrow
