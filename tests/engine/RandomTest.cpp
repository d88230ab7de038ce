/*
 * Checks the random number source through its public calls: seeding, the int and float forms of
 * Range, and their edge cases. Each test builds its own generator from a fixed seed, so draws
 * repeat from run to run and no state passes between tests. The int form leaves out its upper
 * bound while the float form can return it, so the two are checked with different comparisons.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>
#include <vector>

#include "engine/base/Random.h"

namespace {

TEST(RandomTest, SameSeedGivesTheSameSequence) {
  engine::Random a(42), b(42), other(43);
  std::vector<float> first, second, third;
  for (int i = 0; i < 50; ++i) {
    first.push_back(static_cast<float>(a.Range(0, 1000)) + a.Range(0.0f, 1.0f));
    second.push_back(static_cast<float>(b.Range(0, 1000)) + b.Range(0.0f, 1.0f));
    third.push_back(static_cast<float>(other.Range(0, 1000)) + other.Range(0.0f, 1.0f));
  }
  EXPECT_EQ(first, second);
  EXPECT_NE(first, third);

  // Reseeding restarts the sequence even after 100 draws, so the next sum must equal the first one
  // recorded.
  a.Seed(42);
  EXPECT_EQ(static_cast<float>(a.Range(0, 1000)) + a.Range(0.0f, 1.0f), first[0]);
}

struct IntRange {
  int min;
  int max;
};

class IntRangeTest : public ::testing::TestWithParam<IntRange> {};

TEST_P(IntRangeTest, DrawsEveryValueFromMinUpToButNotIncludingMax) {
  const auto [min, max] = GetParam();
  engine::Random random(7);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    const int v = random.Range(min, max);
    ASSERT_GE(v, min);
    ASSERT_LT(v, max);
    seen.insert(v);
  }
  // The bounds were asserted on each draw, so a matching count means no value was missed: {-3, 3}
  // must give the six values -3 to 2, and {10, 11} only 10.
  EXPECT_EQ(seen.size(), static_cast<size_t>(max - min));
}

INSTANTIATE_TEST_SUITE_P(Ranges, IntRangeTest,
                         ::testing::Values(IntRange{0, 2}, IntRange{0, 101}, IntRange{-3, 3},
                                           IntRange{10, 11}));

TEST(RandomTest, WidestIntRangeStaysInBounds) {
  engine::Random random(3);
  bool negative = false, positive = false;
  for (int i = 0; i < 200; ++i) {
    // The span, INT_MAX - INT_MIN, is too large for an int, so a width computed in int would
    // overflow.
    const int v = random.Range(INT_MIN, INT_MAX);
    ASSERT_LT(v, INT_MAX);
    negative |= v < 0;
    positive |= v > 0;
  }
  EXPECT_TRUE(negative && positive);
}

TEST(RandomTest, FloatRangeCoversBothEndsAndNeverLeavesThem) {
  engine::Random random(11);
  // Each starts at or beyond the opposite end of the range, so the draws alone can bring them to
  // the limits checked below.
  float low = 1.0f, high = 0.0f;
  for (int i = 0; i < 5000; ++i) {
    const float v = random.Range(0.5f, 1.0f);
    ASSERT_GE(v, 0.5f);
    ASSERT_LE(v, 1.0f);
    low = std::min(low, v);
    high = std::max(high, v);
  }
  EXPECT_LT(low, 0.501f);
  EXPECT_GT(high, 0.999f);

  // Over a span of one float step, both exact ends come out.
  const float next = std::nextafter(1.0f, 2.0f);
  std::set<float> ends;
  for (int i = 0; i < 100; ++i) ends.insert(random.Range(1.0f, next));
  EXPECT_EQ(ends, (std::set<float>{1.0f, next}));

  // Reversed bounds still give values between them.
  for (int i = 0; i < 100; ++i) {
    const float v = random.Range(3.0f, -3.0f);
    ASSERT_GE(v, -3.0f);
    ASSERT_LE(v, 3.0f);
  }
}

TEST(RandomTest, EmptyRangesGiveTheirMinimum) {
  engine::Random random(5);
  EXPECT_EQ(random.Range(4, 4), 4);
  // Reversed int bounds count as empty and give the first argument, unlike reversed float bounds,
  // which still give a spread.
  EXPECT_EQ(random.Range(4, 1), 4);
  EXPECT_EQ(random.Range(-0.2f, -0.2f), -0.2f);
}

}  // namespace
