#include "common/game_lock.h"

#include <fcntl.h>

#include "common/errors.h"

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

}  // namespace

// A lock file that is a symbolic link is refused: taking the game's locks must not create a file
// anywhere but in the game directory.
GameLock::GameLock(const std::filesystem::path& directory)
    : file_(directory / kLockFile, O_RDWR | O_CREAT | O_NOFOLLOW) {}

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
  file_.LockRange(kWriteByte, 1, File::LockKind::kExclusive);
  write_depth_ = 1;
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
