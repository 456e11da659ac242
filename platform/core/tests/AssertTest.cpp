#include "platform/core/Assert.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/core/RunLoop.h"

namespace {

void mustBePositive(int value) {
  PLATFORM_ASSERT(value > 0, "Value must be positive");
}

TEST(AssertDeathTest, NamesMessageFunctionFileAndLine) {
  EXPECT_DEATH(mustBePositive(0),
               "Assertion failure in void .*mustBePositive\\(int\\), .*AssertTest.cpp:[0-9]+: "
               "Value must be positive");
}

TEST(AssertTest, PassingConditionContinues) {
  mustBePositive(1);
}

TEST(MainThreadTest, OnlyTheProcessMainThreadIsMain) {
  EXPECT_TRUE(platform::isMainThread());
  bool onWorker = true;
  std::thread([&] { onWorker = platform::isMainThread(); }).join();
  EXPECT_FALSE(onWorker);
}

}  // namespace
