/*
 * Checks random bytes, doubles and integers by their ranges and their spread, since the values
 * themselves cannot be foretold. The samples are large enough that a failure by chance is
 * practically ruled out.
 */
#include "platform/core/Random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>

namespace {

using platform::Random;

TEST(RandomTest, BytesFillTheWholeBufferWithFreshValues) {
  const auto a = Random::bytes(4096);
  const auto b = Random::bytes(4096);
  ASSERT_EQ(a.size(), 4096u);
  EXPECT_NE(a, b);
  std::set<std::uint8_t> distinct(a.begin(), a.end());
  EXPECT_GT(distinct.size(), 200u);  // all 256 values are all but certain in 4 KiB
  EXPECT_TRUE(Random::bytes(0).empty());
}

TEST(RandomTest, UniformDoubleStaysInHalfOpenUnitIntervalAndSpreads) {
  // Both start at the opposite end, so the first value drawn replaces them.
  double low = 1;
  double high = 0;
  for (int i = 0; i < 10000; ++i) {
    const double value = Random::uniformDouble();
    ASSERT_GE(value, 0.0);
    ASSERT_LT(value, 1.0);
    low = std::min(low, value);
    high = std::max(high, value);
  }
  // The chance that 10000 even draws all miss the lowest hundredth is 0.99^10000, about 10^-44.
  EXPECT_LT(low, 0.01);
  EXPECT_GT(high, 0.99);
}

TEST(RandomTest, IntegerRangesIncludeBothEndsAndNothingElse) {
  std::set<std::int64_t> seen;
  for (int i = 0; i < 2000; ++i) {
    const std::int64_t value = Random::uniformInt(std::int64_t{-3}, std::int64_t{3});
    ASSERT_GE(value, -3);
    ASSERT_LE(value, 3);
    seen.insert(value);
  }
  // From -3 to 3 there are seven whole numbers, both ends included.
  EXPECT_EQ(seen.size(), 7u);
  EXPECT_EQ(Random::uniformInt(std::uint64_t{5}, std::uint64_t{5}), 5u);
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  // This range holds 2^64 values, a count that wraps to 0 in 64 bits.
  const std::int64_t whole = Random::uniformInt(kMin, kMax);  // the full span must not overflow
  EXPECT_GE(whole, kMin);
  const std::uint64_t top = Random::uniformInt(std::numeric_limits<std::uint64_t>::max() - 1,
                                               std::numeric_limits<std::uint64_t>::max());
  EXPECT_GE(top, std::numeric_limits<std::uint64_t>::max() - 1);
}

TEST(RandomDeathTest, EmptyRangeIsAProgrammingError) {
  // The call runs in a child process, which must die with this text in its error output.
  EXPECT_DEATH(Random::uniformInt(std::int64_t{2}, std::int64_t{1}), "empty range");
}

}  // namespace
