/*
 * Swaps bytes within a copy of the text, in a single pass.
 */
#include "common/board_codes.h"

namespace dustmarrow {

std::string NeutraliseBoardCodes(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Unsigned, or bytes from 128 up could be negative and be blanked.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) {
      c = ' ';
    } else if (c == '@') {
      c = static_cast<char>(166);
    } else if (c == '|') {
      c = static_cast<char>(179);
    } else if (c == '%') {
      c = static_cast<char>(246);
    }
  }
  return out;
}

}  // namespace dustmarrow
