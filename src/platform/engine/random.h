#pragma once
// Seedable random source: the same seed gives the same run.
#include <cstdint>
#include <random>

#include "platform/world/math.h"

namespace zorv {

class Random {
 public:
  explicit Random(std::uint64_t seed = 1) : gen_(seed) {}
  void Seed(std::uint64_t seed) { gen_.seed(seed); }
  // Integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
  [[nodiscard]] int Range(int minInclusive, int maxExclusive);
  // Float in [minInclusive, maxInclusive].
  [[nodiscard]] float Range(float minInclusive, float maxInclusive);
  [[nodiscard]] float Value() { return Range(0.0f, 1.0f); }
  [[nodiscard]] Vec3 InsideUnitSphere();

 private:
  std::mt19937_64 gen_;
};

}  // namespace zorv
