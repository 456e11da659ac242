/*
 * Tests the scan, connect and save operations against a local server, from the request they send
 * to the analytics events they build afterwards. A test routes a reply, creates an operation and
 * passes it to start() and then finish(), which plays through any retries until the delegate has
 * its one outcome. Time comes from a manual clock, so pauses between tries don't slow the tests
 * and durations can be compared exactly.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "SetupLib/Source/ConnectToNetworkRequestAsyncOperation.h"
#include "SetupLib/Source/GetScannedNetworksRequestAsyncOperation.h"
#include "SetupLib/Source/PlixSetupError.h"
#include "SetupLib/Source/SaveWiFiRequestAsyncOperation.h"
#include "SetupLib/Source/SetupState.h"
#include "SetupLib/Source/tests/SetupRequestFixture.h"
#include "SetupLib/Source/tests/TestOperations.h"
#include "platform/core/Clock.h"

namespace {

using kbtest::TestHttpServer;
using platform::RunLoop;

class WiFiRequestOperationsTest : public FakeSetupDeviceTest {
 protected:
  void start(const std::shared_ptr<NetworkRequestAsyncOperation>& operation) {
    operation->setDelegate(delegate);
    operation->start();
  }
  // Waits for the outcome, sitting out the pauses between retries on the manual clock.
  void finish(const std::shared_ptr<NetworkRequestAsyncOperation>& operation) {
    // Each round ends with an outcome or one more failed try. After a failure the loop runs for
    // the retry delay so that the next try can go out. The limit of ten rounds keeps an operation
    // that never ends from hanging the test.
    for (int attempt = 0; attempt < 10 && delegate->calls.empty(); ++attempt) {
      // Noted before waiting, so that only a new failure ends the wait and not an earlier one.
      const auto failures = operation->retryCount();
      RunLoop::main().runUntil(
          [&] { return !delegate->calls.empty() || operation->retryCount() > failures; }, 10);
      if (delegate->calls.empty())
        RunLoop::main().runFor(NetworkRequestAsyncOperation::kRetryDelay);
    }
    ASSERT_EQ(delegate->calls.size(), 1u);
  }

  platform::ScopedManualClock clock;
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(WiFiRequestOperationsTest, AnEmptyScanSucceedsAndCountsNoNetworks) {
  routeJson("/setup/scan_results", "[]");
  const auto operation = GetScannedNetworksRequestAsyncOperation::create("Kestrelbox/1.0", device);
  start(operation);
  finish(operation);
  EXPECT_TRUE(operation->isSuccessful());
  EXPECT_TRUE(operation->networks().empty());

  const auto setup = operation->analyticsEventsInContext(0);
  ASSERT_TRUE(setup && setup->size() == 1);
  EXPECT_EQ((*setup)[0].type(), plxl::AppDeviceSetupGetScannedNetworks);
  EXPECT_EQ((*setup)[0].value(), 1);
  // An empty scan must report a count of 0, which differs from leaving the field unset.
  EXPECT_TRUE((*setup)[0].has_count());
  EXPECT_EQ((*setup)[0].count(), 0);
  // The start time is in seconds, the event's field in whole milliseconds.
  EXPECT_EQ((*setup)[0].timems(), static_cast<int64_t>(operation->startTime() * 1000));
  EXPECT_EQ((*operation->analyticsEventsInContext(3))[0].type(),
            plxl::AppDeviceSettingsGetScannedNetworks);
}

TEST_F(WiFiRequestOperationsTest, ScanEventCountsTheNetworksReceived) {
  // The text entry isn't a network object and is skipped, so three entries count as 2.
  routeJson("/setup/scan_results", R"([{"ssid":"A"},{"ssid":"B"},"junk"])");
  const auto operation = GetScannedNetworksRequestAsyncOperation::create("Kestrelbox/1.0", device);
  start(operation);
  finish(operation);
  EXPECT_EQ((*operation->analyticsEventsInContext(2))[0].count(), 2);
}

TEST_F(WiFiRequestOperationsTest, AConnectedDeviceGetsTwoTriesOnly) {
  // Every try fails with 404, so the number of requests shows where the operation gives up. The
  // limit counts tries and not repeats: 2 means the first request and one more.
  server.route("POST", "/setup/connect_wifi", TestHttpServer::Reply::text(404, ""));
  device->setSetupState(SetupStateConnected);
  const auto operation =
      ConnectToNetworkRequestAsyncOperation::create("Kestrelbox/1.0", device, WiFiNetwork());
  EXPECT_EQ(operation->maxRetryCount(), 2u);
  start(operation);
  finish(operation);
  EXPECT_EQ(server.requestCount(), 2u);
  ASSERT_TRUE(delegate->calls[0].error);
  EXPECT_EQ(delegate->calls[0].error->domain(), PlixSetupError::kDomain);
  EXPECT_EQ(delegate->calls[0].error->code(), PlixSetupError::kDeviceCommunicationNetworkError);

  // This state also counts as connected in setupStateIsConnected(), yet it keeps the default
  // limit. The shorter limit depends on the exact state.
  device->setSetupState(SetupStateConnectedNotWifiSaved);
  EXPECT_EQ(
      ConnectToNetworkRequestAsyncOperation::create("ua", device, WiFiNetwork())->maxRetryCount(),
      NetworkRequestAsyncOperation::kDefaultMaxRetryCount);
}

TEST_F(WiFiRequestOperationsTest, ConnectEventsByContext) {
  server.route("POST", "/setup/connect_wifi", TestHttpServer::Reply::text(200, ""));
  WiFiNetwork hidden;
  hidden.setSsid("Attic");
  hidden.setAuthType(WPAAuthWPA2_PSK);
  // This flag adds the hidden-network event below and sets scan_ssid to 1 in the body.
  hidden.setScanSSID(true);
  const auto operation = ConnectToNetworkRequestAsyncOperation::create("ua", device, hidden);
  start(operation);
  finish(operation);
  ASSERT_TRUE(operation->isSuccessful());
  // Compared as text, so the order of the keys matters as well as their values.
  EXPECT_EQ(server.requests().back().body,
            R"({"ssid":"Attic","wpa_auth":7,"wpa_id":0,"scan_ssid":1})");

  struct Case {
    int32_t context;
    // An empty entry stands for an event that is present but has no type.
    std::vector<std::optional<plxl::PLXLEventType>> types;
  };
  const Case cases[] = {
      {2,
       {plxl::AppDeviceSetupHiddenNetwork, plxl::AppDeviceSetupWpaAuthType,
        plxl::AppDeviceSetupConnectWifi}},
      {3,
       {plxl::AppDeviceSettingsHiddenNetwork, plxl::AppDeviceSettingsWpaAuthType,
        plxl::AppDeviceSettingsConnectWifi}},
      {0, {plxl::AppDeviceSettingsHiddenNetwork, std::nullopt, std::nullopt}},
  };
  for (const auto& testCase : cases) {
    const auto events = operation->analyticsEventsInContext(testCase.context);
    ASSERT_TRUE(events && events->size() == 3) << testCase.context;
    for (size_t i = 0; i < 3; ++i) {
      const auto& event = (*events)[i];
      // The getter of an unset field returns a default, so has_type() must be asked first.
      EXPECT_EQ(event.has_type() ? std::optional(event.type()) : std::nullopt, testCase.types[i])
          << testCase.context << " " << i;
    }
    EXPECT_FALSE((*events)[0].has_value());
    // The second event carries the auth type as its value and no duration. The third carries 1 for
    // success and a count of 0 because nothing was retried.
    EXPECT_EQ((*events)[1].value(), WPAAuthWPA2_PSK);
    EXPECT_FALSE((*events)[1].has_durationms());
    EXPECT_EQ((*events)[2].value(), 1);
    EXPECT_EQ((*events)[2].count(), 0);
  }

  const auto visible = ConnectToNetworkRequestAsyncOperation::create("ua", device, WiFiNetwork());
  // Without the scan flag the hidden-network event is left out, and the other two are there even
  // though this operation was never started.
  EXPECT_EQ(visible->analyticsEventsInContext(2)->size(), 2u);
}

TEST_F(WiFiRequestOperationsTest, SaveSendsImmediateAndReportsTheRetries) {
  // Shared with the handler, which may run on the server's thread, hence the atomic. The first
  // request gets 503 and later ones succeed.
  auto calls = std::make_shared<std::atomic<int>>(0);
  server.route("POST", "/setup/save_wifi", [calls](const TestHttpServer::Request&) {
    return ++*calls == 1
               ? TestHttpServer::Reply::text(503, "")
               : TestHttpServer::Reply::text(200, R"({"setup_state":60})", "application/json");
  });
  const auto operation = SaveWiFiRequestAsyncOperation::create("ua", device);
  start(operation);
  finish(operation);
  EXPECT_TRUE(operation->isSuccessful());
  EXPECT_EQ(server.requests().back().body, R"({"immediate":true})");
  const auto events = operation->analyticsEventsInContext(2);
  ASSERT_TRUE(events && events->size() == 1);
  EXPECT_EQ((*events)[0].type(), plxl::AppDeviceSetupSaveWifi);
  // One failed try gives a count of 1, while the value of 1 says that the save succeeded in the
  // end.
  EXPECT_EQ((*events)[0].count(), 1);
  EXPECT_EQ((*events)[0].value(), 1);
  // Only the one pause between the two tries moves the manual clock, so the duration is exactly
  // 3000 ms.
  EXPECT_EQ((*events)[0].durationms(), 3000);
  // Here context 0 means the settings type, whereas the scan operation reports its set-up type for
  // 0, so the operations can't share one mapping.
  EXPECT_EQ((*operation->analyticsEventsInContext(0))[0].type(), plxl::AppDeviceSettingsSaveWifi);
}

}  // namespace
