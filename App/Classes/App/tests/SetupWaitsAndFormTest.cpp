/*
 * Drives the set-up waits, the password form and the network selection against fakes. The wait
 * tests run on a manual clock, so a run of the main run loop moves time by the seconds given and
 * lets polls fall due without real waiting. Each wait reports to a shared Outcomes, whose list
 * shows both what was reported and how often. The form tests submit a network and decrypt the
 * stored password to compare it with what was typed.
 */
#include <gtest/gtest.h>

#include "App/Classes/App/SetupNetworkSelection.h"
#include "App/Classes/App/SetupWiFiForm.h"
#include "App/Classes/App/WaitForReachabilityOperation.h"
#include "App/Classes/App/WaitForSSIDOperation.h"
#include "SetupLib/Source/SetupBase64.h"
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "tests/fixtures/FakeCaptiveNetwork.h"
#include "tests/fixtures/FakeRoutingSource.h"
#include "tests/fixtures/TestDeviceChain.h"

namespace {

using platform::RunLoop;

// Success is recorded as -1 and a failure as its error code, so an empty list means that nothing
// has been reported yet.
struct Outcomes : AsyncOperationDelegate {
  void asyncOperation(AsyncOperation&, const std::optional<platform::Error>& error) override {
    codes.push_back(error ? error->code() : -1);
  }
  std::vector<long> codes;
};

// The index 2 ties link, address and route together. Only the link's running flag differs between
// the two tables, so it alone decides what a wait makes of them.
platform::RoutingTable wifiLan(bool running) {
  platform::RoutingTable table;
  table.links = {{2, true, running, false, false}};
  table.addresses = {{2, *platform::Ipv4Address::parse("192.168.255.10")}};
  table.routes = {{*platform::Ipv4Address::parse("192.168.255.0"), 24, std::nullopt, 2}};
  return table;
}

class SetupWaitsTest : public ::testing::Test {
 protected:
  // Declared first, so that the manual clock is in place before the other members are built and
  // goes after them.
  platform::ScopedManualClock clock;
  std::shared_ptr<kbtest::FakeCaptiveNetwork> wifi = std::make_shared<kbtest::FakeCaptiveNetwork>();
  std::shared_ptr<const SetupHotspotDetector> detector =
      std::make_shared<SetupHotspotDetector>(wifi);
  std::shared_ptr<kbtest::FakeRoutingSource> routing =
      std::make_shared<kbtest::FakeRoutingSource>();
  std::shared_ptr<Outcomes> outcomes = std::make_shared<Outcomes>();
};

TEST_F(SetupWaitsTest, TheReachabilityWaitEndsOnAChangeOrAtTheFourthPoll) {
  wifi->setNetwork("wlan0", platform::WifiNetworkInfo{"Kestrel", "fa:8f:ca:00:00:01"});
  routing->setTable(wifiLan(false));
  for (const auto type : {0, 2}) {
    SCOPED_TRACE(type);
    // Both passes share one recorder: without this the 9 from type 0 would fail the empty check
    // for type 2.
    outcomes->codes.clear();
    auto operation = WaitForReachabilityOperation::create(type, detector, routing);
    operation->setDelegate(outcomes);
    operation->start();
    // Nothing is reported at 19.9 seconds; by 20.1 seconds the wait has failed with code 9, after
    // four counted polls.
    RunLoop::main().runFor(19.9);
    EXPECT_TRUE(outcomes->codes.empty());
    RunLoop::main().runFor(0.2);
    EXPECT_EQ(outcomes->codes, std::vector<long>{9});
    EXPECT_EQ(operation->pollCount(), 4u);
  }

  outcomes->codes.clear();
  auto operation = WaitForReachabilityOperation::create(2, detector, routing);
  operation->setDelegate(outcomes);
  operation->start();
  RunLoop::main().runFor(7);
  // The link starts running at 7 seconds and success follows within 0.1 seconds, long before the
  // limit of about 20 seconds.
  routing->setTable(wifiLan(true));
  RunLoop::main().runFor(0.1);
  EXPECT_EQ(outcomes->codes, std::vector<long>{-1});
  // Runs well past the time limit to show that a finished wait does not report a failure as well.
  RunLoop::main().runFor(30);
  EXPECT_EQ(outcomes->codes.size(), 1u);
}

TEST_F(SetupWaitsTest, ACancelledReachabilityWaitReportsNothing) {
  routing->setTable(wifiLan(false));
  auto operation = WaitForReachabilityOperation::create(1, detector, routing);
  operation->setDelegate(outcomes);
  operation->start();
  operation->cancel();
  // Either the change or the time limit would end a live wait during the next 30 seconds; after
  // the cancel neither is reported.
  routing->setTable(wifiLan(true));
  RunLoop::main().runFor(30);
  EXPECT_TRUE(outcomes->codes.empty());
}

TEST_F(SetupWaitsTest, TheSSIDWaitSucceedsOnAReadableSSIDElseFailsAtTheTwentiethPoll) {
  auto operation = WaitForSSIDOperation::create(detector);
  operation->setDelegate(outcomes);
  operation->start();
  RunLoop::main().runFor(9.9);
  EXPECT_TRUE(outcomes->codes.empty());
  // Reaches 10 seconds in all, where the wait fails with code 8.
  RunLoop::main().runFor(0.1);
  EXPECT_EQ(outcomes->codes, std::vector<long>{8});

  outcomes->codes.clear();
  operation = WaitForSSIDOperation::create(detector);
  operation->setDelegate(outcomes);
  operation->start();
  RunLoop::main().runFor(2);
  // The network becomes readable 2 seconds into the wait, and half a second more is enough for the
  // wait to notice it.
  wifi->setNetwork("wlan0", platform::WifiNetworkInfo{"Home", "10:20:30:40:50:60"});
  RunLoop::main().runFor(0.5);
  EXPECT_EQ(outcomes->codes, std::vector<long>{-1});
}

TEST(SetupWiFiFormTest, PasswordRulesInTheFormsOrder) {
  using Outcome = SetupWiFiForm::Outcome;
  const std::string threeBytes = "\xE2\x82\xAC";  // one UTF-16 unit, three UTF-8 bytes
  auto repeat = [](const std::string& text, int count) {
    std::string result;
    for (int i = 0; i < count; ++i) result += text;
    return result;
  };
  struct Case {
    long authType;
    bool other;
    std::string ssid;
    std::string password;
    Outcome outcome;
  };
  // Each limit is tried from both sides: 4 and 5 characters for type 2, 7 and 8 for types 5 and 7,
  // then 64 and 65. The three-byte character shows a separate limit in bytes: 40 of them are 120
  // bytes and too long, 39 are 117 bytes and pass, though both stay under 64 units. The last two
  // rows show that a missing SSID or type 0 is refused only when the network is marked as other.
  const Case cases[] = {
      {2, false, "", "abcd", Outcome::kWEPPasswordTooShort},
      {2, false, "", "abcde", Outcome::kReady},
      {5, false, "", "abcdefg", Outcome::kWPAPasswordTooShort},
      {7, false, "", "abcdefgh", Outcome::kReady},
      {7, false, "", repeat("a", 64), Outcome::kReady},
      {7, false, "", repeat("a", 65), Outcome::kPasswordTooLong},
      {7, false, "", repeat(threeBytes, 40), Outcome::kPasswordTooLong},
      {7, false, "", repeat(threeBytes, 39), Outcome::kReady},
      {1, false, "", repeat("a", 65), Outcome::kPasswordTooLong},
      {0, false, "", "", Outcome::kReady},
      {7, true, "", "abcdefgh", Outcome::kNoSSID},
      {0, true, "Hidden", "abcdefgh", Outcome::kNoAuthType},
  };
  const auto key = kbtest::TestDeviceChain::publicKeyBase64("device");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.password.size());
    WiFiNetwork network;
    network.setAuthType(c.authType);
    network.setScanSSID(c.other);
    // The form empties the string it is given, so it gets a copy and the case keeps the text for
    // the comparison below.
    auto password = c.password;
    EXPECT_EQ(SetupWiFiForm::submit(&network, c.ssid, password, key), c.outcome);
    EXPECT_TRUE(password.empty());
    if (c.outcome == Outcome::kReady) {
      EXPECT_TRUE(network.passwordIsBase64());
      const auto plain = kbtest::TestDeviceChain::decryptPkcs1(
          "device", *setup_base64DecodedData(*network.password()));
      // Stops the test here, since the next line reads through the result.
      ASSERT_TRUE(plain);
      EXPECT_EQ(std::string(plain->begin(), plain->end()), c.password);
    }
  }
  std::string password = "x";
  EXPECT_EQ(SetupWiFiForm::submit(nullptr, "", password, key), Outcome::kNoNetworkSelected);
}

TEST(SetupWiFiFormTest, OpenNetworksDropThePasswordAndABadKeyFailsEncryption) {
  WiFiNetwork open;
  open.setAuthType(WPAAuthNoneOpen);
  // An earlier encrypted password is planted to show that submitting an open network clears both
  // the text and its Base64 flag. No key is needed, as nothing is encrypted.
  open.setPassword("earlier");
  open.setPasswordIsBase64(true);
  std::string password = "typed";
  EXPECT_EQ(SetupWiFiForm::submit(&open, "", password, std::nullopt),
            SetupWiFiForm::Outcome::kReady);
  EXPECT_EQ(open.password(), std::nullopt);
  EXPECT_FALSE(open.passwordIsBase64());

  WiFiNetwork secured;
  secured.setAuthType(WPAAuthWPA2_PSK);
  password = "abcdefgh";
  // The password is long enough, so only the missing key stops it. Nothing is stored in the
  // network, and the typed text is still wiped.
  EXPECT_EQ(SetupWiFiForm::submit(&secured, "", password, std::nullopt),
            SetupWiFiForm::Outcome::kEncryptionFailed);
  EXPECT_EQ(secured.password(), std::nullopt);
  EXPECT_TRUE(password.empty());
}

TEST(SetupNetworkSelectionTest, RowsChecksAndChoices) {
  const auto wifi = std::make_shared<kbtest::FakeCaptiveNetwork>();
  const auto session = SetupSession::create({"ua", std::make_shared<SetupHotspotDetector>(wifi),
                                             SetupDeviceScanner::create("ua"), nullptr, nullptr});
  SetupNetworkSelection selection(session);
  EXPECT_EQ(selection.networkRowCount(), 0u);

  std::vector<std::shared_ptr<WiFiNetwork>> networks;
  for (const char* ssid : {"Home", "Home", "Cafe"}) {
    networks.push_back(std::make_shared<WiFiNetwork>());
    networks.back()->setSsid(ssid);
  }
  session->setWifiNetworks(networks);
  // Three networks and one further row for another network; before the session had networks there
  // was not even that row.
  ASSERT_EQ(selection.networkRowCount(), 4u);
  selection.selectNetworkRow(1);
  EXPECT_EQ(session->selectedWiFiNetwork(), networks[1]);
  // The one chosen of two of one name.
  EXPECT_FALSE(selection.isNetworkRowChecked(0));
  EXPECT_TRUE(selection.isNetworkRowChecked(1));
  EXPECT_FALSE(selection.isNetworkRowChecked(2));

  selection.selectNetworkRow(3);
  selection.selectAuthTypeRow(2);
  session->selectedWiFiNetwork()->setSsid("Hidden");
  const auto other = session->selectedWiFiNetwork();
  // Choosing the last row again must keep the network made the first time, with its typed name and
  // its type 5 from row 2, rather than start a new one.
  selection.selectNetworkRow(3);
  EXPECT_EQ(session->selectedWiFiNetwork(), other);
  EXPECT_EQ(other->authType(), 5);
  EXPECT_TRUE(selection.isNetworkRowChecked(3));
  EXPECT_TRUE(selection.isAuthTypeRowChecked(2));
  EXPECT_EQ(SetupNetworkSelection::stringForSupportedAuthType(3), std::nullopt);
  // An unknown row ends the process, so the call runs in a child process and the test goes on.
  EXPECT_DEATH(SetupNetworkSelection::authTypeForRow(4), "Unknown row 4");
}

}  // namespace
