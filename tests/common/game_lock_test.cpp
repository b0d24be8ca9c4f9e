// The game's locks between two holders. Two GameLock objects are two open file descriptions of
// the lock file, whose locks meet exactly as two processes' do.
#include "common/game_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "common/errors.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temp_dir.h"

namespace dustmarrow {
namespace {

using testing::TempDir;

TEST(GameLock, WhatOneHolderKeepsFromAnother) {
  struct Case {
    const char* name;
    std::function<bool(GameLock&)> first;
    std::function<bool(GameLock&)> second;
    bool second_granted;
  } const kCases[] = {
      {"visits share the game", &GameLock::TryOpenShared, &GameLock::TryOpenShared, true},
      {"the nightly run waits for a visit", &GameLock::TryOpenShared, &GameLock::TryOpenExclusive,
       false},
      {"a visit waits for the nightly run", &GameLock::TryOpenExclusive, &GameLock::TryOpenShared,
       false},
      {"two nightly runs", &GameLock::TryOpenExclusive, &GameLock::TryOpenExclusive, false},
      {"one cowboy, two visits", [](GameLock& l) { return l.TryClaimCowboy(3); },
       [](GameLock& l) { return l.TryClaimCowboy(3); }, false},
      {"two cowboys, two visits", [](GameLock& l) { return l.TryClaimCowboy(3); },
       [](GameLock& l) { return l.TryClaimCowboy(4); }, true},
      {"a cowboy's byte is not the game's", [](GameLock& l) { return l.TryClaimCowboy(1); },
       &GameLock::TryOpenExclusive, true},
      {"a run waiting for the game is seen", &GameLock::TryQueueExclusive,
       [](GameLock& l) { return !l.ExclusiveQueued(); }, false},
      {"he is seen in town", [](GameLock& l) { return l.TryClaimCowboy(3); },
       [](GameLock& l) { return !l.CowboyInTown(3); }, false},
      {"his neighbour is not", [](GameLock& l) { return l.TryClaimCowboy(3); },
       [](GameLock& l) { return !l.CowboyInTown(2) && !l.CowboyInTown(4); }, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    GameLock one(dir.Path());
    GameLock two(dir.Path());
    ASSERT_TRUE(c.first(one));
    EXPECT_EQ(c.second(two), c.second_granted);
  }
}

TEST(GameLock, AHolderDoesNotSeeItselfInTownAndFreesWhatItReleases) {
  TempDir dir;
  GameLock one(dir.Path());
  GameLock two(dir.Path());
  ASSERT_TRUE(one.TryClaimCowboy(5));
  EXPECT_TRUE(one.TryClaimCowboy(5));  // already his
  EXPECT_FALSE(one.CowboyInTown(5));
  one.ReleaseCowboy(5);
  EXPECT_FALSE(two.CowboyInTown(5));
  ASSERT_TRUE(one.TryOpenExclusive());
  one.CloseGame();
  EXPECT_TRUE(two.TryOpenShared());
}

// Another descriptor of the lock file opened and closed by the same process, as a library
// reading the directory might: classic record locks would all be dropped by that close.
TEST(GameLock, ClosingAnotherDescriptorOfTheFileKeepsTheLocks) {
  TempDir dir;
  GameLock one(dir.Path());
  ASSERT_TRUE(one.TryClaimCowboy(2));
  ASSERT_TRUE(one.TryOpenShared());
  const int fd = ::open((dir / kLockFile).c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  ::close(fd);
  GameLock two(dir.Path());
  EXPECT_TRUE(two.CowboyInTown(2));
  EXPECT_FALSE(two.TryOpenExclusive());
}

TEST(GameLock, AKilledHolderLeavesNothingLocked) {
  TempDir dir;
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    GameLock held(dir.Path());
    const bool taken = held.TryOpenShared() && held.TryClaimCowboy(7);
    held.LockWrites();
    const char byte = taken ? 'y' : 'n';
    if (::write(ready[1], &byte, 1) != 1) ::_exit(1);
    ::pause();
    ::_exit(0);
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, 'y');
  GameLock mine(dir.Path());
  EXPECT_TRUE(mine.CowboyInTown(7));
  EXPECT_FALSE(mine.TryOpenExclusive());
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_FALSE(mine.CowboyInTown(7));
  EXPECT_TRUE(mine.TryOpenExclusive());
  mine.LockWrites();  // would wait for ever if the dead holder still had it
  mine.UnlockWrites();
  ::close(ready[0]);
  ::close(ready[1]);
}

// A second holder's section starts only when the first one's outermost section has ended.
TEST(GameLock, WriteSectionsNestAndKeepOthersOutUntilTheOutermostEnds) {
  TempDir dir;
  GameLock one(dir.Path());
  GameLock two(dir.Path());
  std::atomic<bool> entered{false};
  one.LockWrites();
  one.LockWrites();
  std::thread other([&] {
    const GameLock::WriteSection section(two);
    entered = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(entered);
  one.UnlockWrites();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(entered);
  one.UnlockWrites();
  other.join();
  EXPECT_TRUE(entered);
}

TEST(GameLock, ALockFileThatCannotBeOpenedIsAFileError) {
  TempDir dir;
  EXPECT_THROW(GameLock(dir / "missing-directory"), FileError);
  // Nor is a link followed to make a file elsewhere.
  TempDir elsewhere;
  std::filesystem::create_symlink(elsewhere / "made", dir / kLockFile);
  EXPECT_THROW(GameLock{dir.Path()}, FileError);
  EXPECT_FALSE(elsewhere.Exists("made"));
}

// The one wait every program takes the game's locks with: looks at once, then after pauses on
// the program's clock, and gives up at the deadline; the pauses grow, so a long wait does not
// look a thousand times.
TEST(TakeBeforeDeadline, TakesWhenFreeAndGivesUpAtTheDeadline) {
  struct Case {
    const char* name;
    int free_after_looks;  // the take succeeds at this look (from 1); 0: never
    bool taken;
    int most_sleeps;
  } const kCases[] = {
      {"free at once", 1, true, 0},
      {"free at the third look", 3, true, 2},
      {"never free", 0, false, 20},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    FakeClock clock;
    const std::int64_t start = clock.MonotonicMillis();
    int looks = 0;
    const bool taken = TakeBeforeDeadline(clock, start + 1000, 1, 100, [&] {
      ++looks;
      return looks == c.free_after_looks;
    });
    EXPECT_EQ(taken, c.taken);
    EXPECT_LE(clock.Sleeps(), c.most_sleeps);
    if (!c.taken) {
      EXPECT_EQ(clock.MonotonicMillis(), start + 1000);
    }
  }
}

// A holder stopped inside its write section (a debugger, Ctrl-Z) keeps the byte: the wait for it
// ends at its bound with LockWaitExpired, on the clock it was given, taking no real time.
TEST(GameLock, AWaitForTheWriteByteIsBoundedOnItsClock) {
  TempDir dir;
  GameLock stopped(dir.Path());
  ASSERT_TRUE(stopped.TryLockWrites());
  GameLock mine(dir.Path());
  EXPECT_FALSE(mine.TryLockWrites());
  FakeClock clock;
  mine.WaitForWritesOn(clock, 5000);
  const std::int64_t start = clock.MonotonicMillis();
  EXPECT_THROW(mine.LockWrites(), LockWaitExpired);
  EXPECT_EQ(clock.MonotonicMillis() - start, 5000);
  stopped.UnlockWrites();
  mine.LockWrites();
  EXPECT_FALSE(stopped.TryLockWrites());
  mine.UnlockWrites();
}

// Made by root (a nightly run from root's crontab) in the door user's directory, the lock file is
// the door user's, and nobody else's to read: an OFD read lock needs only read access, and a
// stranger holding byte 1 would stop every node.
TEST(GameLock, ALockFileItMakesIsTheDirectoryOwnersAndNobodyElses) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file away";
  TempDir dir;
  ASSERT_EQ(::chown(dir.Path().c_str(), 4321, 4322), 0);
  const mode_t mask = ::umask(0);
  { GameLock lock(dir.Path()); }
  ::umask(mask);
  struct stat status {};
  ASSERT_EQ(::lstat((dir / kLockFile).c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, 4321u);
  EXPECT_EQ(status.st_gid, 4322u);
  EXPECT_EQ(status.st_mode & 07777, 0600u);
}

// A lock file an older version left with the umask's mode: every other user could read it, and so
// hold a read lock on any byte of it. Ours, it loses what other users may do before it is used;
// another user's that anyone may lock is refused, saying what to do.
TEST(GameLock, AnOldLockFileOthersCouldLockIsClosedToThemOrRefused) {
  for (const mode_t old : {mode_t{0644}, mode_t{0666}, mode_t{0664}, mode_t{0755}}) {
    SCOPED_TRACE(old);
    TempDir dir;
    dir.Write(std::string(kLockFile), "");
    ASSERT_EQ(::chmod((dir / kLockFile).c_str(), old), 0);
    { GameLock lock(dir.Path()); }
    struct stat status {};
    ASSERT_EQ(::lstat((dir / kLockFile).c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, old & 0660);
  }
  if (::geteuid() != 0) return;  // only root can leave a file of his own to a stranger
  TempDir dir;
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);
  dir.Write(std::string(kLockFile), "");
  ASSERT_EQ(::chmod((dir / kLockFile).c_str(), 0666), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setgid(4322) != 0 || ::setuid(4321) != 0) ::_exit(3);
    try {
      GameLock lock(dir.Path());
    } catch (const FileError& error) {
      const std::string text = error.what();
      ::_exit(error.ErrorNumber() == EPERM &&
                      text.find("delete it while no program of the game runs") != std::string::npos
                  ? 0
                  : 2);
    }
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: taken, 2: another refusal, 3: no stranger";
}

TEST(GameLock, ALockFileThatIsNotAFileIsRefusedWithWhatToDo) {
  for (const bool link : {true, false}) {
    SCOPED_TRACE(link);
    TempDir dir;
    if (link) {
      dir.Write("elsewhere", "");
      std::filesystem::create_symlink(dir / "elsewhere", dir / kLockFile);
    } else {
      std::filesystem::create_directory(dir / kLockFile);
    }
    try {
      GameLock lock(dir.Path());
      FAIL() << "a lock file that is not a file was taken";
    } catch (const FileError& error) {
      EXPECT_NE(std::string(error.what()).find("delete it while no program of the game runs"),
                std::string::npos)
          << error.what();
    }
  }
}

TEST(FakeClock, ASleeperMovesItOrWaitsUntilAnotherThreadDoes) {
  FakeClock clock;
  const std::int64_t start = clock.MonotonicMillis();
  clock.Sleep(1500);
  EXPECT_EQ(clock.MonotonicMillis(), start + 1500);
  EXPECT_EQ(clock.EpochSeconds() * 1000, start + 1000);  // whole seconds, rounded down

  clock.SleepersWait(true);
  std::atomic<bool> woke{false};
  std::thread sleeper([&] {
    clock.Sleep(200);
    woke = true;
  });
  while (clock.Sleeps() < 2) std::this_thread::yield();
  clock.AdvanceMillis(100);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(woke);
  clock.AdvanceMillis(100);
  sleeper.join();
  EXPECT_TRUE(woke);
}

}  // namespace
}  // namespace dustmarrow
