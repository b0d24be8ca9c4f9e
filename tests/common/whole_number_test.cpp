// The one strict reader of whole numbers: what each form lets through, and that a number past the
// range (even past 64 bits) is refused as too low or too high rather than wrapping.
#include "common/whole_number.h"

#include <gtest/gtest.h>

#include <limits>

namespace dustmarrow {
namespace {

constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

TEST(WholeNumber, ReadsEachFormAndNothingElse) {
  const WholeForm digits{};
  const WholeForm signed_form{.sign = true};
  const WholeForm line{.blanks_around = true, .sign = true};
  const WholeForm nine{.most_digits = 9};
  struct {
    const char* text;
    WholeForm form;
    std::optional<std::int64_t> value;
  } const kCases[] = {
      {"0", digits, 0},
      {"42", digits, 42},
      {"007", digits, 7},
      {"", digits, std::nullopt},
      {" 42", digits, std::nullopt},
      {"42 ", digits, std::nullopt},
      {"+42", digits, std::nullopt},
      {"-42", digits, std::nullopt},
      {"-0", digits, std::nullopt},
      {"4 2", digits, std::nullopt},
      {"42x", digits, std::nullopt},
      {"0x10", digits, std::nullopt},
      {"4.0", digits, std::nullopt},
      {"\xd9\xa3", digits, std::nullopt},  // an Arabic-Indic digit is no digit here
      {"+42", signed_form, 42},
      {"-42", signed_form, -42},
      {"-0", signed_form, 0},
      {"-", signed_form, std::nullopt},
      {"+-4", signed_form, std::nullopt},
      {"--4", signed_form, std::nullopt},
      {" -4", signed_form, std::nullopt},
      {"  -17   ", line, -17},
      {"\t-17", line, std::nullopt},
      {"  +3", line, 3},
      {"- 3", line, std::nullopt},
      {"   ", line, std::nullopt},
      {"3\r", line, std::nullopt},  // a line end is the reader's to take off, not this one's
      {"123456789", nine, 123456789},
      {"000000001", nine, 1},
      {"1234567890", nine, std::nullopt},
      {"0000000001", nine, std::nullopt},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(WholeNumber(c.text, kMin, kMax, c.form), c.value) << '"' << c.text << '"';
  }
}

TEST(WholeNumber, SaysWhetherANumberIsBelowOrAboveTheRange) {
  const WholeForm signed_form{.sign = true};
  struct {
    const char* text;
    std::int64_t low;
    std::int64_t high;
    WholeFault fault;
    std::int64_t value;
  } const kCases[] = {
      {"1", 1, 99999, WholeFault::kNone, 1},
      {"99999", 1, 99999, WholeFault::kNone, 99999},
      {"0", 1, 99999, WholeFault::kBelow, 0},
      {"100000", 1, 99999, WholeFault::kAbove, 0},
      {"-5", 0, 10, WholeFault::kBelow, 0},
      {"two", 0, 10, WholeFault::kNotWhole, 0},
      {"2147483647", -2147483648, 2147483647, WholeFault::kNone, 2147483647},
      {"2147483648", -2147483648, 2147483647, WholeFault::kAbove, 0},
      {"-2147483648", -2147483648, 2147483647, WholeFault::kNone, -2147483648},
      {"-2147483649", -2147483648, 2147483647, WholeFault::kBelow, 0},
      // The ends of 64 bits read exactly; one past them is out of range, never wrapped round.
      {"9223372036854775807", kMin, kMax, WholeFault::kNone, kMax},
      {"-9223372036854775808", kMin, kMax, WholeFault::kNone, kMin},
      {"9223372036854775808", kMin, kMax, WholeFault::kAbove, 0},
      {"-9223372036854775809", kMin, kMax, WholeFault::kBelow, 0},
      {"18446744073709551617", kMin, kMax, WholeFault::kAbove, 0},
      {"99999999999999999999999999999999", 0, 10, WholeFault::kAbove, 0},
      {"-99999999999999999999999999999999", 0, 10, WholeFault::kBelow, 0},
      // Past the range and then not a number at all: the form is checked to the end.
      {"99999999999999999999999x", 0, 10, WholeFault::kNotWhole, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    const WholeReading reading = ReadWholeNumber(c.text, c.low, c.high, signed_form);
    EXPECT_EQ(reading.fault, c.fault);
    if (c.fault == WholeFault::kNone) {
      EXPECT_EQ(reading.value, c.value);
    } else {
      EXPECT_EQ(reading.value, std::nullopt);
    }
  }
}

}  // namespace
}  // namespace dustmarrow
