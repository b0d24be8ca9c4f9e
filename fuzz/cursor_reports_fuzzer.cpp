// The picker of the terminal's cursor answers out of a caller's typing (the character-set probe),
// fed any bytes.
//
// Beyond not crashing: what is not an answer passes on in order, so that bytes without an ESC all
// pass; an answer is only ever taken when its row and column are numbers it could hold; and no
// more is ever held back than the longest answer before its final byte.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "filters/charset_line.h"
#include "fuzz/require.h"

using dustmarrow::fuzzing::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  dustmarrow::CursorReports reports;
  std::string passed;
  std::size_t answers = 0;
  for (const char byte : bytes) {
    const auto answer = reports.Add(static_cast<unsigned char>(byte), passed);
    if (!answer) continue;
    ++answers;
    Require(
        answer->row >= 0 && answer->row <= 9999 && answer->column >= 0 && answer->column <= 9999,
        "an answer's row and column are at most four digits");
  }
  const std::string held = reports.TakeHeld();
  // ESC [, four digits, ";" and four digits.
  Require(held.size() <= 11, "no more is held than an answer's beginning");
  passed += held;
  // The shortest answer is ESC [ digit ; digit R.
  Require(passed.size() + 6 * answers <= bytes.size(), "an answer takes its bytes and no more");
  if (bytes.find('\x1b') == std::string_view::npos) {
    Require(passed == bytes, "typing without an ESC all passes");
  }
  return 0;
}
