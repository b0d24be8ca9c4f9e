/*
 * Checks the date arithmetic, the text forms of a moment and the random draws against fixed
 * values. A CivilTime passes through the conversions to text, to seconds of the day and to days
 * since 1970, and the epoch cases make the round trip. The clock and the scripted draws are set by
 * the test, so no result depends on when it runs.
 */
#include "common/clock.h"

#include <gtest/gtest.h>

#include <tuple>

#include "common/random.h"
#include "tests/support/fake_clock.h"
#include "tests/support/scripted_random.h"

namespace dustmarrow {
namespace {

// A day past the month's end carries over: January 20 gives 34, less 31 is February 3. Landing on
// the last day does not, so April 16 stays at April 30 while April 17 becomes May 1.
TEST(ExpiryDate, FourteenDaysOnWithFebruaryAlwaysTwentyEight) {
  struct {
    // Months outside 1 to 12 just gain 14 days with no carry, as 13-30 becoming 13-44 shows.
    int month, day, expiry_month, expiry_day;
  } const kCases[] = {
      {1, 5, 1, 19},  {1, 20, 2, 3},  {2, 20, 3, 6},    {3, 25, 4, 8},   {12, 25, 1, 8},
      {0, 0, 0, 14},  {2, 28, 3, 14}, {3, 31, 4, 14},   {1, 17, 1, 31},  {12, 1, 12, 15},
      {4, 16, 4, 30}, {4, 17, 5, 1},  {13, 30, 13, 44}, {-1, 5, -1, 19}, {6, 31, 7, 15},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(ExpiryDate(c.month, c.day), std::make_pair(c.expiry_month, c.expiry_day))
        << c.month << "-" << c.day;
  }
}

TEST(Clock, TextFormsOfDateAndTime) {
  const CivilTime time{1989, 12, 21, 16, 34, 5};
  EXPECT_EQ(DateText(time), "12-21-1989");
  EXPECT_EQ(TimeText(time), "16:34:05");
  EXPECT_EQ(SecondsOfDay(time), 16 * 3600 + 34 * 60 + 5);
  EXPECT_EQ(DateText({2027, 1, 3, 0, 0, 0}), "01-03-2027");
  EXPECT_EQ(TimeText({2027, 1, 3, 0, 0, 0}), "00:00:00");
}

// Each moment as a calendar reads it, and back: the epoch, the seconds either side of it, a leap
// day, the turn of a century that is no leap year and one that is, and the far past.
TEST(Clock, CivilFromEpochIsTheInverseOfDaysFromCivil) {
  const struct {
    // Needs 64 bits: the moments in 2100 and 1900 both lie outside a signed 32-bit count.
    std::int64_t epoch;
    CivilTime civil;
  } kCases[] = {
      {0, {1970, 1, 1, 0, 0, 0}},           {-1, {1969, 12, 31, 23, 59, 59}},
      {86399, {1970, 1, 1, 23, 59, 59}},    {951782400, {2000, 2, 29, 0, 0, 0}},
      {4107542400, {2100, 3, 1, 0, 0, 0}},  {1788031530, {2026, 8, 29, 19, 25, 30}},
      {-2208988800, {1900, 1, 1, 0, 0, 0}},
  };
  for (const auto& c : kCases) {
    const CivilTime t = CivilFromEpoch(c.epoch);
    EXPECT_EQ(std::tie(t.year, t.month, t.day, t.hour, t.minute, t.second),
              std::tie(c.civil.year, c.civil.month, c.civil.day, c.civil.hour, c.civil.minute,
                       c.civil.second))
        << c.epoch;
    // Before 1970 the day count rounds down: -1 is day -1 at second 86399, and -86400 + 86399
    // gives -1 again.
    EXPECT_EQ(DaysFromCivil(t.year, t.month, t.day) * 86400 + SecondsOfDay(t), c.epoch) << c.epoch;
  }
}

TEST(Clock, FakeClockCarriesOverMidnightAndTheYear) {
  FakeClock clock({2026, 12, 31, 23, 59, 30});
  EXPECT_EQ(SecondsOfDay(clock.Now()), 86370);
  clock.Advance(45);
  const CivilTime after = clock.Now();
  EXPECT_EQ(DateText(after), "01-01-2027");
  EXPECT_EQ(TimeText(after), "00:00:15");
  EXPECT_EQ(DaysFromCivil(1970, 1, 1), 0);
  EXPECT_EQ(DaysFromCivil(2000, 3, 1) - DaysFromCivil(2000, 2, 28), 2);  // a leap year
}

TEST(Random, WholeNumbersStayBelowN) {
  // The draws are used in order, one a call. 0.5 * 11 is 5.5, cut to 5; rounded to a float,
  // 0.99999999 would become 1.0 and yield 51.
  testing::ScriptedRandom random{0.0, 0.5, 0.99999999, 1.0 - 1.0 / 16777216.0};
  EXPECT_EQ(RandomWhole(random, 11), 0);
  EXPECT_EQ(RandomWhole(random, 11), 5);
  EXPECT_EQ(RandomWhole(random, 51), 50);
  EXPECT_EQ(RandomWhole(random, 51), 50);
}

TEST(Random, UnseededGeneratorRepeatsItsSequenceAndStaysInRange) {
  BasicRandom first;
  BasicRandom second;
  for (int i = 0; i < 1000; ++i) {
    const double draw = first.Rnd();
    EXPECT_EQ(draw, second.Rnd());
    ASSERT_GE(draw, 0.0);
    ASSERT_LT(draw, 1.0);
  }
  BasicRandom seeded(12345);
  // A fresh generator, because the first two have already moved 1000 draws along.
  BasicRandom unseeded;
  EXPECT_NE(seeded.Rnd(), unseeded.Rnd());
}

}  // namespace
}  // namespace dustmarrow
