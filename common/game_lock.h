// The locks that let several visits, a local game, the nightly run and the sysop's tools share one
// game directory. They are byte ranges of one lock file, `dustmarrow.lck`, beside the data files,
// locked with open-file-description locks: a lock belongs to the open descriptor of this object,
// not to the process, so closing some other descriptor of the file never drops it, and a process
// that dies however it dies (SIGKILL included) leaves nothing locked behind. The data files keep
// their layout; the lock file holds no data and may be deleted while nothing runs.
//
// Four kinds of lock, each on bytes of their own:
// - the game-open byte: held shared by every visit from its start to its end, exclusive by the
//   nightly run and the sysop's writing commands, so that those never run alongside a visit;
// - the waiting byte: held by the nightly run while it waits for the game-open byte. A visit
//   that starts meanwhile waits as if the run had begun, so that the run needs to outwait only
//   the visits already in progress, not a stream of new ones on a busy board;
// - the write byte: the short critical sections in which a shared write is decided and made
//   (lock, re-read what the decision depends on, write, unlock). Nothing holds it while the door
//   waits for a caller;
// - one on-line byte per player record: held by the visit whose cowboy it is (and, for the length
//   of a gun fight, by the attacker who challenged him), so that no other visit writes that
//   record meanwhile.
//
// These are advisory locks of the operating system: they hold between programs that take them,
// on local file systems. The calls go through the file layer (common/file_system.h); every
// failure of the operating system throws FileError, and a failure of a lock call itself (a file
// system without open-file-description locks answers EINVAL or ENOLCK) throws LockError.
//
// Nothing waits on a lock without a bound: every wait is TakeBeforeDeadline below, on a clock the
// program gives, whose sleep is where the program looks at what else may end the wait (the
// door's caller hanging up, a signal). So a program stopped while it holds a byte (a debugger, a
// sysop's Ctrl-Z) holds up the others only as long as their bound, never for ever.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

#include "common/clock.h"
#include "common/errors.h"
#include "common/file_system.h"

namespace dustmarrow {

inline constexpr std::string_view kLockFile = "dustmarrow.lck";

// What marks a game directory: one of the game's data files (player.dat, mess.dat) or of its
// install files (guns.dat, DUSTM.TXT, OPEN1.ANS, OPEN1.ASC, in any case of the letters), which
// an install (or ./play) puts there before the first visit. A program started anywhere else
// refuses with one line naming the directory and creates nothing, instead of laying out a new
// game wherever it happens to be run.
bool IsGameDirectory(const std::filesystem::path& directory);

// Calls `take` until it gives true, first at once and then after pauses on `clock` that start at
// `first_look_ms` and double up to `most_look_ms`, until the clock reaches `deadline_ms`. True
// when taken. Whatever the clock's sleep throws (a visit ending) goes through.
bool TakeBeforeDeadline(Clock& clock, std::int64_t deadline_ms, int first_look_ms, int most_look_ms,
                        const std::function<bool()>& take);

// A deadline `seconds` from now on `clock`, for a wait as long as a sysop asks (dustmaint's
// --wait): a wait longer than any clock can count is cut to about a century.
std::int64_t DeadlineAfter(Clock& clock, double seconds);

class GameLock {
 public:
  // Opens (creating it when missing) the lock file of the game in `directory`. A lock file that
  // is not a file of its own (a link, a directory, a named pipe) is refused with a FileError that
  // says to delete it.
  explicit GameLock(const std::filesystem::path& directory);
  GameLock(const GameLock&) = delete;
  GameLock& operator=(const GameLock&) = delete;

  // ---- The game-open byte: no wait; true when taken ----
  bool TryOpenShared();     // a visit
  bool TryOpenExclusive();  // the nightly run, a sysop's writing command
  void CloseGame();
  // The waiting byte: taken (without waiting) by the one that is about to wait for the game
  // exclusive; seen by a visit about to open it.
  bool TryQueueExclusive();
  bool ExclusiveQueued() const;

  // ---- The write byte ----
  // Waits for the write byte; sections nest, so a write that is part of a larger section (the
  // attacker's save after his opponent's record) does not lock again. The wait is
  // TakeBeforeDeadline on the clock of WaitForWritesOn (the machine's, for up to
  // kWriteWaitMs, until one is given); throws LockWaitExpired when the byte stays held.
  void LockWrites();
  void UnlockWrites();
  // Takes the write byte only when it is free now.
  bool TryLockWrites();
  // The clock and the bound of every later wait for the write byte. `clock` must outlive this.
  void WaitForWritesOn(Clock& clock, std::int64_t most_ms);
  static constexpr std::int64_t kWriteWaitMs = 30'000;

  class WriteSection {
   public:
    explicit WriteSection(GameLock& lock) : lock_(&lock) { lock_->LockWrites(); }
    ~WriteSection() { lock_->UnlockWrites(); }
    WriteSection(const WriteSection&) = delete;
    WriteSection& operator=(const WriteSection&) = delete;

   private:
    GameLock* lock_;
  };

  // ---- The on-line bytes, one per player record (from 1) ----
  // Takes record n's byte for this visit without waiting; true when taken (or already held here).
  bool TryClaimCowboy(std::int64_t n);
  void ReleaseCowboy(std::int64_t n);
  // Another program holds record n's byte. A byte held through this object does not count.
  bool CowboyInTown(std::int64_t n) const;

 private:
  bool TryLock(std::int64_t byte, File::LockKind kind);
  void Unlock(std::int64_t byte);
  // Another open file description holds the byte.
  bool Held(std::int64_t byte) const;

  File file_;  // closing it drops every lock taken through it
  int write_depth_ = 0;
  Clock* write_clock_ = nullptr;
  std::int64_t write_wait_ms_ = kWriteWaitMs;
};

}  // namespace dustmarrow
