#include "common/whole_number.h"

namespace dustmarrow {
WholeReading ReadWholeNumber(std::string_view text, std::int64_t low, std::int64_t high,
                             WholeForm form) {
  if (form.blanks_around) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  }
  bool negative = false;
  if (form.sign && !text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || (form.most_digits != 0 && text.size() > form.most_digits)) return {};
  // Summed as a negative number, whose range is one wider than the positive one, so that the
  // lowest 64-bit number reads without overflowing; past that the text is simply beyond the range.
  constexpr std::int64_t kLowest = std::numeric_limits<std::int64_t>::min();
  std::int64_t sum = 0;
  bool beyond = false;
  for (const char c : text) {
    if (c < '0' || c > '9') return {};
    const int digit = c - '0';
    if (sum < (kLowest + digit) / 10) beyond = true;
    if (!beyond) sum = sum * 10 - digit;
  }
  if (!negative && !beyond && sum == kLowest) beyond = true;
  if (beyond) return {std::nullopt, negative ? WholeFault::kBelow : WholeFault::kAbove};
  const std::int64_t value = negative ? sum : -sum;
  if (value < low) return {std::nullopt, WholeFault::kBelow};
  if (value > high) return {std::nullopt, WholeFault::kAbove};
  return {value, WholeFault::kNone};
}

std::optional<std::int64_t> WholeNumber(std::string_view text, std::int64_t low, std::int64_t high,
                                        WholeForm form) {
  return ReadWholeNumber(text, low, high, form).value;
}

}  // namespace dustmarrow
