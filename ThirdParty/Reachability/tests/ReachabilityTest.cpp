/*
 * Checks the mapping from flags to status with raw bit values, then the live behaviour over a fake
 * routing source. Swapping the source's table plays a network going up or down, and running the
 * main run loop by hand delivers the resulting callbacks. The tests thus need no real network and
 * control when a change is announced.
 */
#include "ThirdParty/Reachability/Reachability.h"

#include <gtest/gtest.h>

#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "tests/fixtures/FakeRoutingSource.h"

namespace {

using platform::Ipv4Address;
using platform::RoutingTable;

TEST(ReachabilityTest, NetworkStatusForFlags) {
  // The raw values pin the bits themselves, not just the constants' names. The last case has the
  // WWAN bit without 0x2 and is still NotReachable, because reachability is tested first.
  const std::vector<std::pair<std::uint32_t, NetworkStatus>> cases = {
      {0x2 | 0x40000 | 0x4, ReachableViaWWAN},
      {0x2 | 0x4, NotReachable},
      {0x2 | 0x4 | 0x20, ReachableViaWiFi},
      {0x2 | 0x4 | 0x8, ReachableViaWiFi},
      {0x2 | 0x4 | 0x8 | 0x10, NotReachable},
      {0x2, ReachableViaWiFi},
      {0, NotReachable},
      {0x40000, NotReachable},
  };
  for (const auto& [flags, status] : cases)
    EXPECT_EQ(Reachability::networkStatusForFlags(flags), status) << flags;
}

TEST(ReachabilityTest, LocalWiFiStatusForFlags) {
  EXPECT_EQ(Reachability::localWiFiStatusForFlags(0x2), NotReachable);
  EXPECT_EQ(Reachability::localWiFiStatusForFlags(0x2 | 0x20000), ReachableViaWiFi);
  // Adding the WWAN bit does not change the local result; only 0x2 and 0x20000 matter.
  EXPECT_EQ(Reachability::localWiFiStatusForFlags(0x40000 | 0x2 | 0x20000), ReachableViaWiFi);
}

// One link with a direct /24 route, which has no gateway, and a default route through a gateway.
// The first serves the local WiFi check, the second the internet check; only the running state
// varies.
RoutingTable lan(bool running) {
  RoutingTable table;
  table.links = {{2, true, running, false, false}};
  table.addresses = {{2, *Ipv4Address::parse("192.0.2.10")}};
  table.routes = {{*Ipv4Address::parse("192.0.2.0"), 24, std::nullopt, 2},
                  {{}, 0, *Ipv4Address::parse("192.0.2.1"), 2}};
  return table;
}

TEST(ReachabilityTest, EachChangeIsAnnouncedOnceWithItsObject) {
  auto source = std::make_shared<kbtest::FakeRoutingSource>();
  // Starting with the link down makes the later switch a real change for both objects.
  source->setTable(lan(false));
  const auto wifi = Reachability::reachabilityForLocalWiFi(source);
  const auto internet = Reachability::reachabilityForInternetConnection(source);
  EXPECT_EQ(wifi->currentReachabilityStatus(), NotReachable);
  EXPECT_EQ(internet->currentReachabilityStatus(), NotReachable);

  std::vector<std::pair<const Reachability*, NetworkStatus>> announced;
  const auto token = platform::NotificationCenter::defaultCenter().addObserver(
      kNetworkReachabilityChangedNotification, [&](const platform::Notification& note) {
        const auto* changed = note.senderAs<Reachability>();
        // Inside a lambda, a failed ASSERT leaves only the lambda; the test itself runs on.
        ASSERT_NE(changed, nullptr);
        EXPECT_TRUE(note.userInfo().empty());
        announced.emplace_back(changed, changed->currentReachabilityStatus());
      });
  // Only wifi starts its notifier, so a single announcement shows that internet, whose status
  // changes too, stays silent.
  ASSERT_TRUE(wifi->startNotifier());
  source->setTable(lan(true));
  // The announcement arrives only when the run loop runs; without this the list would still be
  // empty.
  platform::RunLoop::main().runReady();
  ASSERT_EQ(announced.size(), 1u);
  EXPECT_EQ(announced[0].first, wifi.get());
  EXPECT_EQ(announced[0].second, ReachableViaWiFi);
  // Asking for the status needs no notifier, as the flags are read anew from the current table.
  EXPECT_EQ(internet->currentReachabilityStatus(), ReachableViaWiFi);
  EXPECT_FALSE(internet->connectionRequired());

  wifi->stopNotifier();
  source->setTable(lan(false));
  platform::RunLoop::main().runReady();
  // The link went down again, yet the count stays at one because the callback was withdrawn.
  EXPECT_EQ(announced.size(), 1u);
}

TEST(ReachabilityTest, UnreadableFlagsGiveNotReachable) {
  auto source = std::make_shared<kbtest::FakeRoutingSource>();
  // With no table at all the flags cannot be read, which differs from a table whose link is down.
  source->setTable(std::nullopt);
  const auto host = Reachability::reachabilityWithHostName("log.example.com", source);
  EXPECT_EQ(host->currentReachabilityStatus(), NotReachable);
  EXPECT_FALSE(host->connectionRequired());
  // An empty host name yields no reference, so the factory returns null instead of an object.
  EXPECT_EQ(Reachability::reachabilityWithHostName("", source), nullptr);
}

}  // namespace
