/*
 * Exercises the life cycle of an asynchronous operation: start, then either finish with an
 * optional error or cancel, with the delegate told of a finish but not of a cancel.
 * ManualOperation stands for the work and RecordingDelegate keeps what it hears. Later tests cover
 * the duration measured on the clock and the error type that carries the failed operation. The
 * death tests show the call order that the operation enforces.
 */
#include <gtest/gtest.h>

#include <thread>

#include "SetupLib/Source/AsyncOperationError.h"
#include "SetupLib/Source/tests/TestOperations.h"
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"

namespace {

const platform::Error kOperationFailure("TestDomain", 7);

TEST(AsyncOperationTest, FinishingSetsTheOutcomeAndTellsTheDelegateTheSameError) {
  // Runs the same steps twice, first with no error, which means success, then with an error, which
  // means failure. The delegate must get exactly the value that was passed to finish.
  for (const auto& result : {std::optional<platform::Error>(), std::optional(kOperationFailure)}) {
    auto operation = std::make_shared<ManualOperation>();
    auto delegate = std::make_shared<RecordingDelegate>();
    operation->setDelegate(delegate);
    EXPECT_FALSE(operation->isStarted() || operation->isFinished() || operation->isSuccessful() ||
                 operation->isCancelled() || operation->isOptional());
    operation->start();
    EXPECT_TRUE(operation->isStarted());
    operation->finish(result);
    EXPECT_TRUE(operation->isFinished());
    EXPECT_EQ(operation->isSuccessful(), !result.has_value());
    ASSERT_EQ(delegate->calls.size(), 1u);
    EXPECT_EQ(delegate->calls[0].operation, operation.get());
    EXPECT_EQ(delegate->calls[0].error, result);
  }
}

TEST(AsyncOperationTest, ADelegateThatIsGoneIsNotCalled) {
  auto operation = std::make_shared<ManualOperation>();
  auto delegate = std::make_shared<RecordingDelegate>();
  operation->setDelegate(delegate);
  // Drops the test's only reference while the operation is still waiting to start, so finishing
  // has to cope with a delegate that no longer exists and still record the success.
  delegate.reset();
  operation->start();
  operation->finish(std::nullopt);
  EXPECT_TRUE(operation->isSuccessful());
}

TEST(AsyncOperationTest, DestroyingARunningOperationStopsItsWorkAndTellsNobody) {
  platform::ScopedManualClock clock;
  auto delegate = std::make_shared<RecordingDelegate>();
  {
    // The number is the delay in seconds after which the operation finishes by itself. Without it
    // the operation waits for an explicit finish or cancel.
    auto operation = std::make_shared<ManualOperation>(1.0);
    operation->setDelegate(delegate);
    operation->start();
  }
  // Goes past the 1 s at which the operation would have finished, so a timer that outlived it
  // would show up as a delegate call.
  platform::RunLoop::main().runFor(2.0);
  EXPECT_TRUE(delegate->calls.empty());
}

TEST(AsyncOperationTest, CancellingMarksFinishedUnsuccessfulWithoutTellingTheDelegate) {
  platform::ScopedManualClock clock;
  auto delegate = std::make_shared<RecordingDelegate>();
  auto running = std::make_shared<ManualOperation>(1.0);
  running->setDelegate(delegate);
  running->start();
  running->cancel();
  platform::RunLoop::main().runFor(2.0);
  EXPECT_TRUE(running->isCancelled() && running->isFinished() && !running->isSuccessful());

  auto succeeded = std::make_shared<ManualOperation>();
  succeeded->setDelegate(delegate);
  succeeded->start();
  succeeded->finish(std::nullopt);
  // Cancelling after a success withdraws it: the operation stays finished but no longer counts as
  // successful. The single delegate call comes from finish, as neither cancel adds one.
  succeeded->cancel();
  EXPECT_TRUE(succeeded->isCancelled() && succeeded->isFinished() && !succeeded->isSuccessful());
  EXPECT_EQ(delegate->calls.size(), 1u);
}

TEST(AsyncOperationTest, ACancelledOperationStartedLaterDoesNoWork) {
  auto delegate = std::make_shared<RecordingDelegate>();
  auto operation = std::make_shared<ManualOperation>(0.0);
  operation->setDelegate(delegate);
  // Cancelling before the start is allowed, and so is the start that follows. The operation is
  // marked started, yet its work is skipped, so startCount stays 0 and the zero delay never leads
  // to a finish.
  operation->cancel();
  operation->start();
  platform::RunLoop::main().runReady();
  EXPECT_TRUE(operation->isStarted());
  EXPECT_EQ(operation->startCount, 0);
  EXPECT_TRUE(delegate->calls.empty());
}

TEST(ProfiledAsyncOperationTest, DurationIsMeasuredOnTheClockBeforeTheDelegateHears) {
  platform::ScopedManualClock clock;
  auto delegate = std::make_shared<RecordingDelegate>();
  auto operation = std::make_shared<ManualOperation>(2.5);
  operation->setDelegate(delegate);
  const double startDate = clock->now();
  operation->start();
  EXPECT_EQ(operation->startTime(), startDate);
  // The clock runs on to 3.0 s, but the duration stays at 2.5 because it is fixed when the
  // operation finishes, not when it is read. The delegate sees the same figure, so it has to be
  // set before the delegate is called.
  platform::RunLoop::main().runFor(3.0);
  EXPECT_DOUBLE_EQ(operation->duration(), 2.5);
  EXPECT_DOUBLE_EQ(delegate->durationSeen, 2.5);

  auto cancelled = std::make_shared<ManualOperation>();
  cancelled->start();
  clock->advance(1.25);
  cancelled->cancel();
  EXPECT_DOUBLE_EQ(cancelled->duration(), 1.25);
  EXPECT_FALSE(ProfiledAsyncOperation().analyticsEventsInContext(0).has_value());
}

TEST(AsyncOperationErrorTest, UserInfoHoldsOnlyThePresentEntries) {
  const AsyncOperationError bare("D", 3, std::nullopt, nullptr);
  EXPECT_TRUE(bare.userInfo().empty());

  auto operation = std::make_shared<ManualOperation>();
  const AsyncOperationError full("D", -4, kOperationFailure, operation);
  EXPECT_EQ(full.domain(), "D");
  EXPECT_EQ(full.code(), -4);
  EXPECT_EQ(full.underlyingError(), kOperationFailure);
  // Only a plain platform::Error is left after this copy, so failedOperation has to find the
  // operation in data that every error can carry. An error without that entry gives null.
  const platform::Error asPlain = full;
  EXPECT_EQ(AsyncOperationError::failedOperation(asPlain), operation);
  EXPECT_EQ(AsyncOperationError::failedOperation(kOperationFailure), nullptr);
}

using AsyncOperationDeathTest = ::testing::Test;

TEST_F(AsyncOperationDeathTest, BrokenPreconditionsStopWithTheirMessages) {
  // In this style each death statement runs in a freshly executed copy of the test program, which
  // suits a test that also starts a thread.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        ManualOperation operation;
        operation.start();
        operation.start();
      },
      "Cannot start operation twice");
  EXPECT_DEATH(ManualOperation().finish(std::nullopt),
               "Cannot finish operation before starting it");
  EXPECT_DEATH(
      {
        ManualOperation operation;
        operation.start();
        operation.cancel();
        operation.finish(std::nullopt);
      },
      "Cannot finish an operation after cancelling it");
  EXPECT_DEATH(
      {
        ManualOperation operation;
        operation.start();
        operation.finish(std::nullopt);
        operation.finish(std::nullopt);
      },
      "Cannot finish operation twice");
  // A failed check on the second thread ends the whole child process, so the message is caught
  // even though the call is not made on the test's own thread.
  EXPECT_DEATH(
      {
        ManualOperation operation;
        std::thread([&] { operation.start(); }).join();
      },
      "AsyncOperation must be used from the main thread");
}

}  // namespace
