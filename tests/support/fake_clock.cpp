/*
 * Set folds a date and time into one count of seconds, and LocalTime splits such a count back into
 * year to second by arithmetic alone, without asking the system for a time zone.
 */
#include "tests/support/fake_clock.h"

namespace dustmarrow {

FakeClock::FakeClock(const CivilTime& start) {
  Set(start);
}

void FakeClock::Set(const CivilTime& time) {
  now_ = DaysFromCivil(time.year, time.month, time.day) * 86400 + SecondsOfDay(time);
}

CivilTime FakeClock::LocalTime(std::int64_t epoch_seconds) {
  std::int64_t days = epoch_seconds / 86400;
  std::int64_t seconds = epoch_seconds % 86400;
  // Division rounds toward zero, so a negative count borrows a day: -1 becomes day -1 and second
  // 86399, which is 23:59:59.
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
  // Months count from March, which puts the leap day last: 0 is March, 10 is January of the next
  // year.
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
