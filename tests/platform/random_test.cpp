/*
 * Checks the random number source with fixed seeds: exact results for one seed, then thousands of
 * draws held against the bounds of integer and float ranges, where an integer range leaves out its
 * upper end.
 */
#include "platform/engine/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>

namespace zorv {
namespace {

// The same seed gives these on every standard library: a run for a seed is the same run.
TEST(Random, ASeedGivesTheSameNumbersWhateverTheLibrary) {
  // Drawing moves the generator on, so these numbers hold only in this order; one more draw in
  // between would shift the rest.
  Random r(42);
  EXPECT_EQ(r.Range(0, 100), 6);
  EXPECT_EQ(r.Range(0, 100), 24);
  EXPECT_EQ(r.Range(0, 100), 50);
  EXPECT_EQ(r.Range(0, 100), 62);
  EXPECT_FLOAT_EQ(r.Value(), 0.903268933f);
  EXPECT_FLOAT_EQ(r.Value(), 0.0940682888f);
  EXPECT_FLOAT_EQ(r.Value(), 0.574570298f);
  EXPECT_FLOAT_EQ(r.Range(-2.5f, 7.0f), 1.0424329f);
}

TEST(Random, IntegerRangesGiveEveryValueAndNoneOutside) {
  const struct {
    int min, max;
  } cases[] = {{0, 10}, {-3, 4}, {5, 6}, {INT_MIN, INT_MAX}, {-1, INT_MAX}};
  Random r(7);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.min << ".." << c.max);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
      const int v = r.Range(c.min, c.max);
      ASSERT_GE(v, c.min);
      ASSERT_LT(v, c.max);
      seen.insert(v);
    }
    // Widened first, since INT_MAX - INT_MIN does not fit an int. Only spans up to 10 have to be
    // seen in full: {-3, 4} must give its 7 values within 2000 draws.
    const long long span = static_cast<long long>(c.max) - c.min;
    if (span <= 10) {
      EXPECT_EQ(static_cast<long long>(seen.size()), span);
    }
  }
  EXPECT_EQ(r.Range(5, 5), 5) << "an empty range gives its start";
  EXPECT_EQ(r.Range(7, 3), 7);
}

TEST(Random, FloatsStayInTheirRange) {
  Random r(3);
  for (int i = 0; i < 5000; ++i) {
    const float v = r.Value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LT(v, 1.0f);
    const float w = r.Range(-1.0f, 1.0f);
    ASSERT_GE(w, -1.0f);
    ASSERT_LE(w, 1.0f);
    ASSERT_LE(r.InsideUnitSphere().SqrMagnitude(), 1.0f);
  }
  EXPECT_EQ(r.Range(2.0f, 2.0f), 2.0f);
}

}  // namespace
}  // namespace zorv
