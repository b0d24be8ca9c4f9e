// What the town's scripted visits share: a remote caller logged on as a given cowboy, the caller's
// colour sequences shown as readable marks, and guns.dat fixtures.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/guns.h"
#include "tests/support/game_harness.h"

namespace dustmarrow::testing {

// A colour caller's bytes with each colour sequence written <N> (N the game's colour number) and
// the clear sequence <clear>, so that an expected screen reads as its pieces.
inline std::string ColourMarks(const std::string& bytes) {
  const std::pair<std::string, std::string> kMarks[] = {
      {"\x1b[2J", "<clear>"},    {"\x1b[1;34;40m", "<9>"},  {"\x1b[1;32;40m", "<10>"},
      {"\x1b[1;36;40m", "<11>"}, {"\x1b[1;31;40m", "<12>"}, {"\x1b[1;35;40m", "<13>"},
      {"\x1b[1;33;40m", "<14>"}, {"\x1b[1;37;40m", "<15>"},
  };
  std::string marked;
  for (std::size_t at = 0; at < bytes.size();) {
    bool found = false;
    for (const auto& [sequence, mark] : kMarks) {
      if (bytes.compare(at, sequence.size(), sequence) == 0) {
        marked += mark;
        at += sequence.size();
        found = true;
        break;
      }
    }
    if (!found) marked += bytes[at++];
  }
  return marked;
}

// The bytes of a guns.dat holding these guns in order.
inline std::string GunsFile(const std::vector<GunRecord>& guns) {
  std::string bytes;
  for (const GunRecord& gun : guns) bytes += EncodeGun(gun);
  return bytes;
}

// How often `part` occurs in `text`.
inline int Occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

}  // namespace dustmarrow::testing
