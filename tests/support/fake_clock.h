// The clock tests set and advance by hand: it stands still until told to move, and its local time
// is its own, with no time zone, so a test's dates are the same on every machine.
#pragma once

#include <cstdint>

#include "common/clock.h"

namespace dustmarrow {

// A clock that stands still until told to move; its local time is its own (no time zone).
class FakeClock : public Clock {
 public:
  explicit FakeClock(const CivilTime& start = {1989, 12, 21, 16, 34, 5});
  std::int64_t EpochSeconds() override { return now_; }
  CivilTime LocalTime(std::int64_t epoch_seconds) override;

  void Set(const CivilTime& time);
  void Advance(std::int64_t seconds) { now_ += seconds; }

 private:
  std::int64_t now_ = 0;
};

}  // namespace dustmarrow
