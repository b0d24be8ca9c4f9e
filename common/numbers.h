// The game's number rules. Gold, strength and the rest are single-precision reals while a program
// works (`Real`) and 32-bit or 16-bit integers in the files. Typed numbers are read the way the
// game always read them: the decimal number at the start of the line, 0 when there is none.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dustmarrow {

using Real = float;

// The decimal number at the start of `line` (leading blanks skipped, an optional sign, digits with
// an optional point, an optional exponent written with E or D). 0 when the line does not begin
// with a number; infinite when the number is too large even for a double.
double ReadNumber(std::string_view line);

// A double as the game's single-precision real; magnitudes beyond its range become infinite.
Real ToReal(double value);

// Rounds to the nearest whole number, a half to the even neighbour (2.5 -> 2, 3.5 -> 4).
double RoundHalfEven(double value);

// A real stored into a 32-bit or 16-bit field: rounded half to even and held at the type's limits
// instead of wrapping. Not-a-number stores as 0.
std::int32_t StoreInt32(double value);
std::int16_t StoreInt16(double value);

// A number typed as an answer, as the game holds it: the number read, as a single-precision real
// (infinite when too large even for that). "2.50000001" is 2.5.
Real TypedNumber(std::string_view line);

// A typed answer needed as a whole number: the typed number rounded, a half to the even neighbour,
// so "2.50000001" picks 2. Kept as a double, so that a number of any size is simply out of range
// when a screen compares it with one.
double TypedWhole(std::string_view line);

// A typed answer needed as a 16-bit whole number (a cowboy number, a bet): TypedWhole, or nothing
// when it does not fit, so that a screen can refuse it in its own words.
std::optional<std::int16_t> TypedWhole16(std::string_view line);

// The number as a single-precision value prints: at most seven significant digits, whole numbers
// without a point, no zero before the point of a fraction (".5"), E notation when seven digits
// cannot show it ("1.677722E+07").
std::string PlainNumberText(double value);

// The same with one leading blank when the number is not negative (" 150", "-3").
std::string AmountText(double value);

}  // namespace dustmarrow
