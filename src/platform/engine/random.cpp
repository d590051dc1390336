/*
 * Draws numbers and points from one shared generator, so each result depends on the seed and
 * earlier draws.
 */
#include "platform/engine/random.h"

namespace zorv {

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
  return d(gen_);
}

float Random::Range(float minInclusive, float maxInclusive) {
  if (maxInclusive <= minInclusive) return minInclusive;
  std::uniform_real_distribution<float> d(minInclusive, std::nextafter(maxInclusive, maxInclusive + 1.0f));
  return d(gen_);
}

Vec3 Random::InsideUnitSphere() {
  std::uniform_real_distribution<float> d(-1.0f, 1.0f);
  // Redraws until the point lies in the sphere: (0.9, 0.9, 0.9) has squared length 2.43 and is
  // rejected.
  for (;;) {
    Vec3 p{d(gen_), d(gen_), d(gen_)};
    if (p.SqrMagnitude() <= 1.0f) return p;
  }
}

}  // namespace zorv
