/*
 * Checks how typed text becomes a number, how a number is rounded into an integer field, and how
 * it is printed. The three steps follow money through the game: a line is read as a double,
 * narrowed to a single-precision Real for arithmetic, then shown as text or stored as an integer.
 * Each step has its own edge, so the tables lean on halves, field limits and values past a
 * single's precision.
 */
#include "common/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace dustmarrow {
namespace {

TEST(ReadNumber, ReadsTheNumberAtTheStartOfTheLine) {
  // Reading stops at the first character that does not fit and keeps what came before, so "12abc"
  // is 12 and "2e" is 2. Leading blanks are skipped but a tab is not, which makes "\t5" zero. D
  // marks an exponent just as E does.
  struct {
    const char* line;
    double value;
  } const kCases[] = {
      {"", 0},    {"abc", 0},    {"42", 42},          {"   42", 42},  {"2.5", 2.5},
      {"-3", -3}, {"+7", 7},     {".5", 0.5},         {"5.", 5},      {"12abc", 12},
      {"3 4", 3}, {"1e3", 1000}, {"1D2", 100},        {"2e", 2},      {"-", 0},
      {".", 0},   {"x5", 0},     {"  -0.25x", -0.25}, {"1e-2", 0.01}, {"\t5", 0},
  };
  for (const auto& c : kCases) {
    EXPECT_DOUBLE_EQ(ReadNumber(c.line), c.value) << '"' << c.line << '"';
  }
}

TEST(ReadNumber, HugeNumbersStayHugeInsteadOfWrapping) {
  EXPECT_DOUBLE_EQ(ReadNumber("99999999999"), 99999999999.0);
  EXPECT_DOUBLE_EQ(ReadNumber("1e40"), 1e40);
  EXPECT_TRUE(std::isinf(ReadNumber("1e400")));
  // 255 nines still fit a double, but a single ends near 3.4E+38, so narrowing gives infinity.
  EXPECT_TRUE(std::isinf(ToReal(ReadNumber(std::string(255, '9')))));
  EXPECT_TRUE(std::isinf(ToReal(1e40)));
  EXPECT_TRUE(std::isinf(ToReal(-1e40)));
}

TEST(Rounding, HalvesGoToTheEvenNeighbour) {
  struct {
    double value;
    std::int32_t stored;
  } const kCases[] = {
      {2.5, 2},    {3.5, 4},    {-2.5, -2}, {0.5, 0},   {1.5, 2},
      {2.4999, 2}, {2.5001, 3}, {-0.4, 0},  {97.5, 98}, {52.5, 52},
  };
  for (const auto& c : kCases) EXPECT_EQ(StoreInt32(c.value), c.stored) << c.value;
}

TEST(Rounding, SingleRealsHoldWholeNumbersExactlyOnlyUpTo2To24) {
  EXPECT_EQ(StoreInt32(static_cast<Real>(16777216)), 16777216);
  // 16777217 lies midway between two singles and goes to the even one, 16777216.
  EXPECT_EQ(StoreInt32(static_cast<Real>(16777217)), 16777216);
}

TEST(Rounding, StoringSaturatesAtTheFieldLimits) {
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(StoreInt32(3e9), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(StoreInt32(-3e9), std::numeric_limits<std::int32_t>::min());
  // As a single this is 2147483648, one above the largest field value, so it must be clamped and
  // not just cast.
  EXPECT_EQ(StoreInt32(static_cast<Real>(2147483647)), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(StoreInt32(std::numeric_limits<double>::infinity()),
            std::numeric_limits<std::int32_t>::max());
  // NaN compares false with both limits, so range checks alone would not catch it.
  EXPECT_EQ(StoreInt32(kNaN), 0);
  EXPECT_EQ(StoreInt16(40000), 32767);
  EXPECT_EQ(StoreInt16(-70000), -32768);
  EXPECT_EQ(StoreInt16(1.5), 2);
}

TEST(TypedWhole16, RefusesWhatDoesNotFitASixteenBitAnswer) {
  // Out-of-range answers are refused here, where StoreInt16 would clamp them. The range is judged
  // after rounding: 32767.5 goes to the even 32768 and is refused, while 32767.4 becomes 32767.
  // Text that is no number counts as 0.
  struct {
    const char* line;
    std::optional<std::int16_t> value;
  } const kCases[] = {
      {"3", 3},
      {"2.5", 2},
      {"3.5", 4},
      // Read as the single-precision real the game holds: these are the halves 2.5 and 3.5.
      {"2.50000001", 2},
      {"3.49999999", 4},
      {"abc", 0},
      {"", 0},
      {"32767", 32767},
      {"32767.4", 32767},
      {"32767.5", std::nullopt},
      {"-32768", -32768},
      {"-32768.6", std::nullopt},
      {"40000", std::nullopt},
      {"-70000", std::nullopt},
      {"1e12", std::nullopt},
      {"99999999999", std::nullopt},
      {"1e40", std::nullopt},
  };
  for (const auto& c : kCases) EXPECT_EQ(TypedWhole16(c.line), c.value) << '"' << c.line << '"';
  EXPECT_EQ(TypedWhole16(std::string(255, '9')), std::nullopt);
}

TEST(NumberText, PrintsAsSinglePrecisionRealsPrint) {
  // At most seven digits are shown, so 9999999 is printed whole and 10000000 turns to an exponent.
  // The zero before a decimal point is dropped. An amount has a blank where a minus sign would
  // stand.
  struct {
    double value;
    const char* plain;
    const char* amount;
  } const kCases[] = {
      {150, "150", " 150"},
      {0, "0", " 0"},
      {-0.0, "0", " 0"},
      {-3, "-3", "-3"},
      {97.5, "97.5", " 97.5"},
      {52.5, "52.5", " 52.5"},
      {12.5, "12.5", " 12.5"},
      {0.5, ".5", " .5"},
      {-0.25, "-.25", "-.25"},
      {491505, "491505", " 491505"},
      {9999999, "9999999", " 9999999"},
      {10000000, "1E+07", " 1E+07"},
      {16777217, "1.677722E+07", " 1.677722E+07"},
      {2147483647, "2.147484E+09", " 2.147484E+09"},
      {1.0 / 3.0, ".3333333", " .3333333"},
      {0.001, ".001", " .001"},
      {1e-9, "1E-09", " 1E-09"},
      {2.1, "2.1", " 2.1"},
      {123456.7, "123456.7", " 123456.7"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(PlainNumberText(c.value), c.plain) << c.value;
    EXPECT_EQ(AmountText(c.value), c.amount) << c.value;
  }
}

TEST(NumberText, ANewCowboyWhoDeposits2Point5) {
  Real gold = 100;
  Real bank = 50;
  const Real amount = ToReal(ReadNumber("2.5"));
  gold -= amount;
  bank += amount;
  EXPECT_EQ(AmountText(gold), " 97.5");
  EXPECT_EQ(AmountText(bank), " 52.5");
  // Both halves go to the even neighbour, 97.5 up to 98 and 52.5 down to 52, so the stored total
  // is still 150.
  EXPECT_EQ(StoreInt32(gold), 98);
  EXPECT_EQ(StoreInt32(bank), 52);
}

}  // namespace
}  // namespace dustmarrow
