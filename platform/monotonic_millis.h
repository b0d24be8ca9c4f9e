// The clock every wait and stall limit of the platform is measured on: the system's monotonic
// clock, which a sysop setting the date neither stretches nor cuts short.
#pragma once

#include <time.h>

#include <cstdint>

namespace dustmarrow {

inline std::int64_t MonotonicNowMillis() {
  struct timespec now {};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace dustmarrow
