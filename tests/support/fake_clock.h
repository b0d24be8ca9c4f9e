// The clock tests set and advance by hand: it stands still until told to move, and its local time
// is its own, with no time zone, so a test's dates are the same on every machine.
//
// Sleeping on it takes no real time. By default a sleeper moves the clock on to the end of its own
// sleep, as if it had slept (the test has nobody else to move it). With SleepersWait(true) a
// sleeper waits, really, until another thread advances the clock past its deadline, as a
// simulated clock in a threaded test does.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "common/clock.h"

namespace dustmarrow {

class FakeClock : public Clock {
 public:
  explicit FakeClock(const CivilTime& start = {1989, 12, 21, 16, 34, 5});
  std::int64_t EpochSeconds() override;
  CivilTime LocalTime(std::int64_t epoch_seconds) override;
  std::int64_t MonotonicMillis() override;
  void SleepUntil(std::int64_t deadline_ms) override;

  void Set(const CivilTime& time);
  void Advance(std::int64_t seconds) { AdvanceMillis(seconds * 1000); }
  // Moves the clock on and wakes every sleeper whose deadline it reaches.
  void AdvanceMillis(std::int64_t milliseconds);
  void SleepersWait(bool wait);
  // How many sleeps have begun, for a test that waits until the program under test sleeps.
  int Sleeps();

 private:
  std::mutex mutex_;
  std::condition_variable moved_;
  std::int64_t now_ms_ = 0;
  bool sleepers_wait_ = false;
  int sleeps_ = 0;
};

}  // namespace dustmarrow
