#pragma once
// Seedable random source: the same seed gives the same run, with any standard library. The
// generator's bits are mapped to ranges here rather than by the standard distributions, whose
// algorithms each library chooses.
#include <cstdint>
#include <random>

#include "platform/engine/math.h"

namespace zorv {

class Random {
 public:
  explicit Random(std::uint64_t seed = 1) : gen_(seed) {}
  void Seed(std::uint64_t seed) { gen_.seed(seed); }
  // Integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
  [[nodiscard]] int Range(int minInclusive, int maxExclusive);
  // Float from minInclusive up to maxInclusive (reached only by rounding); minInclusive when
  // the range is empty.
  [[nodiscard]] float Range(float minInclusive, float maxInclusive);
  // Float in [0, 1): 24 random bits, every float of that spacing equally likely.
  [[nodiscard]] float Value();
  [[nodiscard]] Vec3 InsideUnitSphere();

 private:
  std::mt19937_64 gen_;
};

}  // namespace zorv
