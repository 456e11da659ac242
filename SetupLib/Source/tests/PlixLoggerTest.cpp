/*
 * Checks that the logger is one shared object that formats printf-style arguments before passing
 * the function name and message to its delegate.
 */
#include "SetupLib/Source/PlixLogger.h"

#include <gtest/gtest.h>

namespace {

class LastLineDelegate : public PlixLoggerDelegate {
 public:
  void logFromFunction(const char* function, const std::string& message) override {
    line = std::string(function) + ": " + message;
  }
  std::string line;
};

TEST(PlixLoggerTest, OneSharedInstanceForwardsToItsDelegate) {
  PlixLogger& logger = PlixLogger::sharedInstance();
  EXPECT_EQ(&logger, &PlixLogger::sharedInstance());
  EXPECT_FALSE(logger.delegate());
  const auto delegate = std::make_shared<LastLineDelegate>();
  logger.setDelegate(delegate);
  logger.logFromFunction("-[SSDPScanner start]", "port %d", 1900);
  EXPECT_EQ(delegate->line, "-[SSDPScanner start]: port 1900");
  // The logger outlives this test, so the delegate is removed for whatever uses it next.
  logger.setDelegate(nullptr);
}

}  // namespace
