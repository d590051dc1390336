/*
 * Maps raw 64-bit generator draws to integers, floats and points, the float forms all building on
 * Value.
 */
#include "platform/engine/random.h"

#include <limits>

namespace zorv {

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  const std::uint64_t span =
      static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - static_cast<std::int64_t>(minInclusive));
  // Draws above the last whole multiple of the span are drawn again, so every value is as likely.
  const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
  // For a span of 10, max ends in 5, so the last 6 values are rejected; the outer remainder makes
  // that 0 when the span divides 2^64.
  const std::uint64_t limit = max - (max % span + 1) % span;
  std::uint64_t bits = gen_();
  while (bits > limit) bits = gen_();
  return static_cast<int>(static_cast<std::int64_t>(minInclusive) + static_cast<std::int64_t>(bits % span));
}

float Random::Value() { return static_cast<float>(gen_() >> 40) * 0x1.0p-24f; }

float Random::Range(float minInclusive, float maxInclusive) {
  if (maxInclusive <= minInclusive) return minInclusive;
  const double span = static_cast<double>(maxInclusive) - static_cast<double>(minInclusive);
  return static_cast<float>(static_cast<double>(minInclusive) + span * static_cast<double>(Value()));
}

Vec3 Random::InsideUnitSphere() {
  for (;;) {
    // Draws from the cube until a point falls inside the ball, about two tries on average. Braces
    // fix the order x, y, z.
    Vec3 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
    if (p.SqrMagnitude() <= 1.0f) return p;
  }
}

}  // namespace zorv
