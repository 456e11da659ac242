/*
 * Runs decimal text through QLNumber::parseString for int32_t and uint32_t and checks the returned
 * flag together with the stored value. The rows sit at the ends of each range and one step beyond
 * them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "ThirdParty/HTTPServer/Core/QLNumber.h"

namespace {

template <class T>
struct WidthCase {
  const char* text;
  bool ok;
  T value;
};

// Out of range, the 32-bit forms give the nearest end of their range, as strtol and strtoul of
// that width do, never a wrapped value.
TEST(QLNumberWidthTest, ThirtyTwoBitFormsClampWhatDoesNotFit) {
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  const WidthCase<int32_t> signedCases[] = {
      {"2147483647", true, kMax},
      {"2147483648", false, kMax},
      {"-2147483648", true, kMin},
      {"-2147483649", false, kMin},
      {"99999999999999999999", false, kMax},
      {"-99999999999999999999", false, kMin},
      {" +12x", true, 12},
      {"x", false, 0},
  };
  for (const auto& c : signedCases) {
    // No row expects 7, so a parse that leaves the output untouched fails the value check.
    int32_t value = 7;
    EXPECT_EQ(QLNumber::parseString(c.text, &value), c.ok) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }

  constexpr uint32_t kUMax = std::numeric_limits<uint32_t>::max();
  // A minus sign negates modulo 2^32, so "-4294967295" gives 4294967296 - 4294967295 = 1 and
  // succeeds. "-4294967296" fails because its digits alone are already out of range.
  const WidthCase<uint32_t> unsignedCases[] = {
      {"4294967295", true, kUMax},
      {"4294967296", false, kUMax},
      {"-1", true, kUMax},
      {"-4294967295", true, 1},
      {"-4294967296", false, kUMax},
      {"18446744073709551616", false, kUMax},
      {"-", false, 0},
      {"", false, 0},
  };
  for (const auto& c : unsignedCases) {
    uint32_t value = 7;
    EXPECT_EQ(QLNumber::parseString(c.text, &value), c.ok) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

}  // namespace
