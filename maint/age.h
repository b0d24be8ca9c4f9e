// When a letter or a cowboy is old enough for the nightly run to remove: fourteen days after the
// date stored with it (`SentOn`, `LastOn`), counted by ExpiryDate's month-and-day rule, in which
// February always has 28 days.
//
// The stored date's year is brought in so that nothing goes before its expiry date at the turn
// of the year (a cowboy last on 12-20-2026 expires on 01-03-2027 and is removed by the run of
// 01-04-2027, not by the run of 12-21-2026), and so that a record a year or more old goes too.
//
// A date is the text mm-dd-yyyy. A month or day is the number its two characters begin with, 0
// when they begin with none: the free mark "@" reads month 0, day 0, which is old on any day. A
// year is read only when its four characters are all digits. A record whose year cannot be read
// goes by month and day alone, except that an expiry carried over into January is never reached
// while today is still in December: the turn of the year cannot remove it early, and nothing is
// removed that month and day alone would keep.
#pragma once

#include <optional>
#include <string_view>

#include "common/clock.h"

namespace dustmarrow::maint {

struct StoredDate {
  int month = 0;
  int day = 0;
  std::optional<int> year;
};

StoredDate ReadStoredDate(std::string_view text);

// True when today lies after the expiry date of `stored`.
bool IsPastExpiry(const StoredDate& stored, const CivilTime& today);
inline bool IsPastExpiry(std::string_view stored, const CivilTime& today) {
  return IsPastExpiry(ReadStoredDate(stored), today);
}

}  // namespace dustmarrow::maint
