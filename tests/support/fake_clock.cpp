/*
 * One millisecond count under one mutex serves as both wall and monotonic time, and each change to
 * it signals the condition variable that waiting sleepers block on.
 */
#include "tests/support/fake_clock.h"

namespace dustmarrow {

FakeClock::FakeClock(const CivilTime& start) {
  Set(start);
}

void FakeClock::Set(const CivilTime& time) {
  {
    const std::lock_guard<std::mutex> hold(mutex_);
    now_ms_ = (DaysFromCivil(time.year, time.month, time.day) * 86400 + SecondsOfDay(time)) * 1000;
  }
  moved_.notify_all();
}

std::int64_t FakeClock::EpochSeconds() {
  // Plain division would round towards zero: -1 ms gives -(1000 / 1000) = -1 here, not 0, and
  // -1000 ms still gives -1.
  const std::lock_guard<std::mutex> hold(mutex_);
  // Whole seconds, rounded down also before the epoch.
  return now_ms_ >= 0 ? now_ms_ / 1000 : -((-now_ms_ + 999) / 1000);
}

std::int64_t FakeClock::MonotonicMillis() {
  const std::lock_guard<std::mutex> hold(mutex_);
  // The same count Set overwrites, so setting an earlier time takes this back too.
  return now_ms_;
}

void FakeClock::AdvanceMillis(std::int64_t milliseconds) {
  {
    const std::lock_guard<std::mutex> hold(mutex_);
    now_ms_ += milliseconds;
  }
  moved_.notify_all();
}

void FakeClock::SleepersWait(bool wait) {
  const std::lock_guard<std::mutex> hold(mutex_);
  // Read only as a sleep begins; a sleeper already waiting stays until its deadline.
  sleepers_wait_ = wait;
}

int FakeClock::Sleeps() {
  const std::lock_guard<std::mutex> hold(mutex_);
  return sleeps_;
}

void FakeClock::SleepUntil(std::int64_t deadline_ms) {
  std::unique_lock<std::mutex> hold(mutex_);
  ++sleeps_;
  // Woken threads need the mutex to look, so they see the time as moved below.
  moved_.notify_all();
  if (!sleepers_wait_) {
    // A deadline already past leaves the clock where it is.
    if (deadline_ms > now_ms_) now_ms_ = deadline_ms;
    return;
  }
  moved_.wait(hold, [&] { return now_ms_ >= deadline_ms; });
}

CivilTime FakeClock::LocalTime(std::int64_t epoch_seconds) {
  // The fake machine's local time is UTC.
  return CivilFromEpoch(epoch_seconds);
}

}  // namespace dustmarrow
