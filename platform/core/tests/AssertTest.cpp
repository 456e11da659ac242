/*
 * Checks that a failed assertion ends the process with a message naming the function, file and
 * line, and that the main-thread check tells the main thread from others.
 */
#include "platform/core/Assert.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/core/RunLoop.h"

namespace {

void mustBePositive(int value) {
  PLATFORM_ASSERT(value > 0, "Value must be positive");
}

TEST(AssertDeathTest, NamesMessageFunctionFileAndLine) {
  // The text is a regular expression matched against the dying process's error output; [0-9]+
  // keeps it independent of where the assertion stands.
  EXPECT_DEATH(mustBePositive(0),
               "Assertion failure in void .*mustBePositive\\(int\\), .*AssertTest.cpp:[0-9]+: "
               "Value must be positive");
}

TEST(AssertTest, PassingConditionContinues) {
  mustBePositive(1);
}

void mainThreadOnly() {
  PLATFORM_ASSERT_MAIN_THREAD();
}

void mainThreadOnlyWithMessage() {
  PLATFORM_ASSERT_MAIN_THREAD("Say it on the main thread");
}

TEST(MainThreadDeathTest, ConfinementCheckStopsACallFromAnotherThread) {
  mainThreadOnly();
  EXPECT_DEATH(std::thread(mainThreadOnly).join(),
               "Assertion failure in void .*mainThreadOnly\\(\\), .*AssertTest.cpp:[0-9]+: "
               "Must be called on the main thread");
  EXPECT_DEATH(std::thread(mainThreadOnlyWithMessage).join(), "Say it on the main thread");
}

TEST(MainThreadTest, OnlyTheProcessMainThreadIsMain) {
  EXPECT_TRUE(platform::isMainThread());
  // Starts as true, so the test passes only if the worker really writes false; join() orders that
  // write before the read.
  bool onWorker = true;
  std::thread([&] { onWorker = platform::isMainThread(); }).join();
  EXPECT_FALSE(onWorker);
}

}  // namespace
