/*
 * Runs the Wi-Fi setup requests against a test HTTP server and checks the posted bodies, the
 * values parsed from replies and the events the delegate receives. Each test installs a route,
 * builds a request and passes it to run(), which returns once the recorder has events. Server and
 * recorder live through a whole test, so looping tests clear the recorded events before each
 * request and look only at the newest entry of server.requests().
 */
#include <gtest/gtest.h>

#include <limits>

#include "SetupLib/Source/ConnectToNetworkRequest.h"
#include "SetupLib/Source/ForgetNetworkRequest.h"
#include "SetupLib/Source/GetConfiguredNetworksRequest.h"
#include "SetupLib/Source/GetScannedNetworksRequest.h"
#include "SetupLib/Source/SaveWiFiRequest.h"
#include "SetupLib/Source/ScanForNetworksRequest.h"
#include "SetupLib/Source/tests/SetupRequestFixture.h"

namespace {

using kbtest::TestHttpServer;

class WiFiRequestsTest : public FakeSetupDeviceTest {
 protected:
  // The recorder is attached before execute() so that no event is missed. ASSERT_TRUE returns from
  // this helper only: after a failed wait the test is marked failed, yet the caller's next lines
  // still run.
  void run(const std::shared_ptr<NetworkRequest>& request) {
    request->setDelegate(recorder);
    request->execute();
    ASSERT_TRUE(runUntilEvents());
  }
};

TEST_F(WiFiRequestsTest, ConnectSendsTheNetworkInTheDevicesKeyOrder) {
  struct Case {
    std::function<void(WiFiNetwork&)> change;
    const char* body;
  };
  // Bodies are compared as whole strings, so the key order and the left-out keys both count. The
  // last two cases set no cipher and so send no "wpa_cipher", while an unset wpa_auth, wpa_id or
  // scan_ssid is still sent as 0.
  const Case cases[] = {
      {[](WiFiNetwork& n) {
         n.setSsid("Home");
         n.setAuthType(WPAAuthWPA2_PSK);
         n.setCipherType(WPACipherCCMP);
         n.setWpaID(3);
         n.setPassword("c2VjcmV0");
         // The flag only picks the key: the same text goes out unchanged as "enc_passwd" instead
         // of "passwd".
         n.setPasswordIsBase64(true);
       },
       R"({"ssid":"Home","wpa_auth":7,"wpa_cipher":4,"wpa_id":3,"scan_ssid":0,"enc_passwd":"c2VjcmV0"})"},
      {[](WiFiNetwork& n) {
         n.setSsid("Cafe");
         n.setAuthType(WPAAuthNoneOpen);
         n.setScanSSID(true);
       },
       R"({"ssid":"Cafe","wpa_auth":1,"wpa_id":0,"scan_ssid":1})"},
      {[](WiFiNetwork& n) { n.setPassword("plain"); },
       R"({"wpa_auth":0,"wpa_id":0,"scan_ssid":0,"passwd":"plain"})"},
  };
  server.route("POST", "/setup/connect_wifi", TestHttpServer::Reply::text(200, ""));
  for (const auto& testCase : cases) {
    // Without this, the second case would compare against two "complete" events.
    recorder->events.clear();
    WiFiNetwork network;
    testCase.change(network);
    run(std::make_shared<ConnectToNetworkRequest>("Kestrelbox/1.0", device, network));
    EXPECT_EQ(recorder->events, std::vector<std::string>{"complete"});
    EXPECT_EQ(server.requests().back().body, testCase.body);
  }
}

TEST_F(WiFiRequestsTest, ScanResultsBecomeNetworksInReplyOrder) {
  routeJson(
      "/setup/scan_results",
      R"([{"ssid":"Home","wpa_auth":7,"wpa_cipher":4,"wpa_id":1,"bssid":"AA:BB","signal_level":-60},
                 7, {"ssid":"Open","wpa_auth":1}])");
  const auto request = std::make_shared<GetScannedNetworksRequest>("Kestrelbox/1.0", device);
  run(request);
  // The bare 7 in the array is no object and is skipped, so three elements give two networks and
  // "Open" moves up to index 1.
  ASSERT_EQ(request->networks().size(), 2u);
  const auto& home = request->networks()[0];
  EXPECT_EQ(home.ssid(), "Home");
  EXPECT_EQ(home.authType(), 7);
  EXPECT_EQ(home.cipherType(), 4);
  EXPECT_EQ(home.wpaID(), 1);
  EXPECT_EQ(home.address(), "AA:BB");
  EXPECT_EQ(home.signalLevel(), -60);
  // A missing cipher stays distinct from a cipher of 0.
  EXPECT_EQ(request->networks()[1].cipherType(), std::nullopt);
}

// A number too large for a cipher type must not be converted as it is.
TEST_F(WiFiRequestsTest, CipherNumbersOfAnySizeAreClamped) {
  routeJson(
      "/setup/scan_results",
      R"([{"wpa_cipher":1e300},{"wpa_cipher":-1e300},{"wpa_cipher":4.7},{"wpa_cipher":"4"}])");
  const auto request = std::make_shared<GetScannedNetworksRequest>("Kestrelbox/1.0", device);
  run(request);
  ASSERT_EQ(request->networks().size(), 4u);
  // 1e300 lies far outside the range of long, where a plain conversion from double is undefined
  // behaviour, so the value stops at the nearest limit.
  EXPECT_EQ(request->networks()[0].cipherType(), std::numeric_limits<long>::max());
  EXPECT_EQ(request->networks()[1].cipherType(), std::numeric_limits<long>::min());
  // A fraction is cut off, not rounded: 4.7 gives 4.
  EXPECT_EQ(request->networks()[2].cipherType(), 4);
  // The string "4" is not parsed as a number; the network is kept without a cipher.
  EXPECT_EQ(request->networks()[3].cipherType(), std::nullopt);
}

TEST_F(WiFiRequestsTest, ListReplyFailures) {
  struct Case {
    int status;
    const char* type;
    const char* body;
    const char* event;
  };
  // The 404 reply carries a valid list and still ends in code 2, so the status decides there. The
  // other failures arrive with status 200 and give code 4: a wrong content type, JSON that is no
  // array, and broken JSON.
  const Case cases[] = {
      {200, "application/json", "[]", "complete"},
      {404, "application/json", "[]", "fail 2"},
      {200, "text/plain", "[]", "fail 4"},
      {200, "application/json", "{\"ssid\":1}", "fail 4"},
      {200, "application/json", "[", "fail 4"},
  };
  for (const auto& testCase : cases) {
    recorder->events.clear();
    server.route("GET", "/setup/configured_networks",
                 TestHttpServer::Reply::text(testCase.status, testCase.body, testCase.type));
    run(std::make_shared<GetConfiguredNetworksRequest>("Kestrelbox/1.0", device));
    EXPECT_EQ(recorder->events, std::vector<std::string>{testCase.event}) << testCase.body;
  }
}

TEST_F(WiFiRequestsTest, SaveWiFiReadsTheStateAndFailsOnlyOnStatus) {
  server.route("POST", "/setup/save_wifi",
               TestHttpServer::Reply::text(200, R"({"setup_state":61})", "application/json"));
  // Leaving out the last argument sends "immediate" as true; the second request below passes
  // false.
  auto request = std::make_shared<SaveWiFiRequest>("Kestrelbox/1.0", device);
  run(request);
  EXPECT_EQ(server.requests().back().body, R"({"immediate":true})");
  EXPECT_EQ(request->setupState(), 61);

  recorder->events.clear();
  server.route("POST", "/setup/save_wifi", TestHttpServer::Reply::text(404, ""));
  run(std::make_shared<SaveWiFiRequest>("Kestrelbox/1.0", device, false));
  EXPECT_EQ(server.requests().back().body, R"({"immediate":false})");
  EXPECT_EQ(recorder->events, std::vector<std::string>{"fail 4"});
}

TEST_F(WiFiRequestsTest, ScanAndForgetPostAndSucceedOnlyOn200) {
  struct Case {
    // A factory, because each case runs once per status and needs a new request every time.
    std::function<std::shared_ptr<NetworkRequest>()> make;
    const char* path;
    const char* body;
  };
  const Case cases[] = {
      {[&] { return std::make_shared<ScanForNetworksRequest>("Kestrelbox/1.0", device); },
       "/setup/scan_wifi", ""},
      {[&] { return std::make_shared<ForgetNetworkRequest>("Kestrelbox/1.0", device, 5); },
       "/setup/forget_wifi", R"({"wpa_id":5})"},
  };
  for (const auto& testCase : cases) {
    // 201 is in the list to pin down that even another success code counts as a failure.
    for (const int status : {200, 201, 500}) {
      recorder->events.clear();
      // The body is not JSON, so the 200 round also shows that the reply text plays no part in
      // success.
      server.route("POST", testCase.path, TestHttpServer::Reply::text(status, "whatever"));
      run(testCase.make());
      EXPECT_EQ(recorder->events, std::vector<std::string>{status == 200 ? "complete" : "fail 4"})
          << testCase.path << " " << status;
      const auto sent = server.requests().back();
      EXPECT_EQ(sent.method, "POST");
      EXPECT_EQ(sent.body, testCase.body);
    }
  }
  // The newest request is the last forget request, one that carries a JSON body.
  EXPECT_EQ(server.requests().back().header("Content-Type"), "application/json");
}

}  // namespace
