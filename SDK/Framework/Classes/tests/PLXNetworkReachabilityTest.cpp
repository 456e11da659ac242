/*
 * These tests drive the Wi-Fi watcher with a fake routing table and a fake access point, and check
 * which statuses reach its delegate. The fixture sets up a running LAN and a known network first,
 * so starting to monitor reports 1. Routing changes are delivered by the main run loop, while
 * access point changes are picked up by calling updateStatus.
 */
#include "SDK/Framework/Classes/PLXNetworkReachability.h"

#include <gtest/gtest.h>

#include "SDK/Framework/Classes/tests/PLXTestSupport.h"
#include "platform/core/RunLoop.h"
#include "tests/fixtures/FakeCaptiveNetwork.h"
#include "tests/fixtures/FakeRoutingSource.h"

namespace {

using plxtest::lan;

struct RecordingReachabilityDelegate : PLXNetworkReachabilityDelegate {
  std::vector<int> statuses;
  void networkReachabilityStatusDidChange(int status) override { statuses.push_back(status); }
};

class PLXNetworkReachabilityTest : public ::testing::Test {
 protected:
  PLXNetworkReachabilityTest() {
    routing->setTable(lan(true));
    // The unpadded upper-case spelling is deliberate input: the watcher must treat 0:0:1 and
    // 00:00:01 as equal.
    wifi->setNetwork("wlan0", platform::WifiNetworkInfo{"Home", "FA:8F:CA:0:0:1"});
    watcher->setDelegate(delegate);
  }
  void changeRouting(bool running) {
    routing->setTable(lan(running));
    // Runs what is ready on the main loop, so the delegate has heard of the change before the test
    // looks.
    platform::RunLoop::main().runReady();
  }

  std::shared_ptr<kbtest::FakeRoutingSource> routing =
      std::make_shared<kbtest::FakeRoutingSource>();
  std::shared_ptr<kbtest::FakeCaptiveNetwork> wifi = std::make_shared<kbtest::FakeCaptiveNetwork>();
  std::shared_ptr<RecordingReachabilityDelegate> delegate =
      std::make_shared<RecordingReachabilityDelegate>();
  // Must stay below wifi and routing: members are initialised in declaration order, and create()
  // takes both.
  std::shared_ptr<PLXNetworkReachability> watcher = PLXNetworkReachability::create(wifi, routing);
};

TEST_F(PLXNetworkReachabilityTest, LocalWiFiStatusForFlags) {
  // Status 1 needs 0x2 and 0x20000 together. Adding 0x4 cancels it, and adding 0x40000 turns it
  // into 2.
  EXPECT_EQ(PLXNetworkReachability::localWiFiStatusForFlags(0x2 | 0x20000), 1);
  EXPECT_EQ(PLXNetworkReachability::localWiFiStatusForFlags(0x2 | 0x20000 | 0x4), 0);
  EXPECT_EQ(PLXNetworkReachability::localWiFiStatusForFlags(0x2), 0);
  EXPECT_EQ(PLXNetworkReachability::localWiFiStatusForFlags(0x2 | 0x20000 | 0x40000), 2);
}

TEST_F(PLXNetworkReachabilityTest, ReportsInitialStatusAndEachChange) {
  EXPECT_EQ(watcher->currentStatus(), -1);
  ASSERT_TRUE(watcher->startMonitoring());
  // A second start succeeds without a second report.
  EXPECT_TRUE(watcher->startMonitoring());
  EXPECT_EQ(delegate->statuses, std::vector<int>{1});
  changeRouting(false);
  EXPECT_EQ(delegate->statuses, (std::vector<int>{1, 0}));
  EXPECT_EQ(watcher->currentStatus(), 0);
}

TEST_F(PLXNetworkReachabilityTest, AccessPointChangeReportsUnchangedStatusOnce) {
  ASSERT_TRUE(watcher->startMonitoring());
  wifi->setNetwork("wlan0", platform::WifiNetworkInfo{"Home", "fa:8f:ca:00:00:01"});
  EXPECT_FALSE(watcher->updateStatus());  // same BSSID in another spelling
  wifi->setNetwork("wlan0", platform::WifiNetworkInfo{"Home", "fa:8f:ca:00:00:02"});
  // The status is still 1, but a new BSSID is reported once; the next call finds it already
  // recorded.
  EXPECT_TRUE(watcher->updateStatus());
  EXPECT_FALSE(watcher->updateStatus());
  EXPECT_EQ(delegate->statuses, (std::vector<int>{1, 1}));
  EXPECT_EQ(watcher->currentWiFiBSSID(), "fa:8f:ca:00:00:02");
}

TEST_F(PLXNetworkReachabilityTest, StopAndStartReportsAgain) {
  ASSERT_TRUE(watcher->startMonitoring());
  watcher->stopMonitoring();
  // Stopping resets the status to -1, which is why restarting reports 1 again on an unchanged
  // network.
  EXPECT_EQ(watcher->currentStatus(), -1);
  EXPECT_FALSE(routing->isWatching());
  ASSERT_TRUE(watcher->startMonitoring());
  EXPECT_EQ(delegate->statuses, (std::vector<int>{1, 1}));
}

TEST_F(PLXNetworkReachabilityTest, UpdateWithoutMonitoringAsserts) {
  EXPECT_DEATH(watcher->updateStatus(), "updateStatus called with NULL _reachabilityRef");
}

}  // namespace
