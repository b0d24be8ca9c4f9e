// Dates and times of day as the game writes them ("mm-dd-yyyy", "hh:mm:ss"), and the clock that
// gives them. The programs read the time and sleep only through `Clock`, so a test can set and
// advance it, and a wait that would take seconds takes none (tests/support/fake_clock.h).
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace dustmarrow {

struct CivilTime {
  int year = 1970;
  int month = 1;  // 1 to 12
  int day = 1;    // 1 to 31
  int hour = 0;
  int minute = 0;
  int second = 0;
};

std::string DateText(const CivilTime& time);  // "12-21-1989"
std::string TimeText(const CivilTime& time);  // "16:34:05"

// Seconds since midnight of the time's own day, 0 to 86399.
int SecondsOfDay(const CivilTime& time);

// Days since 1 January 1970 of a calendar date (proleptic Gregorian).
std::int64_t DaysFromCivil(int year, int month, int day);
// The calendar date and time of day of a count of seconds since 1970 in UTC, the inverse of
// DaysFromCivil (also before 1970).
CivilTime CivilFromEpoch(std::int64_t epoch_seconds);

// The month and day 14 days after month m, day d. February always has 28 days; a month outside
// 1 to 12 never carries.
std::pair<int, int> ExpiryDate(int month, int day);

class Clock {
 public:
  virtual ~Clock() = default;
  // Whole seconds since the epoch; never jumps with daylight saving time.
  virtual std::int64_t EpochSeconds() = 0;
  // The local calendar date and time of day of an instant.
  virtual CivilTime LocalTime(std::int64_t epoch_seconds) = 0;

  // Milliseconds from an arbitrary start, never going back: what waits and deadlines count in.
  virtual std::int64_t MonotonicMillis() = 0;
  // Returns once MonotonicMillis() has reached `deadline_ms` (at once when it has already).
  virtual void SleepUntil(std::int64_t deadline_ms) = 0;

  CivilTime Now() { return LocalTime(EpochSeconds()); }
  void Sleep(std::int64_t milliseconds) { SleepUntil(MonotonicMillis() + milliseconds); }
};

// The machine's clock in its local time zone.
class SystemClock : public Clock {
 public:
  std::int64_t EpochSeconds() override;
  CivilTime LocalTime(std::int64_t epoch_seconds) override;
  std::int64_t MonotonicMillis() override;
  void SleepUntil(std::int64_t deadline_ms) override;
};

}  // namespace dustmarrow
