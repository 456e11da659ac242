#include "platform/core/DateFormatter.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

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

TEST(DateFormatterTest, UtcDescriptionIgnoresTheLocalTimeZone) {
  EXPECT_EQ(platform::utcDateDescription(1400000000.9), "2014-05-13 16:53:20 +0000");
  EXPECT_EQ(platform::utcDateDescription(-1), "1969-12-31 23:59:59 +0000");
}

// What ICU itself prints for the pattern: a milliseconds-in-day field keeps the formatter from
// reusing the text of a second, and is cut off again.
std::string formattedByIcu(const std::string& pattern, double date) {
  const auto text = platform::DateFormatter::withPattern(pattern + "|A")->stringFromDate(date);
  return text.substr(0, text.rfind('|'));
}

// A formatter that reuses the text of a second shows what ICU shows: within the same second,
// across seconds, days and years, before 1970 and for every fraction width.
TEST(DateFormatterTest, ReusedSecondsMatchIcu) {
  const double base = 1798761600.0 + 13 * 3600 + 59 * 60 + 59;
  const double dates[] = {base + 0.001, base + 0.25,   base + 0.999, base + 1.0,  base + 1.5004,
                          base + 86400, -0.0005,       -1.25,        -86400.999,  0.0,
                          1e-4,         base + 0.9999, 1.7e11 + 0.5, base + 0.123};
  for (const std::string pattern :
       {"yyyy-MM-dd HH:mm:ss.SSS", "s.S", "ss.SS 'at' SSSS", "A ss.SSS", "HH:mm:ss", "S SSS"}) {
    SCOPED_TRACE(pattern);
    const auto reused = platform::DateFormatter::withPattern(pattern);
    ASSERT_TRUE(reused);
    for (const double date : dates) {
      SCOPED_TRACE(date);
      EXPECT_EQ(reused->stringFromDate(date), formattedByIcu(pattern, date));
    }
  }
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
