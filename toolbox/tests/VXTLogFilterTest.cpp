/*
 * Checks which numeric log levels each filter lets through, and how an environment variable and a
 * stored setting together switch verbose logging. A helper probes a filter with a span of levels
 * and returns the set that passed, so a test compares whole ranges at once. The switch tests
 * change process-wide state, the environment and the standard defaults, so their fixture sets both
 * up before a test and clears them afterwards.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/core/UserDefaults.h"
#include "toolbox/VXTLogAllowedLevelFilter.h"
#include "toolbox/VXTLogLevelFilter.h"
#include "toolbox/VXTLogMaximumLevelFilter.h"
#include "toolbox/VXTLogMininumLevelFilter.h"
#include "toolbox/VXTLogNoFilter.h"

namespace {

std::set<VXTLoggerLevel> allowedLevels(const VXTLogFilter& filter) {
  std::set<VXTLoggerLevel> levels;
  // Probes beyond both ends of 0 to 4, so a filter that lets outside levels through is noticed.
  for (VXTLoggerLevel level = -1; level <= 6; ++level)
    if (filter.filterAllowsMessage("line", level)) levels.insert(level);
  return levels;
}

TEST(VXTLogFilterTest, AllowedLevelSetsMustLieWithinZeroToFour) {
  EXPECT_FALSE(VXTLogAllowedLevelFilter::create(std::nullopt));
  EXPECT_FALSE(VXTLogAllowedLevelFilter::create(std::set<VXTLoggerLevel>{}));
  EXPECT_FALSE(VXTLogAllowedLevelFilter::create(std::set<VXTLoggerLevel>{5}));
  // One level out of range rejects the whole set; it is not trimmed to {2}.
  EXPECT_FALSE(VXTLogAllowedLevelFilter::create(std::set<VXTLoggerLevel>{2, 5}));
  const auto filter = VXTLogAllowedLevelFilter::create(std::set<VXTLoggerLevel>{0, 3});
  ASSERT_TRUE(filter);
  EXPECT_EQ(allowedLevels(*filter), (std::set<VXTLoggerLevel>{0, 3}));
  EXPECT_EQ(allowedLevels(VXTLogAllowedLevelFilter()), (std::set<VXTLoggerLevel>{0, 1, 2, 3, 4}));
  EXPECT_EQ(allowedLevels(VXTLogNoFilter()), (std::set<VXTLoggerLevel>{-1, 0, 1, 2, 3, 4, 5, 6}));
}

TEST(VXTLogFilterTest, MinimumAndMaximumBuildTheirRanges) {
  EXPECT_EQ(allowedLevels(*VXTLogMaximumLevelFilter::create(2)),
            (std::set<VXTLoggerLevel>{0, 1, 2}));
  EXPECT_EQ(allowedLevels(*VXTLogMininumLevelFilter::create(3)), (std::set<VXTLoggerLevel>{3, 4}));
  // A minimum below zero is accepted and covers the full range. A maximum of -1 is refused, since
  // no level would be left.
  EXPECT_EQ(allowedLevels(*VXTLogMininumLevelFilter::create(-7)),
            (std::set<VXTLoggerLevel>{0, 1, 2, 3, 4}));
  EXPECT_FALSE(VXTLogMaximumLevelFilter::create(5));
  EXPECT_FALSE(VXTLogMaximumLevelFilter::create(-1));
  // The largest value a level can take, where counting one step further would overflow.
  EXPECT_FALSE(VXTLogMaximumLevelFilter::create(INT32_MAX));
  EXPECT_FALSE(VXTLogMininumLevelFilter::create(5));
}

// Installs process-wide defaults backed by a file of the test's own, and clears the
// environment switch, for the length of a test.
class VerboseSwitchTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer to a
    // literal.
    char dir[] = "/tmp/verbose-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    defaults_ = std::make_shared<platform::UserDefaults>(dir_ / "defaults.json");
    platform::UserDefaults::setStandard(defaults_);
    unsetenv("VXTVerboseLogging");
  }
  void TearDown() override {
    unsetenv("VXTVerboseLogging");
    // Gives up the process-wide reference first, so that the reset that follows can release the
    // object.
    platform::UserDefaults::setStandard(nullptr);
    defaults_.reset();  // writes what it holds before the directory goes
    std::filesystem::remove_all(dir_);
  }

  // Level 2 is the one whose fate depends on the switch, so it serves as the probe. A new filter
  // is made on each call.
  bool infoAllowed() const { return VXTLogLevelFilter().filterAllowsMessage("line", 2); }

  std::filesystem::path dir_;
  std::shared_ptr<platform::UserDefaults> defaults_;
};

TEST_F(VerboseSwitchTest, EnvironmentDecidesAloneWhenSet) {
  // Surrounding blanks are ignored, and words such as yes, true, Y and t count as true. Otherwise
  // a leading number decides: "+1x" reads as 1 and is true, while "0x1" reads as 0, stops at the x
  // and is false. An empty value is still a set one, so it gives false even when the stored
  // setting is true.
  const std::pair<const char*, bool> cases[] = {
      {" yes \n", true}, {"true", true}, {"Y", true},    {"t", true},
      {"2", true},       {"-3", true},   {"+1x", true},  {"007", true},
      {"no", false},     {"0", false},   {"-0", false},  {"", false},
      {"   ", false},    {"abc", false}, {"0x1", false}, {"false", false},
  };
  // Trying both stored values shows that the setting has no say while the variable is set.
  for (const bool stored : {false, true}) {
    defaults_->setBool("VXTVerboseLogging", stored);
    for (const auto& [value, expected] : cases) {
      SCOPED_TRACE(std::string("\"") + value + "\" stored=" + (stored ? "yes" : "no"));
      setenv("VXTVerboseLogging", value, 1);
      EXPECT_EQ(infoAllowed(), expected);
    }
  }
}

TEST_F(VerboseSwitchTest, StoredSettingDecidesWithoutTheEnvironment) {
  EXPECT_FALSE(infoAllowed());
  defaults_->setBool("VXTVerboseLogging", true);
  EXPECT_TRUE(infoAllowed());
  // Read from the file, as the next run of the program would once this one has written it.
  EXPECT_FALSE(defaults_->synchronize());
  // A new object on the same path has nothing in memory from the old one, so the true below must
  // come from the file.
  platform::UserDefaults::setStandard(
      std::make_shared<platform::UserDefaults>(dir_ / "defaults.json"));
  EXPECT_TRUE(infoAllowed());
  // Changes the first object, which is not the standard one at this moment; the change counts once
  // it is installed again.
  defaults_->setBool("VXTVerboseLogging", false);
  platform::UserDefaults::setStandard(defaults_);
  EXPECT_FALSE(infoAllowed());
}

TEST_F(VerboseSwitchTest, DebugNeverAndErrorsAlways) {
  setenv("VXTVerboseLogging", "yes", 1);
  // One filter serves both checks, so the second shows that the variable is read for each message
  // and not once at construction. Level 2 comes and goes with it, while level 1 is blocked both
  // times.
  const VXTLogLevelFilter filter;
  EXPECT_EQ(allowedLevels(filter), (std::set<VXTLoggerLevel>{-1, 0, 2, 3, 4, 5, 6}));
  setenv("VXTVerboseLogging", "no", 1);
  EXPECT_EQ(allowedLevels(filter), (std::set<VXTLoggerLevel>{-1, 0, 3, 4, 5, 6}));
}

}  // namespace
