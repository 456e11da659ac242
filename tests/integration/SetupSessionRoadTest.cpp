#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "App/Classes/App/SetupSession.h"
#include "App/Classes/App/SetupWiFiForm.h"
#include "SetupLib/Source/PlixSecurityUtils.h"
#include "platform/core/Clock.h"
#include "platform/core/Format.h"
#include "platform/core/RunLoop.h"
#include "tests/fixtures/FakeCaptiveNetwork.h"
#include "tests/fixtures/FakeRoutingSource.h"
#include "tests/fixtures/RecordingSessionDelegate.h"
#include "tests/fixtures/ScopedNetworkNamespace.h"
#include "tests/fixtures/TestDeviceChain.h"
#include "tests/fixtures/simdevice/SimulatedDevice.h"

namespace {

using kbtest::SimulatedDevice;
using platform::RunLoop;

constexpr const char* kUserAgent = "Kestrelbox/1.0";

using kbtest::RecordingSessionDelegate;

// The phone's view of the device's hotspot network.
platform::RoutingTable hotspotLan() {
  platform::RoutingTable table;
  table.links = {{2, true, true, false, false}};
  table.addresses = {{2, *platform::Ipv4Address::parse("192.168.255.10")}};
  table.routes = {{*platform::Ipv4Address::parse("192.168.255.0"), 24, std::nullopt, 2}};
  return table;
}

// The whole set-up road of the app's session against the simulated device, which listens with
// its set-up API and SSDP answers in a network namespace of the test's own.
class SetupSessionRoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KB_REQUIRE_ROOT_FOR_NAMESPACES();
    ns_ = std::make_unique<kbtest::ScopedNetworkNamespace>(
        platform::format("kb-session-%d", ::getpid()));
    ASSERT_TRUE(ns_->entered());
    ASSERT_TRUE(ns_->run("ip -n %@ link set lo up"));
    setenv(PlixSecurityUtils::kAnchorDirectoryEnvironmentKey,
           kbtest::TestDeviceChain::path("").c_str(), 1);
    platform::CaptiveNetwork::setShared(wifi_);
    wifi_->setNetwork("wlan0", platform::WifiNetworkInfo{"Living Room", "fa:8f:ca:00:12:ab"});
    routing_->setTable(hotspotLan());
    clock_ = std::make_unique<platform::ScopedManualClock>();

    SimulatedDevice::Config config;
    config.networks = {{.ssid = "Home", .bssid = "AA:BB:CC:00:00:01", .password = "correct horse"}};
    device_ = SimulatedDevice::create(config);
    std::optional<platform::Error> error;
    ASSERT_TRUE(device_->start(&error)) << (error ? error->description() : "");

    const auto address = device_->config().address;
    scanner_ = SetupDeviceScanner::create(kUserAgent, {"239.255.255.250", 1900, address});
    session_ = SetupSession::create({kUserAgent, std::make_shared<SetupHotspotDetector>(wifi_),
                                     scanner_, analyticsLog_, routing_, address});
    session_->setDelegate(delegate_);
  }

  void TearDown() override {
    session_.reset();
    if (scanner_) scanner_->stopScan();
    scanner_.reset();
    device_.reset();
    clock_.reset();
    platform::CaptiveNetwork::setShared(previousWifi_);
    unsetenv(PlixSecurityUtils::kAnchorDirectoryEnvironmentKey);
    ns_.reset();
  }

  // Moves the manual clock on in half seconds while the device answers on its own threads.
  bool waitForEvents(std::size_t count, double simulatedSeconds = 120) {
    const auto reached = [&] { return delegate_->events.size() >= count; };
    for (double elapsed = 0; elapsed < simulatedSeconds; elapsed += 0.5) {
      if (RunLoop::main().runUntil(reached, 0.05, 0.01)) return true;
      RunLoop::main().runFor(0.5);
    }
    return reached();
  }

  std::unique_ptr<kbtest::ScopedNetworkNamespace> ns_;
  const std::shared_ptr<platform::CaptiveNetwork> previousWifi_ =
      platform::CaptiveNetwork::shared();
  const std::shared_ptr<kbtest::FakeCaptiveNetwork> wifi_ =
      std::make_shared<kbtest::FakeCaptiveNetwork>();
  const std::shared_ptr<kbtest::FakeRoutingSource> routing_ =
      std::make_shared<kbtest::FakeRoutingSource>();
  const std::shared_ptr<AnalyticsLog> analyticsLog_ =
      AnalyticsLog::create(plxl::PLXLAppContext(), "session");
  std::unique_ptr<platform::ScopedManualClock> clock_;
  std::shared_ptr<SimulatedDevice> device_;
  std::shared_ptr<SetupDeviceScanner> scanner_;
  std::shared_ptr<SetupSession> session_;
  const std::shared_ptr<RecordingSessionDelegate> delegate_ =
      std::make_shared<RecordingSessionDelegate>();
};

TEST_F(SetupSessionRoadTest, FromDeviceInfoToTheDeviceFoundOnTheHomeNetwork) {
  session_->beginSession();
  ASSERT_TRUE(waitForEvents(1));
  ASSERT_EQ(delegate_->events.back(), "info");
  ASSERT_TRUE(session_->pinnedPublicKey().has_value());

  session_->startSetCountryRequest("US");
  ASSERT_TRUE(waitForEvents(3));
  ASSERT_EQ(delegate_->events, (std::vector<std::string>{"info", "country", "networks"}));
  ASSERT_EQ(session_->wifiNetworks()->size(), 1u);
  const auto home = (*session_->wifiNetworks())[0];
  EXPECT_EQ(home->ssid(), "Home");

  // The form encrypts under the key that verification pinned; the device decrypts it.
  std::string typed = "correct horse";
  ASSERT_EQ(SetupWiFiForm::submit(home.get(), "", typed, session_->pinnedPublicKey()),
            SetupWiFiForm::Outcome::kReady);
  EXPECT_NE(home->password(), "correct horse");
  EXPECT_NE(typed, "correct horse");
  session_->setSelectedWiFiNetwork(home);
  session_->setUpdatedName("Den");
  session_->pauseSession();

  // The phone rejoins the home network as soon as the device has saved it; SSDP then finds
  // the device there. The search may end within the same turn of the loop, so the whole
  // order is checked once both events are in.
  delegate_->onSaved = [this] {
    wifi_->setNetwork("wlan0", platform::WifiNetworkInfo{"Home", "10:20:30:40:50:60"});
  };
  session_->setUpDevice();
  ASSERT_TRUE(waitForEvents(5));
  EXPECT_EQ(delegate_->events,
            (std::vector<std::string>{"info", "country", "networks", "saved", "result 1"}));
  EXPECT_EQ(device_->connectedSsid(), "Home");
  EXPECT_EQ(device_->savedSsids(), std::vector<std::string>{"Home"});
  EXPECT_EQ(device_->name(), "Den");
  EXPECT_EQ(session_->result(), SetupSession::kResultFoundByScanner);
  EXPECT_EQ(session_->device()->deviceID(), device_->config().deviceId);
  EXPECT_FALSE(analyticsLog_->analyticEvents().empty());
}

}  // namespace
