// Signals noted as flags, the wait they wake, and the random source's seed.
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <thread>

#include "common/random.h"
#include "platform/linux_platform.h"
#include "tests/platform/pty_helpers.h"

namespace dustmarrow {
namespace {

// Checks how a platform turns signals into flags, how those signals cut a wait short, and that
// seeding moves the random source on. Each test that raises a signal builds its platform first,
// since the platform installs the handlers; by default a SIGHUP or SIGTERM would end the test
// process. A signal sets its flag, the wait returns while a flag is untaken, and the matching take
// call reports the flag and clears it. Destroying the platform puts the old dispositions back.
struct Taken {
  bool hang_up, terminate, resize;
};

// Takes all three flags whatever the first ones say; joining the calls with || would skip the
// later ones and leave their flags set for the next round.
Taken TakeAll(Platform& platform) {
  const bool hang_up = platform.TakeHangUp();
  const bool terminate = platform.TakeTerminate();
  const bool resize = platform.TakeResize();
  return {hang_up, terminate, resize};
}

TEST(Signals, EachSignalRaisesItsFlagOnce) {
  const struct {
    int signal_number;
    Taken expected;
  } kCases[] = {
      {SIGHUP, {true, false, false}},
      {SIGTERM, {false, true, false}},
      {SIGINT, {false, true, false}},
      {SIGQUIT, {false, true, false}},
      {SIGWINCH, {false, false, true}},
      {SIGPIPE, {false, false, false}},  // ignored: the door lives on
  };
  const std::unique_ptr<Platform> platform = MakeLinuxPlatform();
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.signal_number);
    ASSERT_EQ(::raise(c.signal_number), 0);
    const Taken first = TakeAll(*platform);
    EXPECT_EQ(first.hang_up, c.expected.hang_up);
    EXPECT_EQ(first.terminate, c.expected.terminate);
    EXPECT_EQ(first.resize, c.expected.resize);
    // Must find nothing, for the first round cleared the flag. One platform serves all the cases,
    // so a flag left over would also spoil the next one.
    const Taken second = TakeAll(*platform);
    EXPECT_FALSE(second.hang_up || second.terminate || second.resize);
  }
  // Two arrivals before the door looks are one event.
  ::raise(SIGHUP);
  ::raise(SIGHUP);
  EXPECT_TRUE(platform->TakeHangUp());
  EXPECT_FALSE(platform->TakeHangUp());
}

TEST(Signals, ThePreviousDispositionsComeBackWithThePlatform) {
  struct sigaction before[5];
  const int kSignals[] = {SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGPIPE};
  for (int i = 0; i < 5; ++i) ::sigaction(kSignals[i], nullptr, &before[i]);
  // The temporary is reset at once, so the handlers come and go between the two readings.
  MakeLinuxPlatform().reset();
  for (int i = 0; i < 5; ++i) {
    struct sigaction after {};
    ::sigaction(kSignals[i], nullptr, &after);
    EXPECT_EQ(after.sa_handler, before[i].sa_handler) << kSignals[i];
  }
}

TEST(Wait, ASignalWakesIt) {
  const std::unique_ptr<Platform> platform = MakeLinuxPlatform();
  const pthread_t door = ::pthread_self();
  // The waiting thread's id is captured here, because inside the new thread pthread_self would
  // name that thread instead.
  std::thread sysop([door] {
    ::usleep(50000);
    ::pthread_kill(door, SIGWINCH);
  });
  EXPECT_TRUE(testing::WokenBy(*platform, "the signal"));
  sysop.join();
  EXPECT_TRUE(platform->TakeResize());
}

// A handler that runs while the wait is not itself interrupted (here on another thread; in the
// door, just after it looked at the flags and before it slept) still wakes it.
TEST(Wait, ASignalHandledElsewhereWakesIt) {
  const std::unique_ptr<Platform> platform = MakeLinuxPlatform();
  std::thread sysop([] {
    ::usleep(50000);
    ::raise(SIGWINCH);  // handled on this thread, not the waiting one
  });
  EXPECT_TRUE(testing::WokenBy(*platform, "the signal"));
  sysop.join();
  EXPECT_TRUE(platform->TakeResize());
}

TEST(Wait, ReturnsAtOnceWhileASignalIsUntaken) {
  const std::unique_ptr<Platform> platform = MakeLinuxPlatform();
  ::raise(SIGTERM);
  EXPECT_TRUE(testing::WokenBy(*platform, "a signal noted before it"));
  EXPECT_TRUE(platform->TakeTerminate());
}

TEST(Wait, WithNothingToWatchItSleepsOutItsTime) {
  const std::unique_ptr<Platform> platform = MakeLinuxPlatform();
  int waits = 0;
  const std::int64_t end = platform->MonotonicMillis() + 500;
  while (platform->MonotonicMillis() < end) {
    platform->Wait(50);
    ++waits;
  }
  // Ten waits of 50 ms fill the 500 ms, and the eleventh allows for one ending a little early.
  EXPECT_LE(waits, 11);
}

TEST(SeedRandom, LeavesTheUnseededSequence) {
  const std::unique_ptr<Platform> platform = MakeLinuxPlatform();
  BasicRandom unseeded;
  platform->SeedRandom();
  const double first = platform->Random().Rnd();
  const double second = platform->Random().Rnd();
  const double unseeded_first = unseeded.Rnd();
  const double unseeded_second = unseeded.Rnd();
  // Two draws are compared because one alone could match by chance.
  EXPECT_FALSE(first == unseeded_first && second == unseeded_second);
}

}  // namespace
}  // namespace dustmarrow
