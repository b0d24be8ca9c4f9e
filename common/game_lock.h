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
// failure of the operating system throws FileError.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "common/file_system.h"

namespace dustmarrow {

inline constexpr std::string_view kLockFile = "dustmarrow.lck";

class GameLock {
 public:
  // Opens (creating it when missing) the lock file of the game in `directory`.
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
  // attacker's save after his opponent's record) does not lock again.
  void LockWrites();
  void UnlockWrites();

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
};

}  // namespace dustmarrow
