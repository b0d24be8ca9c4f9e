// Fuzzes the telnet filter with what a caller could send. Beyond running clean under the
// sanitizers, the filter must give the same data however the input is split, and the game's own
// bytes must come back unchanged through Encode and Decode.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "filters/telnet_filter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool negotiate = (data[0] & 1) != 0;
  const std::size_t split = size > 1 ? data[1] % size : 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  dustmarrow::TelnetFilter whole(negotiate);
  const std::string at_once = whole.Decode(input);
  dustmarrow::TelnetFilter parts(negotiate);
  std::string in_parts = parts.Decode(input.substr(0, split));
  in_parts += parts.Decode(input.substr(split));
  if (at_once != in_parts) std::abort();
  // Fewer data bytes than line bytes: every byte of data is at most one byte of input.
  if (at_once.size() > input.size()) std::abort();

  // The game's bytes through a fresh pair; CR is left out, since an Enter swallows the LF after.
  std::string game;
  for (const char c : input) {
    if (c != '\r') game += c;
  }
  dustmarrow::TelnetFilter door(negotiate);
  dustmarrow::TelnetFilter caller(false);
  if (caller.Decode(door.Encode(game)) != game) std::abort();
  return 0;
}
