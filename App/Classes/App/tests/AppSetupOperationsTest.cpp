/*
 * Runs the app's operations for saving the Wi-Fi, saving it only if necessary and scanning for a
 * device against an HTTP server and a scanner inside the test process, and checks how each one
 * ends. A test starts an operation with a recording delegate, moves the manual clock through the
 * main run loop, and then reads the recorded results and the server's request count. Device, fake
 * Wi-Fi and delegate are shared by the operations of one test, so a test that starts several
 * clears the results in between.
 */
#include <gtest/gtest.h>

#include "App/Classes/App/SaveWiFiAsyncOperation.h"
#include "App/Classes/App/SaveWiFiIfNecessaryAsyncOperation.h"
#include "App/Classes/App/ScanForDeviceAsyncOperation.h"
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "tests/fixtures/FakeCaptiveNetwork.h"
#include "tests/fixtures/TestHttpServer.h"

namespace {

using kbtest::TestHttpServer;

// Keeps one string for each end that is reported: "ok" without an error, else the domain, a space
// and the code. Comparing the whole vector therefore also catches an operation that reports twice.
struct RecordingDelegate : AsyncOperationDelegate {
  void asyncOperation(AsyncOperation&, const std::optional<platform::Error>& error) override {
    results.push_back(error ? error->domain() + " " + std::to_string(error->code()) : "ok");
  }
  std::vector<std::string> results;
};

constexpr const char* kSetupDomain = "com.veltra.PlixFramework.SetupLib.PlixSetupError";

class AppSetupOperationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device->setDeviceID("kb-device-1");
    setOnHotspot(true);
  }
  // Only the access point's address changes; the name stays "Living Room" in both cases, so the
  // detector cannot be telling them apart by name.
  void setOnHotspot(bool on) {
    wifi->setNetwork("wlan0", platform::WifiNetworkInfo{
                                  "Living Room", on ? "fa:8f:ca:00:12:ab" : "10:20:30:40:50:60"});
  }
  void reply(int status, const std::string& body) {
    server.route("POST", "/setup/save_wifi",
                 TestHttpServer::Reply::text(status, body, "application/json"));
  }
  // Waits in real time for answers that cross a socket, which moving the manual clock alone cannot
  // bring.
  bool waitFor(const std::function<bool()>& condition) {
    return platform::RunLoop::main().runUntil(condition, 10);
  }
  std::shared_ptr<SaveWiFiAsyncOperation> startSaveWiFi() {
    auto operation = SaveWiFiAsyncOperation::create("Kestrelbox/1.0", device, hotspot);
    operation->setDelegate(delegate);
    operation->start();
    return operation;
  }

  // Declared first: members are built in this order and destroyed in reverse, so the manual clock
  // is in place before the others and outlives them.
  platform::ScopedManualClock clock;
  TestHttpServer server{TestHttpServer::Transport::kPlain, 8008};
  std::shared_ptr<SetupPlixDevice> device = std::make_shared<SetupPlixDevice>(server.address());
  std::shared_ptr<kbtest::FakeCaptiveNetwork> wifi = std::make_shared<kbtest::FakeCaptiveNetwork>();
  // Holds the same fake network that setOnHotspot changes, so a test can take the phone off the
  // hotspot while an operation runs.
  std::shared_ptr<const SetupHotspotDetector> hotspot =
      std::make_shared<SetupHotspotDetector>(wifi);
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(AppSetupOperationsTest, LeavingTheHotspotEndsSaveWiFiWithoutARequest) {
  const auto operation = startSaveWiFi();
  platform::RunLoop::main().runFor(2.0);
  // Two seconds in, no request has gone out yet, since the first is due after five. Leaving the
  // hotspot now counts as success, not as an error.
  setOnHotspot(false);
  platform::RunLoop::main().runFor(0.5);
  EXPECT_EQ(delegate->results, std::vector<std::string>{"ok"});
  EXPECT_EQ(server.requestCount(), 0u);
  EXPECT_EQ(operation->requestRetryCount(), 0u);
}

TEST_F(AppSetupOperationsTest, AnAnswerEndsSaveWiFiAndAZeroStateIsNotCopied) {
  // Both rounds start from state 61: the answer 60 replaces it, while the answer 0 leaves 61 in
  // place.
  for (const auto& [body, state] :
       {std::pair{R"({"setup_state": 60})", 60L}, std::pair{R"({"setup_state": 0})", 61L}}) {
    SCOPED_TRACE(body);
    delegate->results.clear();
    device->setSetupState(61);
    reply(200, body);
    // The server counts over the whole test, so the second round has to measure from here and not
    // from zero.
    const auto before = server.requestCount();
    const auto operation = startSaveWiFi();
    // The first request is due five seconds after the start: none has been sent after 4.5, and the
    // further 0.5 lets it go.
    platform::RunLoop::main().runFor(4.5);
    EXPECT_EQ(server.requestCount(), before);
    platform::RunLoop::main().runFor(0.5);
    ASSERT_TRUE(waitFor([&] { return !delegate->results.empty(); }));
    EXPECT_EQ(delegate->results, std::vector<std::string>{"ok"});
    EXPECT_EQ(device->setupState(), state);
    // Context 2 gives the event the set-up type, and context 1, used in the next test, the
    // settings type. The value is 1 after success and 0 after failure.
    const auto events = operation->analyticsEventsInContext(2);
    ASSERT_EQ(events->size(), 1u);
    EXPECT_EQ((*events)[0].type(), plxl::AppDeviceSetupSaveWifi);
    EXPECT_EQ((*events)[0].value(), 1);
    EXPECT_EQ((*events)[0].count(), 1);
  }
}

TEST_F(AppSetupOperationsTest, SaveWiFiFailsAfterSixUnansweredRequests) {
  reply(500, "{}");
  const auto operation = startSaveWiFi();
  // Steps of one second, at most 35 of them, that stop as soon as an end is reported. One long run
  // would give the real server no time to answer between the retries.
  for (int second = 0; second < 35 && delegate->results.empty(); ++second) {
    platform::RunLoop::main().runFor(1.0);
    // Each request fails fast; let it finish before the clock moves on.
    waitFor([&] { return server.requestCount() >= operation->requestRetryCount(); });
  }
  EXPECT_EQ(delegate->results, std::vector<std::string>{std::string(kSetupDomain) + " 5"});
  EXPECT_EQ(server.requestCount(), 6u);
  EXPECT_EQ((*operation->analyticsEventsInContext(1))[0].type(), plxl::AppDeviceSettingsSaveWifi);
  EXPECT_EQ((*operation->analyticsEventsInContext(1))[0].value(), 0);
}

TEST_F(AppSetupOperationsTest, SaveIfNecessaryAsksOnlyInStateSixtyOne) {
  reply(200, R"({"setup_state": 60})");
  // State 60 ends without a request and state 61 sends exactly one. Both report "ok", so only the
  // request count tells them apart.
  for (const long state : {60L, 61L}) {
    SCOPED_TRACE(state);
    delegate->results.clear();
    device->setSetupState(state);
    const auto before = server.requestCount();
    const auto operation = SaveWiFiIfNecessaryAsyncOperation::create("Kestrelbox/1.0", device);
    operation->setDelegate(delegate);
    operation->start();
    ASSERT_TRUE(waitFor([&] { return !delegate->results.empty(); }));
    EXPECT_EQ(delegate->results, std::vector<std::string>{"ok"});
    EXPECT_EQ(server.requestCount() - before, state == 61 ? 1u : 0u);
  }
}

TEST_F(AppSetupOperationsTest, ScanForDeviceMatchesTheExactIdOrTimesOut) {
  const auto scanner =
      SetupDeviceScanner::create("Kestrelbox/1.0", {"239.255.255.77", 9, "127.0.0.1"});
  // The scan is running already (starting a scan forgets the devices listed).
  scanner->startScan();
  auto listed = std::make_shared<SetupPlixDevice>("10.0.0.5");
  listed->setDeviceID("KB-DEVICE-1");
  scanner->addSetupDevice(listed);

  // Only the letter case differs: no match, so the time-out ends it.
  auto operation = ScanForDeviceAsyncOperation::create(device, 40, scanner);
  operation->setDelegate(delegate);
  operation->start();
  platform::RunLoop::main().runFor(40);
  EXPECT_EQ(delegate->results, std::vector<std::string>{std::string(kSetupDomain) + " 10"});
  // The time-out ends the operation only; the scan that ran before it goes on.
  EXPECT_TRUE(scanner->isScanning());

  // A device already listed ends the scan at once; one that comes online later too.
  delegate->results.clear();
  listed->setDeviceID("kb-device-1");
  operation = ScanForDeviceAsyncOperation::create(device, 60, scanner);
  operation->setDelegate(delegate);
  operation->start();
  // The run loop has not turned since start(), so a match already in the list is reported within
  // that call.
  EXPECT_EQ(delegate->results, std::vector<std::string>{"ok"});
  // The result is the object from the scanner's list, not the device passed in, which only lends
  // its id.
  EXPECT_EQ(operation->foundDevice(), listed);

  delegate->results.clear();
  // Without this the device listed above would match at once and the wait for a later one would
  // not be tested.
  scanner->clearScannedDevices();
  operation = ScanForDeviceAsyncOperation::create(device, 60, scanner);
  operation->setDelegate(delegate);
  operation->start();
  auto later = std::make_shared<SetupPlixDevice>("10.0.0.6");
  later->setDeviceID("kb-device-1");
  scanner->addSetupDevice(later);
  EXPECT_EQ(delegate->results, std::vector<std::string>{"ok"});
  EXPECT_EQ(operation->foundDevice(), later);
  // Runs past the 60 second time-out to show that a finished operation does not report a second
  // time.
  platform::RunLoop::main().runFor(60);
  EXPECT_EQ(delegate->results.size(), 1u);
  scanner->stopScan();
}

}  // namespace
