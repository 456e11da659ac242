/*
 * Checks that a reachability object computes flags for a target from the routing state and reports
 * them through a callback on the run loop only when they differ from the last known ones. Most
 * tests feed tables through a fake source, where setTable() stands for a kernel change and
 * runReady() delivers it. The last one drives real links inside its own network namespace and
 * waits on the main loop for the reports.
 */
#include "platform/net/NetworkReachability.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <vector>

#include "platform/core/Format.h"
#include "platform/core/RunLoop.h"
#include "platform/net/tests/NetTestSupport.h"
#include "tests/fixtures/FakeRoutingSource.h"
#include "tests/fixtures/ScopedNetworkNamespace.h"

namespace {

using platform::Ipv4Address;
using platform::NetworkReachability;
using platform::RoutingTable;
using platform::RunLoop;

using platform::nettest::kDirect;
using platform::nettest::kReachable;

RoutingTable tableWithEthernet(bool running) {
  RoutingTable table;
  table.links = {{2, true, running, false, false}};
  table.addresses = {{2, *Ipv4Address::parse("192.0.2.10")}};
  table.routes = {{*Ipv4Address::parse("192.0.2.0"), 24, std::nullopt, 2}};
  return table;
}

TEST(NetworkReachabilityTest, ReportsOnlyChangedFlagsOnTheLoop) {
  auto source = std::make_shared<kbtest::FakeRoutingSource>();
  source->setTable(tableWithEthernet(false));
  const auto reachability =
      NetworkReachability::withAddress(*Ipv4Address::parse("192.0.2.7"), source);
  std::vector<std::uint32_t> reports;
  ASSERT_TRUE(reachability->schedule([&](std::uint32_t flags) { reports.push_back(flags); }));
  // The starting state is available by asking; it is not sent as a report, so the list below
  // begins with the first change.
  EXPECT_EQ(reachability->flags(), 0u);

  source->setTable(tableWithEthernet(true));
  EXPECT_TRUE(reports.empty());  // not before the loop runs
  RunLoop::main().runReady();
  source->setTable(tableWithEthernet(true));  // nothing changed
  RunLoop::main().runReady();
  source->setTable(tableWithEthernet(false));
  RunLoop::main().runReady();
  // Three tables were set after scheduling but only two altered the flags, hence two reports.
  EXPECT_EQ(reports, (std::vector<std::uint32_t>{kReachable | kDirect, 0}));

  reachability->unschedule();
  // Unscheduling also has to release the watch on the source, not merely silence the callback.
  EXPECT_FALSE(source->isWatching());
  source->setTable(tableWithEthernet(true));
  RunLoop::main().runReady();
  EXPECT_EQ(reports.size(), 2u);
}

TEST(NetworkReachabilityTest, UnreadableStateHasNoFlags) {
  auto source = std::make_shared<kbtest::FakeRoutingSource>();
  // An empty optional stands for state that could not be read. The flags are then nullopt,
  // distinct from 0, which means known to be unreachable.
  source->setTable(std::nullopt);
  EXPECT_EQ(NetworkReachability::withAddress({}, source)->flags(), std::nullopt);
}

TEST(NetworkReachabilityTest, HostNamesAreJudgedByTheirRoute) {
  auto source = std::make_shared<kbtest::FakeRoutingSource>();
  RoutingTable table = tableWithEthernet(true);
  table.routes.push_back({{}, 0, *Ipv4Address::parse("192.0.2.1"), 2});
  source->setTable(table);
  EXPECT_EQ(NetworkReachability::withHostName("", source), nullptr);
  EXPECT_EQ(NetworkReachability::withHostName("192.0.2.9", source)->flags(), kReachable | kDirect);
  EXPECT_EQ(NetworkReachability::withHostName("log.example.com", source)->flags(), kReachable);
  // localhost is judged by the loopback route, so the table needs the loopback link and its entry
  // in the local table.
  table.links.push_back({1, true, true, true, false});
  table.routes.push_back({*Ipv4Address::parse("127.0.0.0"), 8, std::nullopt, 1,
                          RoutingTable::RouteType::kLocal, RoutingTable::kLocalTable});
  source->setTable(table);
  EXPECT_EQ(NetworkReachability::withHostName("localhost", source)->flags(), kReachable | kDirect);
}

TEST(NetworkReachabilityNamespaceTest, LinkUpAndDownFireTheCallbackOnTheMainLoop) {
  KB_REQUIRE_ROOT_FOR_NAMESPACES();
  // The process id in the name keeps test processes running at the same time from colliding.
  kbtest::ScopedNetworkNamespace ns(platform::format("kb-reach-%d", ::getpid()));
  ASSERT_TRUE(ns.entered());
  ASSERT_TRUE(ns.run("ip -n %@ link add kbv0 type veth peer name kbv1"));
  ASSERT_TRUE(ns.run("ip -n %@ addr add 192.0.2.1/24 dev kbv0"));

  const auto host = NetworkReachability::withAddress(*Ipv4Address::parse("192.0.2.7"));
  const auto wifi = NetworkReachability::withAddress(RoutingTable::kLinkLocalNetwork);
  // The address is assigned but kbv0 is still down, so neither target has flags yet.
  EXPECT_EQ(host->flags(), 0u);
  EXPECT_EQ(wifi->flags(), 0u);
  std::vector<std::uint32_t> hostReports, wifiReports;
  bool offMainThread = false;
  ASSERT_TRUE(host->schedule([&](std::uint32_t flags) {
    offMainThread |= !platform::isMainThread();
    hostReports.push_back(flags);
  }));
  ASSERT_TRUE(wifi->schedule([&](std::uint32_t flags) { wifiReports.push_back(flags); }));

  // A veth end has carrier only while both ends are up, so kbv0 becomes usable after the second
  // command.
  ASSERT_TRUE(ns.run("ip -n %@ link set kbv1 up"));
  ASSERT_TRUE(ns.run("ip -n %@ link set kbv0 up"));
  // Kernel events arrive in their own time and may come in several steps, so the test waits for
  // the first reports and then compares the latest ones.
  EXPECT_TRUE(
      RunLoop::main().runUntil([&] { return !hostReports.empty() && !wifiReports.empty(); }, 10));
  EXPECT_EQ(host->flags(), kReachable | kDirect);
  // Stops the test here if nothing came, since back() on an empty vector is undefined.
  ASSERT_FALSE(hostReports.empty());
  EXPECT_EQ(hostReports.back(), kReachable | kDirect);
  EXPECT_EQ(wifiReports.back(), kReachable | kDirect);

  ASSERT_TRUE(ns.run("ip -n %@ link set kbv0 down"));
  EXPECT_TRUE(RunLoop::main().runUntil([&] { return hostReports.back() == 0; }, 10));
  EXPECT_TRUE(RunLoop::main().runUntil([&] { return wifiReports.back() == 0; }, 10));
  EXPECT_FALSE(offMainThread);
}

}  // namespace
