/*
 * Takes a set-up session from its first info request to its final result against a loopback server
 * that plays the device, and checks the events the delegate hears and the requests the server
 * gets. The session's timers follow a manual clock while the server answers in real time, so
 * drive() alternates between the two. The longer tests begin with reachWiFiForm(), which leaves a
 * paused session with three events, and count on from there. The info answer is built anew for
 * each request, so a test changes what the device says next by setting setupState or reportedKey.
 */
#include "App/Classes/App/SetupSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <regex>

#include "SetupLib/Source/SetupBase64.h"
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/net/PosixError.h"
#include "tests/fixtures/FakeCaptiveNetwork.h"
#include "tests/fixtures/FakeRoutingSource.h"
#include "tests/fixtures/RecordingSessionDelegate.h"
#include "tests/fixtures/TestDeviceChain.h"
#include "tests/fixtures/TestHttpServer.h"

namespace {

using kbtest::TestDeviceChain;
using kbtest::TestHttpServer;
using platform::RunLoop;

using kbtest::RecordingSessionDelegate;

platform::RoutingTable hotspotLan() {
  platform::RoutingTable table;
  table.links = {{2, true, true, false, false}};
  table.addresses = {{2, *platform::Ipv4Address::parse("192.168.255.10")}};
  table.routes = {{*platform::Ipv4Address::parse("192.168.255.0"), 24, std::nullopt, 2}};
  return table;
}

// A device in set-up: its set-up API on port 8008 of a loopback address, info signed with the
// test chain, and the phone on its hotspot.
class SetupSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::CaptiveNetwork::setShared(wifi);
    joinHotspot();
    routing->setTable(hotspotLan());
    serveDevice();
    session->setDelegate(delegate);
  }
  void TearDown() override { platform::CaptiveNetwork::setShared(previousWifi); }

  void joinHotspot() {
    wifi->setNetwork("wlan0", platform::WifiNetworkInfo{"Kestrel1234", "fa:8f:ca:00:12:ab"});
  }
  void joinHome() {
    wifi->setNetwork("wlan0", platform::WifiNetworkInfo{"Home", "10:20:30:40:50:60"});
  }

  void serveDevice() {
    // Runs for each info request. The nonce in the query goes into the reply, so that the answer
    // fits the request that asked; a request without one, such as the ping, keeps the default.
    server.route("GET", "/setup/sorvik_info", [this](const TestHttpServer::Request& request) {
      TestDeviceChain::SignedDeviceInfo info;
      std::smatch match;
      if (std::regex_search(request.target, match, std::regex("nonce=([0-9a-f]+)")))
        info.nonce = match[1];
      // Lets a test make the device report another key than the one its default info carries.
      if (reportedKey) info.publicKey = *reportedKey;
      auto reply = info.reply();
      reply["setup_state"] = setupState;
      return TestHttpServer::Reply::text(200, reply.dump(), "application/json");
    });
    const auto json = [](std::string body) {
      return TestHttpServer::Reply::text(200, std::move(body), "application/json");
    };
    server.route("POST", "/setup/set_sorvik_info", json("{}"));
    server.route("POST", "/setup/scan_wifi", json("{}"));
    server.route("GET", "/setup/supported_timezones",
                 json(R"([{"timezone": "America/Chicago", "display_string": "Chicago"},
                          {"timezone": "Europe/Paris", "display_string": "Paris"}])"));
    server.route("GET", "/setup/scan_results",
                 json(R"([{"ssid": "Home", "wpa_auth": 7}, {"ssid": "Cafe", "wpa_auth": 1}])"));
    server.route("POST", "/setup/connect_wifi", json("{}"));
    server.route("POST", "/setup/save_wifi", json(R"({"setup_state": 60})"));
  }

  // Moves the manual clock on in half seconds, giving the device's thread time to answer.
  static bool drive(const std::function<bool()>& predicate, double simulatedSeconds = 90) {
    // With the default of 90 simulated seconds this makes 180 rounds, each waiting up to 0.05 real
    // seconds before the clock moves by 0.5. The condition is tested before each step, so no
    // simulated time passes once it holds.
    for (double elapsed = 0; elapsed < simulatedSeconds; elapsed += 0.5) {
      if (RunLoop::main().runUntil(predicate, 0.05, 0.01)) return true;
      RunLoop::main().runFor(0.5);
    }
    // Looks once more, since the last step of the clock may have brought the event.
    return predicate();
  }
  // The count is the total since the test began, not the number of new events; callers that want
  // one more pass the current size plus one.
  bool waitForEvents(size_t count, double simulatedSeconds = 90) {
    return drive([&] { return delegate->events.size() >= count; }, simulatedSeconds);
  }
  // Uses the path without its query, since the nonce there would not compare equal to a fixed
  // text.
  std::vector<std::string> paths() const {
    std::vector<std::string> result;
    for (const auto& request : server.requests())
      result.push_back(request.method + " " + request.path);
    return result;
  }
  // Runs the road up to networks held and one chosen, as the screens do.
  void reachWiFiForm() {
    session->beginSession();
    ASSERT_TRUE(waitForEvents(1));
    session->startSetCountryRequest("US");
    // Setting the country brings two events: "country" when the device has taken it and "networks"
    // once the scan's results are in.
    ASSERT_TRUE(waitForEvents(3));
    ASSERT_EQ(delegate->events, (std::vector<std::string>{"info", "country", "networks"}));
    // The first scan result, "Home", is the one chosen.
    session->setSelectedWiFiNetwork((*session->wifiNetworks())[0]);
    // The progress screen covers the form; no ping interleaves with the set-up requests.
    session->pauseSession();
  }

  platform::ScopedManualClock clock;
  TestHttpServer server{TestHttpServer::Transport::kPlain, SetupRequest::kSetupPort};
  // Read while the fixture is built, before SetUp() puts the fake in its place, so that TearDown()
  // can restore it.
  const std::shared_ptr<platform::CaptiveNetwork> previousWifi = platform::CaptiveNetwork::shared();
  std::shared_ptr<kbtest::FakeCaptiveNetwork> wifi = std::make_shared<kbtest::FakeCaptiveNetwork>();
  std::shared_ptr<kbtest::FakeRoutingSource> routing =
      std::make_shared<kbtest::FakeRoutingSource>();
  std::shared_ptr<const SetupHotspotDetector> hotspot =
      std::make_shared<SetupHotspotDetector>(wifi);
  std::shared_ptr<SetupDeviceScanner> scanner = SetupDeviceScanner::create("Kestrelbox/1.0");
  // Built from the hotspot detector, scanner, routing source and server, so all of them have to be
  // declared above it.
  std::shared_ptr<SetupSession> session = SetupSession::create(
      {"Kestrelbox/1.0", hotspot, scanner, nullptr, routing, server.address()});
  std::shared_ptr<RecordingSessionDelegate> delegate = std::make_shared<RecordingSessionDelegate>();
  // Empty means that the device reports the key of the default signed info.
  std::optional<std::string> reportedKey;
  long setupState = 0;
};

TEST_F(SetupSessionTest, TheRoadToTheWiFiFormPinsTheVerifiedKey) {
  reachWiFiForm();
  EXPECT_EQ(session->pinnedPublicKey(), TestDeviceChain::readFile("device_wifi_pkcs1.b64"));
  EXPECT_EQ(session->countryCode(), "US");
  ASSERT_EQ(session->wifiNetworks()->size(), 2u);
  EXPECT_EQ(session->supportedTimeZones().size(), 2u);
  EXPECT_EQ(paths(),
            (std::vector<std::string>{"GET /setup/sorvik_info", "POST /setup/set_sorvik_info",
                                      "POST /setup/scan_wifi", "GET /setup/supported_timezones",
                                      "GET /setup/scan_results"}));
  // Request 0 was the info request, so the country is in request 1.
  EXPECT_EQ(server.requests()[1].body, R"({"location":{"country_code":"US"}})");
}

TEST_F(SetupSessionTest, ASetUpFoundByTheScannerEndsWithResult1) {
  reachWiFiForm();
  session->setUpdatedName("Den");
  // From here on the device's info answers say 60; until now they said 0.
  setupState = 60;
  // Marks where the set-up's own requests start. The session is paused, so no ping can slip in and
  // shift the positions checked below.
  const auto before = server.requestCount();
  session->setUpDevice();
  EXPECT_TRUE(session->isSettingUpDevice());
  ASSERT_TRUE(waitForEvents(4));
  EXPECT_FALSE(session->isSettingUpDevice());
  EXPECT_EQ(delegate->events[3], "saved");
  // After "saved" the session is no longer started, yet it still waits for the scanner to find the
  // device before it gives a result.
  EXPECT_FALSE(session->isStarted());
  const auto requests = paths();
  EXPECT_EQ(std::vector<std::string>(requests.begin() + before, requests.begin() + before + 5),
            (std::vector<std::string>{"POST /setup/connect_wifi", "GET /setup/sorvik_info",
                                      "POST /setup/set_sorvik_info", "POST /setup/set_sorvik_info",
                                      "POST /setup/save_wifi"}));
  // Two requests after the mark is the first set_sorvik_info post, which follows connect_wifi and
  // the info request; it carries the name.
  EXPECT_NE(server.requests()[before + 2].body.find(R"("name":"Den")"), std::string::npos);

  auto found = std::make_shared<SetupPlixDevice>(std::string("192.0.2.7"));
  // The same id at another address: the session recognizes the device by its id and takes the
  // scanner's object as its own device.
  found->setDeviceID(session->device()->deviceID());
  scanner->addSetupDevice(found);
  ASSERT_TRUE(waitForEvents(5));
  EXPECT_EQ(delegate->events[4], "result 1");
  EXPECT_EQ(session->result(), 1);
  EXPECT_EQ(session->device(), found);
}

// A second set-up asked for while one runs (a double press) is refused; the first goes on alone.
TEST_F(SetupSessionTest, ASecondSetUpWhileOneRunsIsRefusedAndTheFirstGoesOn) {
  reachWiFiForm();
  setupState = 60;
  const auto before = server.requestCount();
  // An empty answer means that the set-up was accepted; the second call gets EBUSY and must leave
  // the first one running.
  EXPECT_EQ(session->setUpDevice(), std::nullopt);
  const auto refused = session->setUpDevice();
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->domain(), platform::kPosixErrorDomain);
  EXPECT_EQ(refused->code(), EBUSY);
  EXPECT_TRUE(session->isSettingUpDevice());
  ASSERT_TRUE(waitForEvents(4));
  EXPECT_EQ(delegate->events[3], "saved");
  // Gives a second set-up, if one had been started, time to show itself before the counts are
  // taken.
  RunLoop::main().runFor(1);
  EXPECT_EQ(std::count(delegate->events.begin(), delegate->events.end(), "saved"), 1);
  const auto requests = paths();
  EXPECT_EQ(std::count(requests.begin() + before, requests.end(), "POST /setup/connect_wifi"), 1);
  EXPECT_EQ(std::count(requests.begin() + before, requests.end(), "POST /setup/save_wifi"), 1);
}

TEST_F(SetupSessionTest, TheEncryptedPasswordIsSentAndAnUpdateOnlyDeviceEndsWithResult2) {
  reachWiFiForm();
  auto& network = *session->selectedWiFiNetwork();
  network.setPassword("ciphertext-base64");
  network.setPasswordIsBase64(true);
  setupState = 62;
  // Replaces the fixture's answer of 60. With 62 in both answers the session gives result 2
  // without any device being added to the scanner.
  server.route("POST", "/setup/save_wifi",
               TestHttpServer::Reply::text(200, R"({"setup_state": 62})", "application/json"));
  session->setUpDevice();
  ASSERT_TRUE(waitForEvents(5));
  EXPECT_EQ(delegate->events[4], "result 2");
  const auto requests = server.requests();
  const auto connect = std::find_if(requests.begin(), requests.end(), [](const auto& request) {
    return request.path == "/setup/connect_wifi";
  });
  ASSERT_NE(connect, requests.end());
  // A password marked as base64 is sent as it stands under "enc_passwd".
  EXPECT_NE(connect->body.find(R"("enc_passwd":"ciphertext-base64")"), std::string::npos);
}

TEST_F(SetupSessionTest, AnOpenNetworkDropsAnEarlierPassword) {
  reachWiFiForm();
  auto& network = *session->selectedWiFiNetwork();
  network.setAuthType(WPAAuthNoneOpen);
  network.setPassword("left-over");
  network.setPasswordIsBase64(true);
  setupState = 62;
  session->setUpDevice();
  // The run loop has not turned yet, so setUpDevice() itself has to clear the password and its
  // flag before the first request goes out.
  EXPECT_EQ(network.password(), std::nullopt);
  EXPECT_FALSE(network.passwordIsBase64());
  ASSERT_TRUE(waitForEvents(5));
  // Searching for "passwd" also finds "enc_passwd", so this rules out both the plain and the
  // encrypted field in every request.
  for (const auto& request : server.requests())
    EXPECT_EQ(request.body.find("passwd"), std::string::npos);
}

// Of two networks of one name (two bands, or access points of different security), scanning
// again keeps the one chosen, found by name and access point; by name alone only once its access
// point is gone. The device is sent the chosen one's security.
TEST_F(SetupSessionTest, ScanningAgainKeepsTheChosenOfTwoNetworksOfOneName) {
  const auto home = [](const char* bssid, long auth) {
    return platform::Json{{"ssid", "Home"}, {"bssid", bssid}, {"wpa_auth", auth}};
  };
  const auto scanAgain = [&](const platform::Json& scan) {
    server.route("GET", "/setup/scan_results",
                 TestHttpServer::Reply::text(200, scan.dump(), "application/json"));
    session->rescanWiFiNetworks();
    // The size is read after the rescan was asked for, so this relies on "networks" being reported
    // from the run loop and not within that call.
    ASSERT_TRUE(waitForEvents(delegate->events.size() + 1));
    ASSERT_EQ(delegate->events.back(), "networks");
  };
  // Two networks of one name that differ in both access point and security, so a mix-up shows in
  // either value.
  const platform::Json both = {home("10:00:00:00:00:01", WPAAuthWPA_PSK),
                               home("10:00:00:00:00:02", WPAAuthWPA2_PSK)};
  reachWiFiForm();
  struct Case {
    const char* name;
    platform::Json scan;
    // The access point chosen afterwards; empty: none.
    std::string bssid;
    long authType = WPAAuthUnknown;
  };
  // Each case starts with the access point ending in 02 chosen. When 02 is missing, the first
  // network of that name, 03, takes over. In the last case 03 is listed first again, but 02 is
  // there and wins over it.
  const std::vector<Case> cases = {
      {"found again", both, "10:00:00:00:00:02", WPAAuthWPA2_PSK},
      {"the name gone", platform::Json::array({{{"ssid", "Cafe"}, {"wpa_auth", 1}}}), ""},
      {"its access point gone, another of its name first",
       {home("10:00:00:00:00:03", WPAAuthWPA2_PSK), home("10:00:00:00:00:01", WPAAuthWPA_PSK)},
       "10:00:00:00:00:03",
       WPAAuthWPA2_PSK},
      {"found again behind another of its name",
       {home("10:00:00:00:00:03", WPAAuthWPA_PSK), home("10:00:00:00:00:02", WPAAuthWPA2_PSK)},
       "10:00:00:00:00:02",
       WPAAuthWPA2_PSK},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Restores the same starting list, so no case depends on the one before. The macro ends the
    // test if an ASSERT inside the helper failed, which would otherwise leave only the helper.
    ASSERT_NO_FATAL_FAILURE(scanAgain(both));
    session->setSelectedWiFiNetwork((*session->wifiNetworks())[1]);
    ASSERT_NO_FATAL_FAILURE(scanAgain(c.scan));
    const auto chosen = session->selectedWiFiNetwork();
    if (c.bssid.empty()) {
      EXPECT_EQ(chosen, nullptr);
      continue;
    }
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->address(), c.bssid);
    EXPECT_EQ(chosen->authType(), c.authType);
  }

  setupState = 62;
  // After the last case 02 is chosen behind 03, whose security is WPA_PSK. Sending WPA2_PSK
  // therefore proves that the request follows the choice and not the first entry of that name.
  session->setUpDevice();
  ASSERT_TRUE(waitForEvents(delegate->events.size() + 2));
  const auto requests = server.requests();
  const auto connect = std::find_if(requests.begin(), requests.end(),
                                    [](const auto& r) { return r.path == "/setup/connect_wifi"; });
  ASSERT_NE(connect, requests.end());
  EXPECT_EQ(platform::Json::parse(connect->body)["wpa_auth"], WPAAuthWPA2_PSK);
}

TEST_F(SetupSessionTest, AnotherKeyInALaterReplyFailsTheSessionAsAnIntegrityError) {
  reachWiFiForm();
  // From now on the info answers carry another key than the one pinned on the way to the form.
  reportedKey = TestDeviceChain::publicKeyBase64("device_rogue");
  session->resumeSession();
  // The session was paused at the form, so it is resumed first; 46 seconds then go past the 45
  // second ping interval and make a ping due.
  clock->advance(46);
  RunLoop::main().runFor(0.1);
  const auto before = server.requestCount();
  ASSERT_TRUE(drive([&] { return session->hasIntegrityFailure(); }, 1));
  // The first key stays pinned; a later one never replaces it here.
  EXPECT_EQ(session->pinnedPublicKey(), TestDeviceChain::readFile("device_wifi_pkcs1.b64"));

  session->setUpDevice();
  // The refusal is reported within the call, before the run loop turns, and the requests counted
  // below must not include connect_wifi.
  EXPECT_EQ(delegate->events.back(), "save failed");
  EXPECT_FALSE(session->isSettingUpDevice());
  RunLoop::main().runFor(1.0);
  for (size_t i = before; i < server.requestCount(); ++i)
    EXPECT_NE(server.requests()[i].path, "/setup/connect_wifi");

  session->retryDeviceInfoRequest();
  ASSERT_TRUE(waitForEvents(delegate->events.size() + 1));
  // The device still reports the other key, so asking again fails as well, now in the info step
  // with code 1.
  EXPECT_EQ(delegate->events.back(), "info failed 1");
}

TEST_F(SetupSessionTest, TheInfoPingFollowsResumeAndPause) {
  session->beginSession();
  // Real time only: the ping schedule is measured from the clock as beginSession left it.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return !delegate->events.empty(); }, 10));
  const auto afterBegin = server.requestCount();
  clock->advance(10);
  session->pauseSession();
  session->pauseSession();
  session->resumeSession();
  session->resumeSession();
  // Together with the 10 seconds before the pause this makes 44.5, just short of the 45 at which
  // the ping is due; the next 0.6 go past it. Pausing and resuming twice must neither restart the
  // interval nor add a second ping.
  RunLoop::main().runFor(34.5);
  EXPECT_EQ(server.requestCount(), afterBegin);
  RunLoop::main().runFor(0.6);
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return server.requestCount() == afterBegin + 1; }, 5));
  EXPECT_EQ(server.requests().back().target, "/setup/sorvik_info?options=detail");
  session->pauseSession();
  // Time spent paused counts towards the interval: once resumed, the session sends its next ping
  // without the test moving the clock again.
  clock->advance(44.5);
  session->resumeSession();
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return server.requestCount() == afterBegin + 2; }, 5));
  session->endSession();
  // More than two ping intervals, so a schedule that survived endSession() would show up in the
  // count.
  RunLoop::main().runFor(100);
  EXPECT_EQ(server.requestCount(), afterBegin + 2);
}

TEST_F(SetupSessionTest, OffTheHotspotTheInfoStepFailsWithError9) {
  joinHome();
  session->beginSession();
  ASSERT_TRUE(waitForEvents(1));
  EXPECT_EQ(delegate->events[0], "info failed 9");
  // The hotspot check comes before the network is used, so the device gets no request at all.
  EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(SetupSessionTest, ALocalZoneMatchesByNameElseByOffsetAndDaylightRule) {
  const std::vector<PlixTimeZone> zones = {{"America/Chicago", "Chicago", 0},
                                           {"Europe/Paris", "Paris", 0},
                                           {"Europe/Berlin", "Berlin", 0}};
  EXPECT_EQ(SetupSession::timeZoneMatchingLocalZone(zones, platform::TimeZone("Europe/Berlin"))
                ->identifier(),
            "Europe/Berlin");
  // Rome is not in the list, so offset and daylight rule decide. Paris and Berlin both fit, and
  // the one listed first is taken.
  EXPECT_EQ(SetupSession::timeZoneMatchingLocalZone(zones, platform::TimeZone("Europe/Rome"))
                ->identifier(),
            "Europe/Paris");
  // Same offset as Chicago in January, but no daylight saving.
  EXPECT_EQ(SetupSession::timeZoneMatchingLocalZone(zones, platform::TimeZone("America/Regina")),
            std::nullopt);
  // Without a local zone there is nothing to compare, and the answer is empty.
  EXPECT_EQ(SetupSession::timeZoneMatchingLocalZone(zones, std::nullopt), std::nullopt);
}

TEST_F(SetupSessionTest, SecondQueuesForARunningStepAreProgrammingErrors) {
  session->startSetCountryRequest("US");
  // The run loop has not turned, so the first country request is still running. EXPECT_DEATH runs
  // its statement in a child process, so this session is unharmed and can serve the next check.
  EXPECT_DEATH(session->startSetCountryRequest("DE"), "Starting duplicate set country request.");
  EXPECT_DEATH(session->setUpDevice(), "No WiFi network selected");
}

}  // namespace
