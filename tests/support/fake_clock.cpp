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
  const std::lock_guard<std::mutex> hold(mutex_);
  // Whole seconds, rounded down also before the epoch.
  return now_ms_ >= 0 ? now_ms_ / 1000 : -((-now_ms_ + 999) / 1000);
}

std::int64_t FakeClock::MonotonicMillis() {
  const std::lock_guard<std::mutex> hold(mutex_);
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
  sleepers_wait_ = wait;
}

int FakeClock::Sleeps() {
  const std::lock_guard<std::mutex> hold(mutex_);
  return sleeps_;
}

void FakeClock::SleepUntil(std::int64_t deadline_ms) {
  std::unique_lock<std::mutex> hold(mutex_);
  ++sleeps_;
  moved_.notify_all();
  if (!sleepers_wait_) {
    if (deadline_ms > now_ms_) now_ms_ = deadline_ms;
    return;
  }
  moved_.wait(hold, [&] { return now_ms_ >= deadline_ms; });
}

CivilTime FakeClock::LocalTime(std::int64_t epoch_seconds) {
  std::int64_t days = epoch_seconds / 86400;
  std::int64_t seconds = epoch_seconds % 86400;
  if (seconds < 0) {
    seconds += 86400;
    --days;
  }
  // Howard Hinnant's civil_from_days.
  const std::int64_t z = days + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t day_of_era = z - era * 146097;
  const std::int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::int64_t mp = (5 * day_of_year + 2) / 153;
  const int day = static_cast<int>(day_of_year - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int year = static_cast<int>(year_of_era + era * 400 + (month <= 2 ? 1 : 0));
  return {year,
          month,
          day,
          static_cast<int>(seconds / 3600),
          static_cast<int>(seconds / 60 % 60),
          static_cast<int>(seconds % 60)};
}

}  // namespace dustmarrow
