/*
 * Checks how an operation reports its progress to a delegate object and to blocks: in what order,
 * on which thread, and what can already be read before the main thread has caught up. A scripted
 * operation makes the notice calls from its own work, and the delegate and the blocks write into
 * one shared log, so the order between the two kinds of receiver shows as well. The last test
 * stands apart and covers turning the network activity indicator on and off.
 */
#include "loom/LMOperation.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "loom/LMNetworkActivity.h"
#include "loom/Loom.h"
#include "loom/tests/LoomTestSupport.h"
#include "platform/core/OperationQueue.h"

using namespace platform;

namespace {

// Records each notice with the thread it came on.
class RecordingDelegate : public LMOperationDelegate {
 public:
  bool loomOperationDidStart(LMOperation&) override { return write("delegate start"); }
  bool loomOperationWillFinish(LMOperation&) override { return write("delegate willFinish"); }
  bool loomOperationDidFinish(LMOperation&) override { return write("delegate finish"); }
  bool loomOperationDidFail(LMOperation&, const Error& error) override {
    return write("delegate fail " + std::to_string(error.code()));
  }

  // Locked because the worker and the main thread both append during the same test.
  bool write(const std::string& what) {
    std::lock_guard lock(mutex);
    log.push_back(what + (isMainThread() ? " main" : " worker"));
    return true;
  }
  // Returns a copy made under the lock, so a caller can compare it while another thread goes on
  // appending.
  std::vector<std::string> entries() const {
    std::lock_guard lock(mutex);
    return log;
  }

  mutable std::mutex mutex;
  std::vector<std::string> log;
};

// Runs the given steps as its work, and exposes the notices to the test.
class ScriptedOperation : public LMOperation {
 public:
  using LMOperation::didFailWithError;
  using LMOperation::didFinish;
  using LMOperation::didStart;
  using LMOperation::willFinish;

  // Has to be set before the operation is queued, since calling an empty std::function throws. The
  // main-thread test calls the notices directly and leaves it empty.
  std::function<void(ScriptedOperation&)> script;

 protected:
  void main() override { script(*this); }
};

class LMOperationTest : public ::testing::Test {
 protected:
  // The blocks capture the fixture, so none may still be pending when a test ends; the worker test
  // therefore waits for the last entry.
  LMOperationTest() {
    operation->setDelegate(delegate);
    operation->setDidStartBlock([this](LMOperation&) { delegate->write("block start"); });
    operation->setWillFinishBlock([this](LMOperation&) { delegate->write("block willFinish"); });
    operation->setDidFinishBlock([this](LMOperation&) { delegate->write("block finish"); });
    operation->setDidFailWithErrorBlock(
        [this](LMOperation&, const Error&) { delegate->write("block fail"); });
  }

  loomtest::UiFixture ui;
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
  std::shared_ptr<ScriptedOperation> operation = std::make_shared<ScriptedOperation>();
};

TEST_F(LMOperationTest, OnTheMainThreadNoticesArriveBeforeTheCallReturns) {
  operation->didStart();
  operation->willFinish();
  operation->didFinish();
  EXPECT_EQ(delegate->entries(),
            (std::vector<std::string>{"delegate start main", "block start main",
                                      "delegate willFinish main", "block willFinish main",
                                      "delegate finish main", "block finish main"}));
}

TEST_F(LMOperationTest, FromAWorkerNoticesReachTheMainThreadLater) {
  std::vector<std::string> seenWhenFinishReturned;
  std::optional<Error> errorWhenFailReturned;
  operation->script = [&](ScriptedOperation& self) {
    self.didStart();
    self.didFailWithError(Error("test", 7));
    // Read on the worker straight after the failure call: the error is stored at once, although
    // the notice about it comes later.
    errorWhenFailReturned = self.lastError();
    self.willFinish();
    self.didFinish();
    seenWhenFinishReturned = delegate->entries();
  };
  OperationQueue queue;
  queue.addOperation(operation);
  // Blocks the main thread until the script is done, so notices meant for that thread can't run
  // yet. That is why the copy taken at the end of the script holds just the two willFinish
  // entries, which were written on the worker itself.
  queue.waitUntilAllOperationsAreFinished();

  EXPECT_EQ(seenWhenFinishReturned,
            (std::vector<std::string>{"delegate willFinish worker", "block willFinish worker"}));
  ASSERT_TRUE(errorWhenFailReturned);
  EXPECT_EQ(errorWhenFailReturned->code(), 7);
  // Four notices, each written once by the delegate and once by a block, make 8 entries.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return delegate->entries().size() == 8; }, 5));
  EXPECT_EQ(
      delegate->entries(),
      (std::vector<std::string>{"delegate willFinish worker", "block willFinish worker",
                                "delegate start main", "block start main", "delegate fail 7 main",
                                "block fail main", "delegate finish main", "block finish main"}));
}

TEST(LMOperationBareTest, WithoutDelegateOrBlocksNothingIsReported) {
  loomtest::UiFixture ui;
  const auto operation = std::make_shared<ScriptedOperation>();
  operation->script = [](ScriptedOperation& self) {
    self.didStart();
    self.willFinish();
    self.didFailWithError(Error("test", 1));
  };
  Loom::networkOperationQueue()->addOperation(operation);
  Loom::networkOperationQueue()->waitUntilAllOperationsAreFinished();
  // Gives notices bound for the main thread time to run with nobody there to receive them.
  ui.run(0.1);
  EXPECT_EQ(operation->lastError()->code(), 1);
  // The queue is shared by the whole process, so it is reset here rather than left for later
  // tests.
  Loom::setNetworkOperationQueue(nullptr);
}

TEST(LMNetworkActivityTest, DisablingHidesTheIndicatorOnlyWhenActivityWasPending) {
  loomtest::UiFixture ui;
  const auto application = Application::shared();
  application->setNetworkActivityIndicatorVisible(true);
  // No activity was enabled before this call, so an indicator the application switched on itself
  // stays visible.
  LMNetworkActivity::disableNetworkActivity();
  EXPECT_TRUE(application->isNetworkActivityIndicatorVisible());

  application->setNetworkActivityIndicatorVisible(false);
  LMNetworkActivity::enableNetworkActivity();
  EXPECT_TRUE(application->isNetworkActivityIndicatorVisible());
  // The join only proves that the call has returned. The indicator may be hidden later on the main
  // thread, so the check below runs the main loop until it is.
  std::thread([] { LMNetworkActivity::disableNetworkActivity(); }).join();
  EXPECT_TRUE(RunLoop::main().runUntil(
      [&] { return !application->isNetworkActivityIndicatorVisible(); }, 5));
}

}  // namespace
