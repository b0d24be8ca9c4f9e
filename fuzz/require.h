// A property a fuzz target checks beyond "no crash". A failed one is reported and aborts, so that
// libFuzzer keeps the input as a crash like any other.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace dustmarrow::fuzzing {

inline void Require(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "property failed: %s\n", property);
  std::abort();
}

}  // namespace dustmarrow::fuzzing
