// Fixed-width texts as the game's files and screens hold them, for the bytes a test expects.
#pragma once

#include <string>
#include <string_view>

namespace dustmarrow::testing {

// `text` filled out with blanks to `width`. A longer text stays whole, so that an expectation
// too long for its field fails on the comparison instead of being cut to fit.
inline std::string Padded(std::string_view text, std::size_t width) {
  std::string padded(text);
  if (padded.size() < width) padded.append(width - padded.size(), ' ');
  return padded;
}

}  // namespace dustmarrow::testing
