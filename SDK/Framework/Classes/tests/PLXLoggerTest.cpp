#include <gtest/gtest.h>

#include <vector>

#include "SDK/Framework/Classes/PLXLogger.h"

namespace {

class RecordingDelegate : public PLXLoggerDelegate {
 public:
  void logFromFunction(const char* function, const std::string& message) override {
    calls.emplace_back(function, message);
  }
  std::vector<std::pair<const char*, std::string>> calls;
};

// An argument that counts how often it is asked to describe itself.
struct CountingArgument {
  int* count;
  std::string description() const {
    ++*count;
    return "described";
  }
};

class PLXLoggerTest : public testing::Test {
 protected:
  void TearDown() override { PLXLogger::sharedInstance().setDelegate(nullptr); }
  PLXLogger& logger = PLXLogger::sharedInstance();
};

TEST_F(PLXLoggerTest, WithoutADelegateNothingIsFormatted) {
  int descriptions = 0;
  EXPECT_EQ(&logger, &PLXLogger::sharedInstance());
  logger.logFromFunction("f", "%@", CountingArgument{&descriptions});
  EXPECT_EQ(descriptions, 0);

  const auto delegate = std::make_shared<RecordingDelegate>();
  logger.setDelegate(delegate);
  EXPECT_EQ(logger.delegate(), delegate);
  const char* function = "-[PLXDeviceManager connect]";
  logger.logFromFunction(function, "%@ on port %d", CountingArgument{&descriptions}, 1900);
  EXPECT_EQ(descriptions, 1);
  ASSERT_EQ(delegate->calls.size(), 1u);
  EXPECT_EQ(delegate->calls[0].first, function) << "the name is passed on unchanged";
  EXPECT_EQ(delegate->calls[0].second, "described on port 1900");
}

TEST_F(PLXLoggerTest, ADestroyedDelegateIsNotCalledNorKeptAlive) {
  int descriptions = 0;
  auto delegate = std::make_shared<RecordingDelegate>();
  const std::weak_ptr<RecordingDelegate> watch = delegate;
  logger.setDelegate(delegate);
  delegate.reset();
  EXPECT_TRUE(watch.expired());
  EXPECT_FALSE(logger.delegate());
  logger.logFromFunction("f", "%@", CountingArgument{&descriptions});
  EXPECT_EQ(descriptions, 0);
}

}  // namespace
