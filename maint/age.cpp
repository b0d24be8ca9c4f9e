#include "maint/age.h"

#include <tuple>

#include "common/numbers.h"

namespace dustmarrow::maint {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The two characters' leading number, as a whole number ("1." and "1-" read 1, ".5" reads 0).
int ReadTwoCharacters(std::string_view text) {
  // Two digits, as the door writes every date, need no number reader.
  if (text.size() == 2 && IsDigit(text[0]) && IsDigit(text[1])) {
    return (text[0] - '0') * 10 + (text[1] - '0');
  }
  return static_cast<int>(RoundHalfEven(ReadNumber(text)));
}

std::optional<int> ReadYear(std::string_view text) {
  if (text.size() != 4) return std::nullopt;
  int year = 0;
  for (const char c : text) {
    if (!IsDigit(c)) return std::nullopt;
    year = year * 10 + (c - '0');
  }
  return year;
}

std::string_view Part(std::string_view text, std::size_t offset, std::size_t width) {
  return offset < text.size() ? text.substr(offset, width) : std::string_view();
}

}  // namespace

StoredDate ReadStoredDate(std::string_view text) {
  StoredDate date;
  date.month = ReadTwoCharacters(Part(text, 0, 2));
  date.day = ReadTwoCharacters(Part(text, 3, 2));
  date.year = ReadYear(Part(text, 6, 4));
  return date;
}

bool IsPastExpiry(const StoredDate& stored, const CivilTime& today) {
  const auto [expiry_month, expiry_day] = ExpiryDate(stored.month, stored.day);
  // ExpiryDate carries at most one month, so only December can carry into the next year.
  const bool into_next_year = stored.month == 12 && expiry_month == 1;
  if (stored.year) {
    const int expiry_year = *stored.year + (into_next_year ? 1 : 0);
    return std::tie(today.year, today.month, today.day) >
           std::tie(expiry_year, expiry_month, expiry_day);
  }
  if (into_next_year && today.month == 12) return false;
  return std::tie(today.month, today.day) > std::tie(expiry_month, expiry_day);
}

}  // namespace dustmarrow::maint
