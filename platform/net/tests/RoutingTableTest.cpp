/*
 * Checks how a routing table, held as plain lists of links, addresses and routes, turns a target
 * address into reachability flags. A route is chosen by prefix length and then priority, with
 * routes over links that have no carrier passed over; a gateway on the chosen route removes the
 * direct flag. Each test starts from the same small home network and changes one aspect of it, so
 * the expected flags can be traced by hand.
 */
#include "platform/net/RoutingTable.h"

#include <gtest/gtest.h>

#include "platform/net/tests/NetTestSupport.h"

namespace {

using platform::Ipv4Address;
using platform::RoutingTable;
using Type = RoutingTable::RouteType;

using platform::nettest::kDirect;
using platform::nettest::kReachable;

// Dereferences without a check, so it is only for literals known to parse.
Ipv4Address ip(const char* text) {
  return *Ipv4Address::parse(text);
}

// lo (1) up; eth0 (2) up with carrier on 192.0.2.10/24 behind gateway 192.0.2.1; tun0 (3)
// point-to-point with 198.51.100.2/32 and a route to 198.51.100.0/24; eth1 (4) up without
// carrier carrying 203.0.113.0/24.
RoutingTable homeTable() {
  // Routes refer to links by index, counted from 1 here, while tests edit links by position:
  // links[1] is eth0 with index 2, and links[3] is eth1 with index 4.
  RoutingTable table;
  table.links = {{1, true, true, true, false},
                 {2, true, true, false, false},
                 {3, true, true, false, true},
                 {4, true, false, false, false}};
  table.addresses = {{1, ip("127.0.0.1")}, {2, ip("192.0.2.10")}, {3, ip("198.51.100.2")}};
  table.routes = {
      {ip("127.0.0.0"), 8, std::nullopt, 1, Type::kLocal, RoutingTable::kLocalTable, 0},
      {ip("192.0.2.10"), 32, std::nullopt, 2, Type::kLocal, RoutingTable::kLocalTable, 0},
      {ip("0.0.0.0"), 0, ip("192.0.2.1"), 2, Type::kUnicast, RoutingTable::kMainTable, 100},
      {ip("192.0.2.0"), 24, std::nullopt, 2, Type::kUnicast, RoutingTable::kMainTable, 100},
      {ip("198.51.100.0"), 24, std::nullopt, 3, Type::kUnicast, RoutingTable::kMainTable, 0},
      {ip("198.51.100.128"), 25, ip("198.51.100.1"), 3, Type::kUnicast, RoutingTable::kMainTable,
       0},
      {ip("203.0.113.0"), 24, std::nullopt, 4, Type::kUnicast, RoutingTable::kMainTable, 0},
      {ip("100.64.0.0"), 10, std::nullopt, 0, Type::kUnreachable, RoutingTable::kMainTable, 0},
  };
  return table;
}

TEST(RoutingTableTest, FlagsFollowTheChosenRoute) {
  const RoutingTable table = homeTable();
  const std::vector<std::pair<const char*, std::uint32_t>> cases = {
      {"127.0.0.1", kReachable | kDirect},   // loopback
      {"192.0.2.10", kReachable | kDirect},  // own address
      {"192.0.2.77", kReachable | kDirect},  // on the local subnet
      {"8.8.4.4", kReachable},               // through the gateway
      {"0.0.0.0", kReachable},               // the internet: the default route
      {"198.51.100.7", kReachable | kDirect},
      {"198.51.100.200", kReachable},         // the longer prefix wins
      {"203.0.113.5", kReachable},            // no carrier: falls back to the default route
      {"100.64.1.1", 0},                      // unreachable route
      {"169.254.0.0", kReachable | kDirect},  // local Wi-Fi: eth0
  };
  for (const auto& [target, flags] : cases)
    EXPECT_EQ(table.reachabilityFlags(ip(target)), flags) << target;
}

TEST(RoutingTableTest, NoDefaultRouteLeavesOnlyLocalTargets) {
  RoutingTable table = homeTable();
  // Prefix length 0 matches every address, so this removes the default route and with it the way
  // to any target outside the listed networks.
  std::erase_if(table.routes, [](const auto& r) { return r.prefixLength == 0; });
  EXPECT_EQ(table.reachabilityFlags(ip("0.0.0.0")), 0u);
  EXPECT_EQ(table.reachabilityFlags(ip("8.8.4.4")), 0u);
  EXPECT_EQ(table.reachabilityFlags(ip("192.0.2.77")), kReachable | kDirect);
}

TEST(RoutingTableTest, LowerPriorityWinsBetweenEqualPrefixes) {
  RoutingTable table = homeTable();
  table.routes.push_back(
      {ip("0.0.0.0"), 0, std::nullopt, 3, Type::kUnicast, RoutingTable::kMainTable, 50});
  EXPECT_EQ(table.reachabilityFlags(ip("8.8.4.4")), kReachable | kDirect);
}

TEST(RoutingTableTest, LocalNetworkNeedsAnAddressedRunningLink) {
  RoutingTable table = homeTable();
  EXPECT_TRUE(table.hasLocalNetworkLink());
  table.links[1].running = false;  // eth0 loses carrier; only lo and the tunnel remain
  EXPECT_FALSE(table.hasLocalNetworkLink());
  EXPECT_EQ(table.reachabilityFlags(RoutingTable::kLinkLocalNetwork), 0u);
  // eth1 gets an address as well as carrier, the two things it lacked. The route for its network
  // was there from the start and did not count as a local network by itself.
  table.addresses.push_back({4, ip("203.0.113.9")});
  table.links[3].running = true;
  EXPECT_TRUE(table.hasLocalNetworkLink());
  // Carrier alone is not enough: a link that is administratively down does not count even with an
  // address and running still set.
  table.links[3].up = false;
  EXPECT_FALSE(table.hasLocalNetworkLink());
}

}  // namespace
