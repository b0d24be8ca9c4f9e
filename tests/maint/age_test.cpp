#include "maint/age.h"

#include <gtest/gtest.h>

namespace dustmarrow::maint {
namespace {

CivilTime Day(int year, int month, int day) {
  return {year, month, day, 3, 0, 0};
}

TEST(StoredDate, MonthAndDayAreTheirCharactersLeadingNumbers) {
  struct {
    std::string text;
    int month, day;
    std::optional<int> year;
  } const kCases[] = {
      {"01-05-2026", 1, 5, 2026},
      {"12-31-1999", 12, 31, 1999},
      {" 1- 5-2026", 1, 5, 2026},          // leading blanks are skipped
      {"1x-5y-2026", 1, 5, 2026},          // the number stops at the first other character
      {"x1-y5-2026", 0, 0, 2026},          // no number at the start reads 0
      {"@         ", 0, 0, std::nullopt},  // the free mark
      {"01-05-20x6", 1, 5, std::nullopt},
      {"01-05-26  ", 1, 5, std::nullopt},
      {"01-05", 1, 5, std::nullopt},
      {"", 0, 0, std::nullopt},
      {std::string(10, '\0'), 0, 0, std::nullopt},
  };
  for (const auto& c : kCases) {
    const StoredDate date = ReadStoredDate(c.text);
    EXPECT_EQ(date.month, c.month) << '"' << c.text << '"';
    EXPECT_EQ(date.day, c.day) << '"' << c.text << '"';
    EXPECT_EQ(date.year, c.year) << '"' << c.text << '"';
  }
}

TEST(IsPastExpiry, FourteenDaysAtTheMonthEndsAndTheTurnOfTheYear) {
  struct {
    const char* stored;
    CivilTime today;
    bool old;
  } const kCases[] = {
      // Expiry 01-19: the last day a letter or cowboy survives.
      {"01-05-2026", Day(2026, 1, 19), false},
      {"01-05-2026", Day(2026, 1, 20), true},
      {"12-01-2026", Day(2026, 12, 15), false},
      {"12-01-2026", Day(2026, 12, 16), true},
      // 01-17 expires on 31 January, 03-31 on 14 April, 04-17 on 1 May.
      {"01-17-2026", Day(2026, 1, 31), false},
      {"01-17-2026", Day(2026, 2, 1), true},
      {"03-31-2026", Day(2026, 4, 14), false},
      {"03-31-2026", Day(2026, 4, 15), true},
      {"04-17-2026", Day(2026, 5, 1), false},
      {"04-17-2026", Day(2026, 5, 2), true},
      // February counts 28 days in a leap year too: 02-28 expires on 14 March.
      {"02-28-2028", Day(2028, 3, 14), false},
      {"02-28-2028", Day(2028, 3, 15), true},
      {"02-20-2026", Day(2026, 3, 6), false},
      {"02-20-2026", Day(2026, 3, 7), true},
      // The turn of the year: 12-20 expires on 3 January of the next year.
      {"12-20-2026", Day(2026, 12, 21), false},
      {"12-20-2026", Day(2026, 12, 31), false},
      {"12-20-2026", Day(2027, 1, 3), false},
      {"12-20-2026", Day(2027, 1, 4), true},
      {"12-31-2026", Day(2027, 1, 14), false},
      {"12-31-2026", Day(2027, 1, 15), true},
      {"12-25-2026", Day(2027, 1, 8), false},
      {"12-25-2026", Day(2027, 1, 9), true},
      // A year or more old goes, whatever month and day say.
      {"06-10-2025", Day(2026, 6, 5), true},
      {"01-05-2026", Day(2027, 1, 5), true},
      {"12-20-2020", Day(2026, 12, 21), true},
      // Written today, or on a date still to come (a clock set wrong): kept.
      {"03-05-2026", Day(2026, 3, 5), false},
      {"06-10-2027", Day(2026, 6, 5), false},
      {"12-20-2026", Day(2026, 1, 10), false},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(IsPastExpiry(std::string_view(c.stored), c.today), c.old)
        << c.stored << " on " << DateText(c.today);
  }
}

TEST(IsPastExpiry, UnreadableDates) {
  struct {
    std::string stored;
    CivilTime today;
    bool old;
  } const kCases[] = {
      // Month 0, day 0 (the free mark, garbage, zero bytes) is old on any day of any year.
      {"@", Day(2026, 1, 1), true},
      {"@         ", Day(2026, 12, 31), true},
      {"xx-xx-xxxx", Day(2026, 1, 1), true},
      {std::string(10, '\0'), Day(2026, 1, 1), true},
      // ... of its own year or an earlier one; not of a year still to come.
      {"xx-xx-2026", Day(2026, 1, 1), true},
      {"xx-xx-2027", Day(2026, 12, 31), false},
      // A month outside 1 to 12 never carries: month 13 lasts until the year is over.
      {"13-05-2026", Day(2026, 12, 31), false},
      {"13-05-2026", Day(2027, 1, 1), true},
      // No year: month and day alone ...
      {"01-05-????", Day(2026, 1, 19), false},
      {"01-05-????", Day(2026, 1, 20), true},
      {"06-10-    ", Day(2026, 6, 5), false},
      // ... but an expiry in January is never reached in December.
      {"12-20-    ", Day(2026, 12, 21), false},
      {"12-25-@@@@", Day(2026, 12, 10), false},
      {"12-20-    ", Day(2027, 1, 3), false},
      {"12-20-    ", Day(2027, 1, 4), true},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(IsPastExpiry(std::string_view(c.stored), c.today), c.old)
        << '"' << c.stored << "\" on " << DateText(c.today);
  }
}

}  // namespace
}  // namespace dustmarrow::maint
