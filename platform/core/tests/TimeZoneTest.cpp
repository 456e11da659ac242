/*
 * Checks that the system zone follows the environment set for the test's scope, and that offsets
 * are seconds east of GMT, daylight saving included, with 0 for an unknown zone name.
 */
#include "platform/core/TimeZone.h"

#include <gtest/gtest.h>

#include "tests/fixtures/ScopedTimeZoneEnvironment.h"

namespace {

TEST(TimeZoneTest, SystemZoneFollowsTZAndKnowsDaylightSaving) {
  kbtest::ScopedTimeZoneEnvironment zone("Europe/Berlin");
  const auto system = platform::TimeZone::system();
  EXPECT_EQ(system.name(), "Europe/Berlin");
  EXPECT_EQ(system.secondsFromGMT(1798761600.0), 3600);  // January
  EXPECT_EQ(system.secondsFromGMT(1814400000.0), 7200);  // July
  EXPECT_EQ(platform::TimeZone("Asia/Kolkata").secondsFromGMT(0), 19800);
  EXPECT_EQ(platform::TimeZone("No/Such_Zone").secondsFromGMT(0), 0);
}

}  // namespace
