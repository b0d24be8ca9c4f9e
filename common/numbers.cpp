/*
 * Turns typed text into numbers, and numbers into stored integers or display text. A typed line
 * passes through a prefix scan and strtod, is narrowed to single precision and, for whole answers,
 * rounded last. Storing and printing start from a double, and each settles not-a-number and
 * out-of-range values before a cast or a format could see them.
 */
#include "common/numbers.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace dustmarrow {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The longest prefix of `text` that reads as a number, in the form strtod understands.
std::string NumberPrefix(std::string_view text) {
  std::string number;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') number += '-';
    ++i;
  }
  bool digits = false;
  while (i < text.size() && IsDigit(text[i])) {
    number += text[i++];
    digits = true;
  }
  if (i < text.size() && text[i] == '.') {
    number += text[i++];
    while (i < text.size() && IsDigit(text[i])) {
      number += text[i++];
      digits = true;
    }
  }
  // A sign or a point without digits is no number, so "-" and "." give an empty prefix, which
  // ReadNumber turns into 0.
  if (!digits) return {};
  // The exponent is collected apart and joined only once it has a digit, so "5e+" reads as 5. D is
  // rewritten as e because strtod does not know it: "1D3" becomes "1e3", 1000.
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
    std::size_t j = i + 1;
    std::string exponent = "e";
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
    bool exponent_digits = false;
    while (j < text.size() && IsDigit(text[j])) {
      exponent += text[j++];
      exponent_digits = true;
    }
    if (exponent_digits) number += exponent;
  }
  return number;
}

}  // namespace

double ReadNumber(std::string_view line) {
  std::size_t start = 0;
  while (start < line.size() && line[start] == ' ') ++start;
  const std::string number = NumberPrefix(line.substr(start));
  if (number.empty()) return 0.0;
  // strtod follows the "C" locale, which the programs never change, so the point is always '.'.
  errno = 0;
  const double value = std::strtod(number.c_str(), nullptr);
  return value;
}

Real ToReal(double value) {
  if (std::isnan(value)) return std::numeric_limits<Real>::quiet_NaN();
  // Converting a double beyond the float range is undefined in C++, so both ends are tested before
  // the cast.
  if (value > FLT_MAX) return std::numeric_limits<Real>::infinity();
  if (value < -FLT_MAX) return -std::numeric_limits<Real>::infinity();
  return static_cast<Real>(value);
}

double RoundHalfEven(double value) {
  // nearbyint rounds in the current rounding mode, which the programs leave at the default:
  // to nearest, ties to even.
  return std::nearbyint(value);
}

namespace {

template <typename Int>
Int StoreSaturating(double value) {
  if (std::isnan(value)) return 0;
  const double rounded = RoundHalfEven(value);
  // Compared as doubles before the cast, since casting an out-of-range double to an integer is
  // undefined. Infinities stop here too; 40000 stored in 16 bits becomes 32767.
  if (rounded >= static_cast<double>(std::numeric_limits<Int>::max())) {
    return std::numeric_limits<Int>::max();
  }
  if (rounded <= static_cast<double>(std::numeric_limits<Int>::min())) {
    return std::numeric_limits<Int>::min();
  }
  return static_cast<Int>(rounded);
}

}  // namespace

std::int32_t StoreInt32(double value) {
  return StoreSaturating<std::int32_t>(value);
}
std::int16_t StoreInt16(double value) {
  return StoreSaturating<std::int16_t>(value);
}

Real TypedNumber(std::string_view line) {
  return ToReal(ReadNumber(line));
}

double TypedWhole(std::string_view line) {
  // Narrowing before rounding decides near-ties: 2.50000001 rounded directly would give 3, but as
  // a single it is exactly 2.5 and goes to 2.
  return RoundHalfEven(static_cast<double>(TypedNumber(line)));
}

std::optional<std::int16_t> TypedWhole16(std::string_view line) {
  const double rounded = TypedWhole(line);
  // The test follows the rounding, so 32767.5 becomes 32768 and is refused, while -32768.5 becomes
  // -32768 and fits. An infinite value fails it as well.
  if (!(rounded >= -32768.0 && rounded <= 32767.0)) return std::nullopt;
  return static_cast<std::int16_t>(rounded);
}

std::string PlainNumberText(double value) {
  if (std::isnan(value)) value = 0.0;
  // The value is shown as the single-precision real it is held as.
  double single = static_cast<double>(ToReal(value));
  // An infinite value prints as the largest single, "3.402823E+38", because the digit slicing
  // below needs a finite number.
  if (std::isinf(single)) single = single > 0 ? FLT_MAX : -FLT_MAX;
  if (single == 0.0) return "0";

  std::string text = single < 0 ? "-" : "";
  char scientific[32];
  std::snprintf(scientific, sizeof scientific, "%.6e", std::fabs(single));
  // scientific is d.dddddde[+-]xx: seven significant digits and the decimal exponent.
  std::string digits;
  digits += scientific[0];
  // Taking the absolute value keeps the sign out, so positions are fixed: digits at 0 and 2 to 7,
  // the exponent's sign at 9.
  digits.append(scientific + 2, 6);
  const int exponent = std::atoi(scientific + 9);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int significant = static_cast<int>(digits.size());

  if (exponent >= 0 && exponent <= 6) {
    // 1500 has digits "15" and exponent 3, so two zeros are added; 12.5 has "125" and exponent 1,
    // so the point goes after two digits.
    const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= whole) {
      text += digits;
      text.append(whole - digits.size(), '0');
    } else {
      text += digits.substr(0, whole);
      text += '.';
      text += digits.substr(whole);
    }
  } else if (exponent < 0 && -exponent - 1 + significant <= 7) {
    // Zeros after the point count towards the seven digits. 0.05 needs one zero and one digit and
    // prints ".05"; 0.00012345 would need three and five, so it prints as "1.2345E-04".
    text += '.';
    text.append(static_cast<std::size_t>(-exponent - 1), '0');
    text += digits;
  } else {
    text += digits[0];
    if (digits.size() > 1) {
      text += '.';
      text += digits.substr(1);
    }
    char exponent_text[16];
    std::snprintf(exponent_text, sizeof exponent_text, "E%c%02d", exponent < 0 ? '-' : '+',
                  std::abs(exponent));
    text += exponent_text;
  }
  return text;
}

std::string AmountText(double value) {
  std::string text = PlainNumberText(value);
  if (text[0] != '-') text.insert(0, 1, ' ');
  return text;
}

}  // namespace dustmarrow
