/*
 * Tests the operation that launches the offers application on a device and waits for a code on its
 * channel, with a fake receiver on loopback as the device. The fixture points the device at the
 * receiver's port; a test then starts the operation, sends messages as the application would and
 * reads the result the delegate recorded. A string code ends the check with success, silence or a
 * refused connection ends it with error 11, and a cancelled check reports nothing.
 */
#include "App/Classes/App/CheckForOffersAsyncOperation.h"

#include <gtest/gtest.h>

#include "SetupLib/Source/PlixSetupError.h"
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "tests/fixtures/TcpTestPeer.h"
#include "tests/fixtures/simdevice/FakeReceiver.h"

namespace {

using namespace kbtest;

struct OfferCheckRecorder : AsyncOperationDelegate {
  void asyncOperation(AsyncOperation&, const std::optional<platform::Error>& error) override {
    results.push_back(error ? std::to_string(error->code()) : "ok");
  }
  std::vector<std::string> results;
};

class CheckForOffersAsyncOperationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to be set before an operation starts, so that the launched application offers the
    // namespace the operation's channel uses.
    peer.appNamespaces = {PlixOffersChannel::kNamespace};
    device->setServicePort(peer.port());
    operation->setDelegate(delegate);
  }
  bool waitFor(const std::function<bool()>& condition) {
    return platform::RunLoop::main().runUntil(condition, 10);
  }
  // Started, and the offers application launched and joined.
  void startAndJoin() {
    operation->start();
    // The test's messages are addressed to T2, so they may go out only after the operation has
    // connected to it. A failed ASSERT leaves just this helper, not the test that called it.
    ASSERT_TRUE(waitFor([&] { return peer.saw("CONNECT T2"); }));
    EXPECT_EQ(peer.running->appID, CheckForOffersAsyncOperation::kOffersApplicationID);
  }
  void send(const std::string& payload) {
    peer.sendText("T2", PlixOffersChannel::kNamespace, payload);
  }

  platform::ScopedManualClock clock;
  FakeReceiver peer;
  std::shared_ptr<SetupPlixDevice> device = std::make_shared<SetupPlixDevice>("127.0.0.1");
  std::shared_ptr<CheckForOffersAsyncOperation> operation =
      CheckForOffersAsyncOperation::create("Kestrelbox/1.0", device);
  std::shared_ptr<OfferCheckRecorder> delegate = std::make_shared<OfferCheckRecorder>();
};

TEST_F(CheckForOffersAsyncOperationTest, TheCodeFromTheChannelEndsTheCheck) {
  startAndJoin();
  // Messages without a string code are logged and the check keeps waiting.
  send("not json");
  send(R"({"code": 42})");
  send(R"({"other": "x"})");
  send(R"({"code": ""})");
  ASSERT_TRUE(waitFor([&] { return !delegate->results.empty(); }));
  EXPECT_EQ(delegate->results, std::vector<std::string>{"ok"});
  EXPECT_EQ(operation->plixOffersCode(), "");
  EXPECT_TRUE(operation->isSuccessful());
  // Clean-up closed the connection.
  EXPECT_TRUE(waitFor([&] { return peer.saw("CLOSE T2"); }));
}

TEST_F(CheckForOffersAsyncOperationTest, SilenceTimesOutWithErrorEleven) {
  startAndJoin();
  send(R"({"nocode": true})");
  // The message without a code must not count as an answer. Joining was awaited in real time, so
  // running the full time-out from here reaches it.
  platform::RunLoop::main().runFor(CheckForOffersAsyncOperation::kTimeout);
  ASSERT_TRUE(waitFor([&] { return !delegate->results.empty(); }));
  EXPECT_EQ(delegate->results, std::vector<std::string>{"11"});
  EXPECT_EQ(operation->plixOffersCode(), std::nullopt);
}

TEST_F(CheckForOffersAsyncOperationTest, AFailedConnectionIsErrorEleven) {
  peer.refuseConnections = true;
  operation->start();
  // No step of the manual clock is needed: the refusal itself ends the check, with the same code
  // as a time-out.
  ASSERT_TRUE(waitFor([&] { return !delegate->results.empty(); }));
  EXPECT_EQ(delegate->results, std::vector<std::string>{"11"});
}

TEST_F(CheckForOffersAsyncOperationTest, AfterCancelNoCodeIsReported) {
  startAndJoin();
  operation->cancel();
  send(R"({"code": "late"})");
  // Runs through the whole time-out, and a little beyond, to show that cancelling silences both
  // the late code and the time-out error.
  platform::RunLoop::main().runFor(CheckForOffersAsyncOperation::kTimeout);
  platform::RunLoop::main().runFor(0.2);
  EXPECT_TRUE(delegate->results.empty());
  EXPECT_EQ(operation->plixOffersCode(), std::nullopt);
}

}  // namespace
