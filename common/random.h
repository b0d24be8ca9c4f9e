// The random source of both programs: uniform reals in [0, 1). The door seeds it from the time of
// day at start-up; the nightly run never seeds it, so every run draws the same sequence.
#pragma once

#include <cstdint>

namespace dustmarrow {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // RND: a uniform real in [0, 1).
  virtual double Rnd() = 0;
};

// INT(RND x n): a whole number from 0 to n - 1.
int RandomWhole(RandomSource& random, int n);

// A 24-bit linear congruential generator, the kind the game has always drawn from. Unseeded it
// starts from the same state every run.
class BasicRandom : public RandomSource {
 public:
  BasicRandom() = default;
  explicit BasicRandom(std::uint32_t seed) { Seed(seed); }

  void Seed(std::uint32_t seed) { state_ = seed & 0xFFFFFF; }
  double Rnd() override;

 private:
  std::uint32_t state_ = 0x50000;
};

}  // namespace dustmarrow
