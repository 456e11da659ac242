/*
 * Checks on which queue an answer runs: the preferred queue if there is one, else the one the
 * caller was on, or at once if the caller is already here or unknown. A context is captured on one
 * queue and answered from another, and the callback reports where it ran.
 */
#include "platform/core/CallerContext.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <optional>

#include "platform/core/DispatchQueue.h"
#include "platform/core/RunLoop.h"

namespace platform {
namespace {

constexpr double kRealTimeout = 10;

// Captures the context of a task on `queue` and answers it from another queue.
std::future<bool> answerFrom(const std::shared_ptr<DispatchQueue>& queue,
                             const std::shared_ptr<DispatchQueue>& preferred,
                             const std::shared_ptr<DispatchQueue>& expected) {
  // A promise cannot be copied, but the [=] lambdas copy what they capture; sharing it also keeps
  // it alive after this function returns.
  auto answered = std::make_shared<std::promise<bool>>();
  auto future = answered->get_future();
  queue->async([=] {
    // Has to be taken inside the task, where the current queue is the asker's.
    const auto caller = CallerContext::current();
    DispatchQueue::global()->async([=] {
      CallerContext::answer(caller, preferred, [=] { answered->set_value(expected->isCurrent()); });
    });
  });
  return future;
}

TEST(CallerContextTest, AnswersOnTheCallersQueueUnlessAnotherIsPreferred) {
  const auto asker = DispatchQueue::createSerial("asker");
  const auto preferred = DispatchQueue::createSerial("preferred");
  auto onAsker = answerFrom(asker, nullptr, asker);
  auto onPreferred = answerFrom(asker, preferred, preferred);
  // The timed waits come before get(), which would block forever if an answer never came.
  ASSERT_EQ(onAsker.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  ASSERT_EQ(onPreferred.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_TRUE(onAsker.get());
  EXPECT_TRUE(onPreferred.get());
}

TEST(CallerContextTest, AnswersAtOnceWhenTheCallerRunsHereOrIsUnknown) {
  bool ran = false;
  // The context is taken right here, so the answer runs before the call returns, even though
  // another queue is preferred.
  CallerContext::answer(CallerContext::current(), DispatchQueue::createSerial("other"),
                        [&] { ran = true; });
  EXPECT_TRUE(ran);
  ran = false;
  CallerContext::answer(std::nullopt, nullptr, [&] { ran = true; });
  EXPECT_TRUE(ran);
}

TEST(CallerContextTest, AnswersTheMainThreadOnTheMainLoop) {
  std::atomic<bool> answered = false;
  CallerContext::answer(std::optional(CallerContext::current()), nullptr, [&] { answered = true; });
  EXPECT_TRUE(answered);  // the main thread is the main queue: at once
  answered = false;
  const auto caller = CallerContext::current();
  DispatchQueue::global()->async([&, caller] {
    CallerContext::answer(caller, nullptr, [&] { answered = RunLoop::main().isCurrent(); });
  });
  // The answer is posted to the main loop, so this thread has to run that loop for it to arrive.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return answered.load(); }, kRealTimeout));
}

}  // namespace
}  // namespace platform
