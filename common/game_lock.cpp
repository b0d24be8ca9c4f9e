#include "common/game_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "common/errors.h"

namespace dustmarrow {
namespace {

constexpr off_t kGameOpenByte = 0;
constexpr off_t kWriteByte = 1;
constexpr off_t kWaitingByte = 2;
// The on-line bytes lie past a gap, so that a lock of the game's own added later finds room.
constexpr off_t kFirstCowboyByte = 64;

off_t CowboyByte(std::int64_t n) {
  return kFirstCowboyByte + static_cast<off_t>(n);
}

struct flock OneByte(short type, off_t start) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = start;
  lock.l_len = 1;
  lock.l_pid = 0;  // open-file-description locks require it
  return lock;
}

}  // namespace

GameLock::GameLock(const std::filesystem::path& directory) : path_(directory / kLockFile) {
  fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0) ThrowFileError("open", path_.string());
}

GameLock::~GameLock() {
  // Closing the descriptor drops every lock taken through it.
  if (fd_ >= 0) ::close(fd_);
}

#ifdef DUSTMARROW_WITHOUT_LOCKS
// The door built without locking, for the benchmark that measures what the locking costs a
// caller: every lock is granted at once and no system call is made.
bool GameLock::TryLock(short, off_t, int) const {
  return true;
}
void GameLock::Unlock(off_t) const {}
bool GameLock::Held(off_t) const {
  return false;
}
#else
bool GameLock::TryLock(short type, off_t start, int command) const {
  for (;;) {
    struct flock lock = OneByte(type, start);
    if (::fcntl(fd_, command, &lock) == 0) return true;
    if (errno == EINTR) continue;
    if (command == F_OFD_SETLK && (errno == EAGAIN || errno == EACCES)) return false;
    ThrowFileError("lock", path_.string());
  }
}

void GameLock::Unlock(off_t start) const {
  struct flock lock = OneByte(F_UNLCK, start);
  while (::fcntl(fd_, F_OFD_SETLK, &lock) != 0) {
    if (errno != EINTR) ThrowFileError("unlock", path_.string());
  }
}

bool GameLock::Held(off_t start) const {
  struct flock lock = OneByte(F_WRLCK, start);
  while (::fcntl(fd_, F_OFD_GETLK, &lock) != 0) {
    if (errno != EINTR) ThrowFileError("lock", path_.string());
  }
  return lock.l_type != F_UNLCK;
}
#endif

bool GameLock::TryOpenShared() {
  return TryLock(F_RDLCK, kGameOpenByte, F_OFD_SETLK);
}

bool GameLock::TryOpenExclusive() {
  return TryLock(F_WRLCK, kGameOpenByte, F_OFD_SETLK);
}

void GameLock::CloseGame() {
  Unlock(kGameOpenByte);
}

bool GameLock::TryQueueExclusive() {
  return TryLock(F_WRLCK, kWaitingByte, F_OFD_SETLK);
}

bool GameLock::ExclusiveQueued() const {
  return Held(kWaitingByte);
}

void GameLock::LockWrites() {
  if (write_depth_++ > 0) return;
  try {
    TryLock(F_WRLCK, kWriteByte, F_OFD_SETLKW);
  } catch (...) {
    write_depth_ = 0;
    throw;
  }
}

void GameLock::UnlockWrites() {
  if (write_depth_ == 0 || --write_depth_ > 0) return;
  // Called from destructors on the way out of a failed write: the descriptor is still open, and
  // an unlock that fails is dropped with it when it closes.
  struct flock lock = OneByte(F_UNLCK, kWriteByte);
#ifndef DUSTMARROW_WITHOUT_LOCKS
  while (::fcntl(fd_, F_OFD_SETLK, &lock) != 0 && errno == EINTR) {
  }
#else
  (void)lock;
#endif
}

bool GameLock::TryClaimCowboy(std::int64_t n) {
  return TryLock(F_WRLCK, CowboyByte(n), F_OFD_SETLK);
}

void GameLock::ReleaseCowboy(std::int64_t n) {
  Unlock(CowboyByte(n));
}

bool GameLock::CowboyInTown(std::int64_t n) const {
  return Held(CowboyByte(n));
}

}  // namespace dustmarrow
