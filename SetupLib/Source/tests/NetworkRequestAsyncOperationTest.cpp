/*
 * Drives retrying operations through scripted outcomes and checks when they execute again, when
 * they give up and whom they tell. A scripted request takes one outcome per execution and answers
 * through the run loop, so the operation under test sees a reply only after execute() has
 * returned. The fixture wires request, operation and recording delegate together under a manual
 * clock, and the tests advance that clock with runFor() and compare execution times. The last
 * tests use the device info operation, first against a fake HTTP server and then around a request
 * of the wrong type.
 */
#include "SetupLib/Source/NetworkRequestAsyncOperation.h"

#include <gtest/gtest.h>

#include <deque>

#include "SetupLib/Source/GetDeviceInfoRequest.h"
#include "SetupLib/Source/GetDeviceInfoRequestAsyncOperation.h"
#include "SetupLib/Source/NetworkRequestError.h"
#include "SetupLib/Source/PlixSetupError.h"
#include "SetupLib/Source/tests/SetupRequestFixture.h"
#include "SetupLib/Source/tests/TestOperations.h"
#include "platform/core/Clock.h"
#include "platform/net/UrlError.h"

namespace {

using platform::RunLoop;

// kForeignTimeoutCode fails with a cause from another domain that uses the time-out's code.
enum class Outcome { kTimeout, kIOError, kForeignTimeoutCode, kRejected, kSuccess };

// A request that answers each execution from a script, from the run loop, and notes when it was
// executed on the run loop's clock.
class ScriptedRequest : public NetworkRequest {
 public:
  // Outcomes are consumed from the front, one per execution; once the script runs out, further
  // executions succeed.
  explicit ScriptedRequest(std::deque<Outcome> script)
      : NetworkRequest("Kestrelbox/1.0"), script_(std::move(script)) {}

  void execute() override {
    // Recorded before the answer is posted, so an execution whose answer is never delivered still
    // counts.
    executions.push_back(RunLoop::now());
    const Outcome outcome = script_.empty() ? Outcome::kSuccess : script_.front();
    if (!script_.empty()) script_.pop_front();
    // Posting keeps the answer out of the caller's stack. The weak pointer lets the request be
    // destroyed while its answer is still queued, in which case nothing is delivered.
    RunLoop::main().post([weak = weak_from_this(), outcome] {
      if (const auto self = weak.lock()) static_cast<ScriptedRequest&>(*self).answer(outcome);
    });
  }

  std::vector<double> executions;

 private:
  void answer(Outcome outcome) {
    // An operation that has detached itself leaves no delegate to lock, and the answer is dropped.
    const auto delegate = this->delegate().lock();
    if (!delegate) return;
    using platform::UrlError;
    switch (outcome) {
      case Outcome::kSuccess:
        return delegate->networkRequestDidComplete(*this);
      case Outcome::kRejected:
        return delegate->networkRequest(*this, NetworkRequestError(4));
      case Outcome::kForeignTimeoutCode:
        return delegate->networkRequest(
            *this,
            NetworkRequestError(2, {{platform::Error::kUnderlyingErrorKey,
                                     platform::Error("com.example.Other", UrlError::kTimedOut)}}));
      case Outcome::kTimeout:
      case Outcome::kIOError:
        // A time-out is code 3 with the URL cause kTimedOut; an I/O error is code 2 with
        // kCannotConnectToHost. The foreign case above also uses code 2, so only its cause
        // resembles a time-out.
        const bool timeout = outcome == Outcome::kTimeout;
        return delegate->networkRequest(
            *this,
            NetworkRequestError(timeout ? 3 : 2,
                                {{platform::Error::kUnderlyingErrorKey,
                                  UrlError::make(timeout ? UrlError::kTimedOut
                                                         : UrlError::kCannotConnectToHost)}}));
    }
  }

  std::deque<Outcome> script_;
};

class NetworkRequestAsyncOperationTest : public ::testing::Test {
 protected:
  // Replaces both request and operation but keeps the delegate, so a test may call it repeatedly
  // and the recorded calls accumulate.
  void makeOperation(std::deque<Outcome> script) {
    request = std::make_shared<ScriptedRequest>(std::move(script));
    operation = NetworkRequestAsyncOperation::operationWithNetworkRequest(request);
    operation->setDelegate(delegate);
  }
  // Offsets of the executions from the first.
  std::vector<double> schedule() const {
    std::vector<double> offsets;
    // front() is evaluated only inside the loop, so a request that never executed gives an empty
    // schedule.
    for (double t : request->executions) offsets.push_back(t - request->executions.front());
    return offsets;
  }

  // Declared first so that it is constructed before the other members and destroyed after them.
  // Exact comparison of the offsets relies on this clock.
  platform::ScopedManualClock clock;
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
  std::shared_ptr<ScriptedRequest> request;
  std::shared_ptr<NetworkRequestAsyncOperation> operation;
};

TEST_F(NetworkRequestAsyncOperationTest, TimeOutsAreRetriedAtOnceUntilFiveExecutionsFailed) {
  using enum Outcome;
  // The sixth outcome would succeed, so one execution too many would show up as a success and not
  // just as a longer schedule.
  makeOperation({kTimeout, kTimeout, kTimeout, kTimeout, kTimeout, kSuccess});
  operation->start();
  RunLoop::main().runFor(60);
  EXPECT_EQ(schedule(), (std::vector<double>{0, 0, 0, 0, 0}));
  ASSERT_EQ(delegate->calls.size(), 1u);
  // The delegate gets a set-up error that wraps the request's own error, which is why the time-out
  // code is checked one level down.
  const auto& error = *delegate->calls[0].error;
  EXPECT_EQ(error.domain(), PlixSetupError::kDomain);
  EXPECT_EQ(error.code(), PlixSetupError::kDeviceCommunicationNetworkError);
  EXPECT_EQ(error.underlyingError()->code(), NetworkRequestError::kNetworkIOTimeout);
  EXPECT_EQ(AsyncOperationError::failedOperation(error), operation);
  // The count covers failed executions, including the last one that is not retried: five failures
  // give 5, though only four retries ran.
  EXPECT_EQ(operation->retryCount(), 5u);
  EXPECT_FALSE(operation->isSuccessful());
}

TEST_F(NetworkRequestAsyncOperationTest, OtherFailuresWaitThreeSecondsOnTheRunLoopsClock) {
  using enum Outcome;
  makeOperation({kIOError, kRejected, kTimeout, kForeignTimeoutCode, kSuccess});
  operation->start();
  // Stops just short of the three-second pause, so the second execution must not have happened
  // yet.
  RunLoop::main().runFor(2.9);
  EXPECT_EQ(request->executions.size(), 1u);
  RunLoop::main().runFor(60);
  // Only a URL time-out goes again at once; another domain's code of the same number waits.
  EXPECT_EQ(schedule(), (std::vector<double>{0, 3, 6, 6, 9}));
  // The four failures along the way are not reported; the delegate hears once, at the end.
  ASSERT_EQ(delegate->calls.size(), 1u);
  EXPECT_FALSE(delegate->calls[0].error);
  EXPECT_TRUE(operation->isSuccessful());
  EXPECT_EQ(operation->retryCount(), 4u);
}

TEST_F(NetworkRequestAsyncOperationTest, MaxRetryCountBoundsTheExecutions) {
  for (unsigned limit : {0u, 1u, 2u}) {
    using enum Outcome;
    // Three failures come before the success, more than the highest limit tried, so no limit in
    // the loop can reach it.
    makeOperation({kIOError, kIOError, kIOError, kSuccess});
    operation->setMaxRetryCount(limit);
    operation->start();
    RunLoop::main().runFor(60);
    // The limit counts executions in total, not extra ones: 2 gives two executions, and 0 still
    // gives one.
    EXPECT_EQ(request->executions.size(), std::max(limit, 1u)) << limit;
    EXPECT_FALSE(operation->isSuccessful());
  }
}

TEST_F(NetworkRequestAsyncOperationTest, CancelledBeforeStartSendsNothingAndTellsNobody) {
  // An empty script would answer with success, so a wrongly started operation would show both an
  // execution and a delegate call.
  makeOperation({});
  operation->cancel();
  operation->start();
  RunLoop::main().runFor(10);
  EXPECT_TRUE(request->executions.empty());
  EXPECT_TRUE(delegate->calls.empty());
  EXPECT_EQ(request->delegate().lock(), nullptr);
}

TEST_F(NetworkRequestAsyncOperationTest, CancelDuringThePauseWithdrawsTheRetry) {
  makeOperation({Outcome::kIOError});
  operation->start();
  // By now the first failure has been delivered and the retry is waiting for second 3. Without the
  // cancellation it would run within the next ten seconds and succeed.
  RunLoop::main().runFor(1);
  operation->cancel();
  RunLoop::main().runFor(10);
  EXPECT_EQ(request->executions.size(), 1u);
  EXPECT_TRUE(delegate->calls.empty());
}

TEST_F(NetworkRequestAsyncOperationTest, DestroyingARunningOperationDetachesItsRequest) {
  makeOperation({Outcome::kIOError});
  operation->start();
  RunLoop::main().runFor(1);
  // The fixture still holds the request, so what is tested is the operation letting go of a
  // request that outlives it.
  operation.reset();
  RunLoop::main().runFor(10);
  EXPECT_EQ(request->executions.size(), 1u);
  EXPECT_EQ(request->delegate().lock(), nullptr);
  EXPECT_TRUE(delegate->calls.empty());
}

// Over the fake device: a 404 first, then the info.
TEST_F(FakeSetupDeviceTest, DeviceInfoOperationRetriesARejectedReplyAfterThreeSeconds) {
  platform::ScopedManualClock clock;
  int calls = 0;
  server.route("GET", "/setup/sorvik_info", [&calls](const kbtest::TestHttpServer::Request&) {
    return ++calls == 1
               ? kbtest::TestHttpServer::Reply::text(404, "")
               : kbtest::TestHttpServer::Reply::text(200, R"({"name": "Den"})", "application/json");
  });
  const auto operation = GetDeviceInfoRequestAsyncOperation::create("Kestrelbox/1.0", device);
  const auto delegate = std::make_shared<RecordingDelegate>();
  operation->setDelegate(delegate);
  EXPECT_EQ(operation->device(), device);
  operation->start();
  // The count rises when the 404 is handled, which marks the start of the pause; the clock is
  // moved on only after that.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return operation->retryCount() == 1; }, 10));
  RunLoop::main().runFor(2.9);
  EXPECT_EQ(server.requestCount(), 1u);
  // Brings the pause to 3.1 seconds in total, just past the three at which the second request is
  // due.
  RunLoop::main().runFor(0.2);
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return operation->isFinished(); }, 10));
  EXPECT_TRUE(operation->isSuccessful());
  EXPECT_EQ(operation->retryCount(), 1u);
  EXPECT_EQ(device->friendlyName(), "Den");
  // The route was registered without the query, so the full target has to be checked on the
  // recorded request.
  EXPECT_EQ(server.requests().at(1).target, "/setup/sorvik_info?options=detail");
  EXPECT_FALSE(operation->analyticsEventsInContext(0));
}

TEST(GetDeviceInfoRequestAsyncOperationDeathTest, DeviceNeedsADeviceInfoRequest) {
  // This style runs the death test in a freshly started process instead of a plain fork, which
  // matters when threads may already exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A subclass that wraps some other request.
  struct Mismatched : GetDeviceInfoRequestAsyncOperation {
    static std::shared_ptr<GetDeviceInfoRequestAsyncOperation> create() {
      // Construction accepts the wrong request type; the mismatch is fatal only when device()
      // needs the real one.
      return make<Mismatched>(std::make_shared<ScriptedRequest>(std::deque<Outcome>{}));
    }
    Mismatched(Key key, std::shared_ptr<NetworkRequest> request)
        : GetDeviceInfoRequestAsyncOperation(key, std::move(request)) {}
  };
  EXPECT_DEATH(Mismatched::create()->device(),
               "GetDeviceInfoRequestAsyncOperation has a network request type that is not "
               "GetDeviceInfoRequest");
}

}  // namespace
