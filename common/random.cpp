#include "common/random.h"

#include <cmath>

namespace dustmarrow {

int RandomWhole(RandomSource& random, int n) {
  if (n <= 0) return 0;
  // In double, so that RND just below 1 never rounds up to n.
  const int whole = static_cast<int>(std::floor(random.Rnd() * n));
  return whole >= n ? n - 1 : (whole < 0 ? 0 : whole);
}

double BasicRandom::Rnd() {
  state_ = (state_ * 0xFD43FDu + 0xC39EC3u) & 0xFFFFFFu;
  return static_cast<double>(state_) / 16777216.0;
}

}  // namespace dustmarrow
