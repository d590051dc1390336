/*
 * Checks x, y and z with non-fatal expectations, so one call can report up to three axes beyond
 * the tolerance.
 */
#pragma once
// Vectors compared per component.
#include <gtest/gtest.h>

#include "platform/engine/math.h"

namespace zorv::testing_support {

inline void ExpectNear(const Vec3& got, const Vec3& want, float tolerance = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.z, want.z, tolerance);
}

}  // namespace zorv::testing_support
