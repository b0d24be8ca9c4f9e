/*
 * Converts between calendar dates and counts of days or seconds by whole-number arithmetic, writes
 * both as text, and answers the clock interface from the system. Only SystemClock::LocalTime
 * applies a time zone. Deadlines for SleepUntil are counted in MonotonicMillis, not in
 * EpochSeconds.
 */
#include "common/clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

namespace dustmarrow {

std::string DateText(const CivilTime& time) {
  char text[16];
  // The remainders bound the width of each number, so the text fits its 16 bytes whatever the
  // fields hold.
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", time.month % 100, time.day % 100,
                time.year % 10000);
  return text;
}

std::string TimeText(const CivilTime& time) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", time.hour % 100, time.minute % 100,
                time.second % 100);
  return text;
}

int SecondsOfDay(const CivilTime& time) {
  return time.hour * 3600 + time.minute * 60 + time.second;
}

std::int64_t DaysFromCivil(int year, int month, int day) {
  // Howard Hinnant's days_from_civil.
  const std::int64_t y = static_cast<std::int64_t>(year) - (month <= 2 ? 1 : 0);
  // Division rounds towards zero, so a negative year is shifted first: -1 becomes -400 / 400, era
  // -1.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t year_of_era = y - era * 400;
  // Years run from 1 March here, which puts a leap day last: 1 March is day 0, 1 January day 306.
  const std::int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t day_of_era =
      year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  // For 1 January 1970, era 4 gives 584388 and day_of_era is 135080; together they make 719468, so
  // the result is 0.
  return era * 146097 + day_of_era - 719468;
}

CivilTime CivilFromEpoch(std::int64_t epoch_seconds) {
  std::int64_t days = epoch_seconds / 86400;
  std::int64_t seconds = epoch_seconds % 86400;
  // Second -1 leaves 0 days and -1 seconds, which becomes day -1 at 86399, or 23:59:59 on 31
  // December 1969.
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
  const std::int64_t shifted_month = (5 * day_of_year + 2) / 153;
  const int day = static_cast<int>(day_of_year - (153 * shifted_month + 2) / 5 + 1);
  const int month = static_cast<int>(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
  const int year = static_cast<int>(year_of_era + era * 400 + (month <= 2 ? 1 : 0));
  return {year,
          month,
          day,
          static_cast<int>(seconds / 3600),
          static_cast<int>(seconds / 60 % 60),
          static_cast<int>(seconds % 60)};
}

std::pair<int, int> ExpiryDate(int month, int day) {
  static constexpr int kMonthLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int expiry_day = day + 14;
  // The month is checked before it indexes the table. 25 December gives day 39, past 31, and so 8
  // January.
  if (month >= 1 && month <= 12 && expiry_day > kMonthLength[month - 1]) {
    return {month == 12 ? 1 : month + 1, expiry_day - kMonthLength[month - 1]};
  }
  return {month, expiry_day};
}

std::int64_t SystemClock::EpochSeconds() {
  return static_cast<std::int64_t>(std::time(nullptr));
}

CivilTime SystemClock::LocalTime(std::int64_t epoch_seconds) {
  const std::time_t t = static_cast<std::time_t>(epoch_seconds);
  std::tm local{};
  // Fills the caller's own struct, where localtime would hand out a shared one.
  localtime_r(&t, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
          local.tm_hour,        local.tm_min,     local.tm_sec};
}

std::int64_t SystemClock::MonotonicMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void SystemClock::SleepUntil(std::int64_t deadline_ms) {
  const std::int64_t left = deadline_ms - MonotonicMillis();
  if (left > 0) std::this_thread::sleep_for(std::chrono::milliseconds(left));
}

}  // namespace dustmarrow
