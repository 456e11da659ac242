#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/net/Ipv4Address.h"

namespace platform {

// Reachability flag bits, as the system's reachability classes read them.
enum ReachabilityFlags : std::uint32_t {
  kReachabilityReachable = 0x2,
  kReachabilityConnectionRequired = 0x4,
  kReachabilityConnectionOnTraffic = 0x8,
  kReachabilityInterventionRequired = 0x10,
  kReachabilityConnectionOnDemand = 0x20,
  kReachabilityIsDirect = 0x20000,
  kReachabilityIsWWAN = 0x40000,  // no cellular path is ever told apart on this platform
};

// A snapshot of the IPv4 routing state: links, their addresses and the routes of the local,
// main and default tables.
class RoutingTable {
 public:
  struct Link {
    int index = 0;
    bool up = false;
    bool running = false;  // carrier present
    bool loopback = false;
    bool pointToPoint = false;
  };
  struct Address {
    int interfaceIndex = 0;
    Ipv4Address address;
  };
  enum class RouteType { kUnicast, kLocal, kBroadcast, kMulticast, kUnreachable };
  static constexpr int kLocalTable = 255;
  static constexpr int kMainTable = 254;
  static constexpr int kDefaultTable = 253;
  struct Route {
    Ipv4Address destination;
    int prefixLength = 0;
    std::optional<Ipv4Address> gateway;
    int outputInterface = 0;
    RouteType type = RouteType::kUnicast;
    int table = kMainTable;
    std::uint32_t priority = 0;
  };

  // The network whose reachability stands for "on a local Wi-Fi network": 169.254.0.0.
  static constexpr Ipv4Address kLinkLocalNetwork = Ipv4Address::fromOctets(169, 254, 0, 0);

  std::vector<Link> links;
  std::vector<Address> addresses;
  std::vector<Route> routes;

  // For kLinkLocalNetwork: reachable and direct while there is a local network link. For any
  // other address: the route the tables pick (longest prefix, then lowest priority, over links
  // that are up with carrier): reachable, and direct when it needs no gateway.
  std::uint32_t reachabilityFlags(Ipv4Address target) const;

  // The local network this platform calls local Wi-Fi: a link that is up with carrier, is
  // neither loopback nor point-to-point (tunnels, modems) and holds an IPv4 address.
  bool hasLocalNetworkLink() const;

 private:
  const Link* link(int index) const;
  bool isUsable(const Route& route) const;
  const Route* bestRoute(Ipv4Address target, int table) const;
};

}  // namespace platform
