#include "platform/cp437.h"

#include <iconv.h>

namespace dustmarrow {
namespace {

// The glyphs the PC's character generator shows for bytes 0 to 31; iconv maps these bytes to the
// control characters instead.
constexpr const char* kLowGlyphs[32] = {
    " ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",
    "►", "◄", "↕", "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼",
};

std::array<std::string, 256> BuildTable() {
  std::array<std::string, 256> table;
  for (int byte = 0; byte < 128; ++byte) table[byte] = std::string(1, static_cast<char>(byte));
  for (int byte = 0; byte < 32; ++byte) table[byte] = kLowGlyphs[byte];
  table[127] = "⌂";

  iconv_t converter = iconv_open("UTF-8", "CP437");
  for (int byte = 128; byte < 256; ++byte) {
    std::string utf8 = "?";
    if (converter != reinterpret_cast<iconv_t>(-1)) {
      char in[1] = {static_cast<char>(byte)};
      char out[8] = {};
      char* in_ptr = in;
      char* out_ptr = out;
      std::size_t in_left = 1;
      std::size_t out_left = sizeof out;
      if (iconv(converter, &in_ptr, &in_left, &out_ptr, &out_left) !=
          static_cast<std::size_t>(-1)) {
        utf8.assign(out, sizeof out - out_left);
      }
    }
    table[byte] = utf8;
  }
  if (converter != reinterpret_cast<iconv_t>(-1)) iconv_close(converter);
  return table;
}

}  // namespace

const std::array<std::string, 256>& Cp437ToUtf8() {
  static const std::array<std::string, 256> table = BuildTable();
  return table;
}

}  // namespace dustmarrow
