#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SDK/Framework/Classes/PLXDevice.h"
#include "SDK/Framework/Classes/PLXDeviceManager.h"
#include "SDK/Framework/Classes/PLXDeviceScanner.h"
#include "SDK/Framework/Classes/PLXNetworkReachability.h"
#include "platform/core/Clock.h"
#include "platform/core/Format.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/net/Ipv4Address.h"
#include "tests/fixtures/ChildProcess.h"
#include "tests/fixtures/FakeCaptiveNetwork.h"
#include "tests/fixtures/FakeRoutingSource.h"
#include "tests/fixtures/ScopedAvahiDaemon.h"
#include "tests/fixtures/ScopedNetworkNamespace.h"
#include "tests/fixtures/simdevice/FakeReceiver.h"
#include "tests/fixtures/simdevice/SimulatedDevice.h"

namespace {

using kbtest::SimulatedDevice;
using platform::RunLoop;

// Real seconds for the daemon to announce and answer; discovery on loopback takes far less.
constexpr double kDaemonLimit = 10;

class RecordingListener : public PLXDeviceScannerListener {
 public:
  void deviceDidComeOnline(const std::shared_ptr<PLXDevice>& device) override {
    online.push_back(device);
  }
  void deviceDidGoOffline(const std::shared_ptr<PLXDevice>& device) override {
    offline.push_back(device);
  }
  void deviceDidChange(const std::shared_ptr<PLXDevice>& device) override {
    changed.push_back(device);
  }
  std::vector<std::shared_ptr<PLXDevice>> online;
  std::vector<std::shared_ptr<PLXDevice>> offline;
  std::vector<std::shared_ptr<PLXDevice>> changed;
};

class ConnectionEvents : public PLXDeviceManagerDelegate {
 public:
  void deviceManagerDidConnect(PLXDeviceManager&) override { connected = true; }
  bool connected = false;
};

// The phone's view of its network: on Wi-Fi, so the scanner scans.
platform::RoutingTable wifiUp() {
  platform::RoutingTable table;
  table.links = {{2, true, true, false, false}};
  table.addresses = {{2, *platform::Ipv4Address::parse("192.0.2.10")}};
  return table;
}

// The sender finds the simulated device the way it finds a real one: through a multicast DNS
// daemon that the device announces itself to. The daemon and the device share a network
// namespace of the test's own with only "lo".
class SenderDiscoveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KB_REQUIRE_ROOT_FOR_NAMESPACES();
    ns_ = std::make_unique<kbtest::ScopedNetworkNamespace>(
        platform::format("kb-mdns-%d", ::getpid()));
    ASSERT_TRUE(ns_->entered());
    ASSERT_TRUE(ns_->run("ip -n %@ link set lo up"));
    avahi_ = std::make_unique<kbtest::ScopedAvahiDaemon>();
    ASSERT_TRUE(avahi_->ready()) << avahi_->output();
    SimulatedDevice::Config config;
    config.publishesService = true;
    config.name = "Den TV";
    device_ = SimulatedDevice::create(config);
    std::optional<platform::Error> error;
    ASSERT_TRUE(device_->start(&error)) << (error ? error->description() : "");
    routing_->setTable(wifiUp());
    wifi_->setNetwork("wlan0", platform::WifiNetworkInfo{"Home", "fa:8f:ca:00:00:01"});
  }

  void TearDown() override {
    if (scanner_) scanner_->stopScan();
    scanner_.reset();
    device_.reset();
    while (RunLoop::main().runReady()) {
    }
    avahi_.reset();
    ns_.reset();
  }

  std::shared_ptr<PLXDeviceScanner> makeScanner() {
    PLXDeviceScanner::Dependencies dependencies;
    dependencies.reachability = PLXNetworkReachability::create(wifi_, routing_);
    dependencies.notificationCenter = &center_;
    return PLXDeviceScanner::create(dependencies);
  }

  platform::ScopedManualClock clock_;
  platform::NotificationCenter center_;
  std::unique_ptr<kbtest::ScopedNetworkNamespace> ns_;
  std::unique_ptr<kbtest::ScopedAvahiDaemon> avahi_;
  std::shared_ptr<SimulatedDevice> device_;
  std::shared_ptr<kbtest::FakeRoutingSource> routing_ =
      std::make_shared<kbtest::FakeRoutingSource>();
  std::shared_ptr<kbtest::FakeCaptiveNetwork> wifi_ =
      std::make_shared<kbtest::FakeCaptiveNetwork>();
  std::shared_ptr<PLXDeviceScanner> scanner_;
};

// Browse, resolve, the device filter's own connection and check, and then the app's
// connection to the device it was given. A device that leaves fails its next periodic check
// (every 15 s, looked at on the 5-s tick) and is reported offline.
TEST_F(SenderDiscoveryTest, TheScannerFindsTheDeviceThroughItsServiceRecordAndAManagerConnects) {
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return device_->publishedServiceName().has_value(); },
                                       kDaemonLimit));
  EXPECT_EQ(device_->publishedServiceName(), "Den TV");
  // The daemon's own client sees the record as published.
  kbtest::ChildProcess browse(
      {"avahi-browse", "--resolve", "--parsable", "--terminate", SimulatedDevice::kServiceType});
  EXPECT_EQ(browse.waitForExit(kDaemonLimit), 0);
  const std::string resolved = "=;lo;IPv4;Den\\032TV;_veltraplix._tcp;local;";
  EXPECT_NE(browse.output().find(resolved), std::string::npos) << browse.output();
  for (const char* entry :
       {"\"id=kb-simulated-device\"", "\"ve=02\"", "\"md=Kestrelbox\"", ";127.0.0.1;8009;"})
    EXPECT_NE(browse.output().find(entry), std::string::npos) << entry << "\n" << browse.output();

  scanner_ = makeScanner();
  const auto listener = std::make_shared<RecordingListener>();
  scanner_->addListener(listener);
  scanner_->startScan();
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return !listener->online.empty(); }, kDaemonLimit));
  const auto found = listener->online.front();
  EXPECT_EQ(found->deviceID(), device_->config().deviceId);
  EXPECT_EQ(found->friendlyName(), "Den TV");
  EXPECT_EQ(found->modelName(), "Kestrelbox");
  EXPECT_EQ(found->ipAddress(), device_->config().address);
  EXPECT_EQ(found->servicePort(), device_->channelPort());
  EXPECT_EQ(found->capabilities(), 5);
  EXPECT_EQ(device_->receiver().accepted, 1);  // the filter's check

  const auto manager = PLXDeviceManager::create(found, "com.example");
  const auto events = std::make_shared<ConnectionEvents>();
  manager->setDelegate(events);
  manager->connect();
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return events->connected; }, kDaemonLimit));
  manager->disconnect();

  device_->stop();
  RunLoop::main().runFor(20);
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return !listener->offline.empty(); }, kDaemonLimit));
  EXPECT_EQ(listener->offline.front()->deviceID(), device_->config().deviceId);
}

// A device renamed through its set-up API (as the set-up or its settings rename it) announces
// the new name in its record at once, and a scanner that found it follows the record: the device
// is renamed in place and reported changed at the next tick, with no rescan (the manual clock
// never reaches one).
TEST_F(SenderDiscoveryTest, ARenamedDeviceAnnouncesItsNameAndTheScannerFollowsIt) {
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return device_->publishedServiceName().has_value(); },
                                       kDaemonLimit));
  scanner_ = makeScanner();
  scanner_->setFilteringDisabled(true);  // as the idle-screen runs it
  const auto listener = std::make_shared<RecordingListener>();
  scanner_->addListener(listener);
  scanner_->startScan();
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return !listener->online.empty(); }, kDaemonLimit));
  const auto found = listener->online.front();
  ASSERT_EQ(found->friendlyName(), "Den TV");

  const auto reply = device_->handle("POST", "/setup/set_sorvik_info", R"({"name": "Attic Room"})");
  ASSERT_EQ(reply.status, 200);
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return found->friendlyName() == "Attic Room"; },
                                       kDaemonLimit));
  RunLoop::main().runFor(5);
  ASSERT_EQ(listener->changed.size(), 1u);
  EXPECT_EQ(listener->changed.front(), found);
  EXPECT_TRUE(listener->offline.empty());

  // The daemon's own client reads the new record; the service keeps its name.
  kbtest::ChildProcess browse(
      {"avahi-browse", "--resolve", "--parsable", "--terminate", SimulatedDevice::kServiceType});
  EXPECT_EQ(browse.waitForExit(kDaemonLimit), 0);
  EXPECT_NE(browse.output().find("=;lo;IPv4;Den\\032TV;"), std::string::npos) << browse.output();
  EXPECT_NE(browse.output().find("\"fn=Attic Room\""), std::string::npos) << browse.output();
  EXPECT_EQ(browse.output().find("\"fn=Den TV\""), std::string::npos) << browse.output();
}

}  // namespace
