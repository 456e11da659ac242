/*
 * Checks that the logger is one shared object that formats its arguments and hands the text, with
 * the function name, to its delegate.
 */
#include "SDK/Framework/Classes/PLXLogger.h"

#include <gtest/gtest.h>

namespace {

class LastLineDelegate : public PLXLoggerDelegate {
 public:
  void logFromFunction(const char* function, const std::string& message) override {
    line = std::string(function) + ": " + message;
  }
  std::string line;
};

TEST(PLXLoggerTest, OneSharedInstanceForwardsToItsDelegate) {
  PLXLogger& logger = PLXLogger::sharedInstance();
  EXPECT_EQ(&logger, &PLXLogger::sharedInstance());
  EXPECT_FALSE(logger.delegate());
  const auto delegate = std::make_shared<LastLineDelegate>();
  logger.setDelegate(delegate);
  logger.logFromFunction("-[PLXDeviceManager connect]", "port %d", 1900);
  EXPECT_EQ(delegate->line, "-[PLXDeviceManager connect]: port 1900");
  // The shared logger outlives this test, so the delegate is removed before later tests use it.
  logger.setDelegate(nullptr);
}

}  // namespace
