/*
 * Checks how a log line is built by calling the formatters directly, with no logger or writer
 * involved. The basic formatter turns a function name into its display form and a format with its
 * arguments into a message. The standard formatter puts date, process, thread and level in front
 * of these.
 */
#include <gtest/gtest.h>

#include <regex>

#include "platform/core/Clock.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/ProcessInfo.h"
#include "toolbox/VXTLogBasicFormatter.h"
#include "toolbox/VXTLogStandardFormatter.h"

namespace {

const platform::FormatArg kArgs[] = {platform::FormatArg(5), platform::FormatArg("x")};

TEST(VXTLogFormatterTest, PrettyNamesOfFunctions) {
  const VXTLogBasicFormatter formatter;
  // Surrounding whitespace is trimmed first, so " \n " counts as empty and gives "(unknown)". A
  // bare identifier gains "()", while a name with its own brackets or parameter list stays as it
  // is.
  const std::pair<std::optional<std::string>, std::string> cases[] = {
      {" \t-[Fetcher beginFetch]\n", "-[Fetcher beginFetch]"},
      {"+[VXTLogger sharedLogger]", "+[VXTLogger sharedLogger]"},
      {"main", "main()"},
      {"  run_loop \r\n", "run_loop()"},
      {"void Device::connect(int)", "void Device::connect(int)"},
      {"", "(unknown)"},
      {" \n ", "(unknown)"},
      {std::nullopt, "(unknown)"},
  };
  for (const auto& [name, expected] : cases) {
    SCOPED_TRACE(name.value_or("<none>"));
    EXPECT_EQ(formatter.prettyNameForFunc(name), expected);
  }
}

TEST(VXTLogFormatterTest, BasicFormatterNeedsFormatAndArguments) {
  const VXTLogBasicFormatter formatter;
  EXPECT_EQ(formatter.stringForFunc("f", "n=%d s=%@", kArgs, 3), "n=5 s=x");
  // Without a format or an argument list there is no message at all, rather than an empty one.
  EXPECT_FALSE(formatter.stringForFunc("f", std::nullopt, kArgs, 3));
  EXPECT_FALSE(formatter.stringForFunc("f", "n=%d", std::nullopt, 3));
}

TEST(VXTLogFormatterTest, StandardLineCarriesDateProcessThreadLevelAndName) {
  // The clock stands still, so the date worked out below equals the one taken while formatting.
  const platform::ScopedManualClock clock;
  clock->advance(0.125);
  const auto formatter = VXTLogStandardFormatter::create();
  ASSERT_TRUE(formatter);
  const auto line = formatter->stringForFunc("main", "n=%d s=%@", kArgs, 3);
  ASSERT_TRUE(line);

  const std::string date =
      platform::DateFormatter::withPattern("yyyy-MM-dd HH:mm:ss.SSS")->stringFromDate(clock->now());
  EXPECT_TRUE(date.ends_with(".125"));
  const std::string expected = date + " toolbox_tests\\[" +
                               std::to_string(platform::ProcessInfo::processIdentifier()) +
                               "/0x[0-9a-f]+\\] \\[lvl=3\\] main\\(\\) n=5 s=x";
  EXPECT_TRUE(std::regex_match(*line, std::regex(expected))) << *line;
}

TEST(VXTLogFormatterTest, StandardFormatterAlwaysYieldsALine) {
  const auto formatter = VXTLogStandardFormatter::create();
  ASSERT_TRUE(formatter);
  // Unlike the basic formatter, a missing format still yields a line, with "(null)" as its
  // message.
  const auto line = formatter->stringForFunc(std::nullopt, std::nullopt, std::nullopt, 1);
  ASSERT_TRUE(line);
  EXPECT_TRUE(line->ends_with("[lvl=1] (unknown) (null)")) << *line;
}

}  // namespace
