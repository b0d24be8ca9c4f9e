// A typed answer read as a number, the way every screen of the game reads one.
//
// Beyond not crashing: a number is never not-a-number; the 16-bit reading is the real one rounded
// half to even whenever it fits; and a whole number of up to six digits prints as a text that
// reads back as the same number, with the one leading blank of an amount when not negative.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/numbers.h"
#include "fuzz/require.h"

using dustmarrow::fuzzing::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dustmarrow;
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const double number = ReadNumber(line);
  Require(!std::isnan(number), "a typed number is never not-a-number");

  // The 16-bit answer is rounded from the number read, or from it as the game's real holds it.
  const Real real = ToReal(number);
  const double rounded = RoundHalfEven(real);
  const double rounded_exactly = RoundHalfEven(number);
  const auto fits = [](double value) { return value >= -32768 && value <= 32767; };
  const auto whole = TypedWhole16(line);
  if (whole) {
    Require(*whole == rounded || *whole == rounded_exactly,
            "the 16-bit answer is the rounded number");
  } else {
    Require(!fits(rounded) || !fits(rounded_exactly), "a 16-bit answer that fits is given");
  }
  Require(StoreInt32(real) == StoreInt32(static_cast<double>(real)), "storing is deterministic");

  if (std::fabs(rounded) < 1e6) {
    const std::string plain = PlainNumberText(rounded);
    Require(ReadNumber(plain) == rounded, "a whole number's text reads back as the number");
    Require(AmountText(rounded) == (rounded < 0 ? plain : " " + plain),
            "an amount is the plain text with a blank when not negative");
  }
  (void)StoreInt16(number);
  (void)PlainNumberText(number);
  return 0;
}
