/*
 * Checks that the forwarder formats a message only while it has a delegate, and that it does not
 * keep the delegate alive. The argument counts its descriptions, which shows whether formatting
 * took place, and the recording delegate keeps what reached it.
 */
#include "platform/core/DelegateLogForwarder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class RecordingDelegate {
 public:
  void logFromFunction(const char* function, const std::string& message) {
    calls.emplace_back(function, message);
  }
  // Keeps the function name as a pointer, so a test can tell whether the very same one was passed
  // on.
  std::vector<std::pair<const char*, std::string>> calls;
};

// An argument that counts how often it is asked to describe itself.
struct CountingArgument {
  // A pointer, so that copies of the argument share one counter.
  int* count;
  std::string description() const {
    ++*count;
    return "described";
  }
};

class DelegateLogForwarderTest : public testing::Test {
 protected:
  platform::DelegateLogForwarder<RecordingDelegate> logger;
};

TEST_F(DelegateLogForwarderTest, WithoutADelegateNothingIsFormatted) {
  int descriptions = 0;
  logger.logFromFunction("f", "%@", CountingArgument{&descriptions});
  EXPECT_EQ(descriptions, 0);

  const auto delegate = std::make_shared<RecordingDelegate>();
  logger.setDelegate(delegate);
  EXPECT_EQ(logger.delegate(), delegate);
  const char* function = "-[Scanner start]";
  logger.logFromFunction(function, "%@ on port %d", CountingArgument{&descriptions}, 1900);
  // Still one in total, as the call without a delegate added nothing.
  EXPECT_EQ(descriptions, 1);
  ASSERT_EQ(delegate->calls.size(), 1u);
  EXPECT_EQ(delegate->calls[0].first, function) << "the name is passed on unchanged";
  EXPECT_EQ(delegate->calls[0].second, "described on port 1900");
}

TEST_F(DelegateLogForwarderTest, ADestroyedDelegateIsNotCalledNorKeptAlive) {
  int descriptions = 0;
  auto delegate = std::make_shared<RecordingDelegate>();
  // Expires after the reset only if the forwarder holds no strong reference.
  const std::weak_ptr<RecordingDelegate> watch = delegate;
  logger.setDelegate(delegate);
  delegate.reset();
  EXPECT_TRUE(watch.expired());
  EXPECT_FALSE(logger.delegate());
  logger.logFromFunction("f", "%@", CountingArgument{&descriptions});
  EXPECT_EQ(descriptions, 0);
}

}  // namespace
