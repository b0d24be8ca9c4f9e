// A random source whose draws the test chooses. Running past the script is a test error.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <initializer_list>

#include "common/random.h"

namespace dustmarrow::testing {

class ScriptedRandom : public RandomSource {
 public:
  ScriptedRandom() = default;
  ScriptedRandom(std::initializer_list<double> draws) : draws_(draws) {}

  void Add(double draw) { draws_.push_back(draw); }
  // The draw that makes INT(RND x n) give `whole`.
  void AddWhole(int whole, int n) { draws_.push_back((whole + 0.5) / n); }

  double Rnd() override {
    ++used_;
    if (draws_.empty()) {
      ADD_FAILURE() << "the game drew more random numbers than the test scripted";
      return 0.0;
    }
    const double draw = draws_.front();
    draws_.pop_front();
    return draw;
  }

  std::size_t Left() const { return draws_.size(); }
  std::size_t Used() const { return used_; }

 private:
  std::deque<double> draws_;
  std::size_t used_ = 0;
};

}  // namespace dustmarrow::testing
