#include "platform/core/DateFormatter.h"

#include <gtest/gtest.h>

#include <ctime>

#include "platform/core/ProcessInfo.h"

namespace {

TEST(DateFormatterTest, PatternFormatsInTheLocalTimeZoneWithMilliseconds) {
  const auto formatter = platform::DateFormatter::withPattern("yyyy-MM-dd HH:mm:ss.SSS");
  ASSERT_TRUE(formatter);
  const time_t seconds = 1798761600 + 13 * 3600 + 5;
  tm local{};
  localtime_r(&seconds, &local);
  char expected[64];
  strftime(expected, sizeof expected, "%Y-%m-%d %H:%M:%S.250", &local);
  EXPECT_EQ(formatter->stringFromDate(static_cast<double>(seconds) + 0.25), expected);
}

TEST(DateFormatterTest, ShortTimeStyleKnowsItsDayHalves) {
  const auto formatter = platform::DateFormatter::shortTimeStyle();
  ASSERT_TRUE(formatter);
  EXPECT_FALSE(formatter->amSymbol().empty());
  EXPECT_NE(formatter->amSymbol(), formatter->pmSymbol());
  EXPECT_FALSE(formatter->stringFromDate(0).empty());
}

TEST(ProcessInfoTest, DescribesThisProcessAndThread) {
  EXPECT_EQ(platform::ProcessInfo::processName(), "platform_core_tests");
  EXPECT_GT(platform::ProcessInfo::processIdentifier(), 0);
  EXPECT_NE(platform::ProcessInfo::currentThreadHandle(), 0u);
  setenv("KB_PROCESS_INFO_TEST", " v ", 1);
  EXPECT_EQ(platform::ProcessInfo::environmentValue("KB_PROCESS_INFO_TEST"), " v ");
  unsetenv("KB_PROCESS_INFO_TEST");
  EXPECT_FALSE(platform::ProcessInfo::environmentValue("KB_PROCESS_INFO_TEST"));
}

}  // namespace
