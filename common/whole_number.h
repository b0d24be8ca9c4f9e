// Whole numbers written as text: a drop file's line, a record number a sysop typed, an option's
// value, a cost in the gun list. One strict reader for all of them, so that "12x", " 12", "+12" and
// a number past the range are refused the same way everywhere instead of each reader deciding
// anew. (The caller's typed answers are read the game's own loose way: see numbers.h.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace dustmarrow {

// What a text may hold besides its digits. By default nothing: decimal digits only.
struct WholeForm {
  // Blanks before and after, as a drop file's line may have them: blanks only, as Trim takes them
  // off (a tab is no blank).
  bool blanks_around = false;
  bool sign = false;            // one "+" or "-" before the digits
  std::size_t most_digits = 0;  // at most this many digits (leading zeros count); 0: any number
};

enum class WholeFault {
  kNone,
  kNotWhole,  // not in the form: empty, a blank, a second sign, a letter, too many digits
  kBelow,     // a whole number below the range (however far: no overflow)
  kAbove,     // a whole number above it
};

struct WholeReading {
  std::optional<std::int64_t> value;  // only when fault is kNone
  WholeFault fault = WholeFault::kNotWhole;
};

// `text` read as a whole number from `low` to `high`, or why it is not one.
WholeReading ReadWholeNumber(std::string_view text, std::int64_t low, std::int64_t high,
                             WholeForm form = {});

// The same when the reason does not matter.
std::optional<std::int64_t> WholeNumber(
    std::string_view text, std::int64_t low = std::numeric_limits<std::int64_t>::min(),
    std::int64_t high = std::numeric_limits<std::int64_t>::max(), WholeForm form = {});

}  // namespace dustmarrow
