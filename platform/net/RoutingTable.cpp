/*
 * Decides from a snapshot of links, addresses and routes whether a target can be reached.
 * reachabilityFlags asks bestRoute for the local, main and default tables in turn, and the first
 * table with a usable match settles the answer.
 */
#include "platform/net/RoutingTable.h"

#include <algorithm>

namespace platform {

const RoutingTable::Link* RoutingTable::link(int index) const {
  const auto it =
      std::find_if(links.begin(), links.end(), [index](const Link& l) { return l.index == index; });
  return it == links.end() ? nullptr : &*it;
}

bool RoutingTable::hasLocalNetworkLink() const {
  return std::any_of(addresses.begin(), addresses.end(), [this](const Address& address) {
    const Link* l = link(address.interfaceIndex);
    return l && l->up && l->running && !l->loopback && !l->pointToPoint;
  });
}

bool RoutingTable::isUsable(const Route& route) const {
  // A refusing route needs no working link. It has to stay in the choice, or a wider route would
  // be taken instead.
  if (route.type == RouteType::kUnreachable) return true;
  const Link* l = link(route.outputInterface);
  return l && l->up && l->running;
}

const RoutingTable::Route* RoutingTable::bestRoute(Ipv4Address target, int table) const {
  const Route* best = nullptr;
  for (const Route& route : routes) {
    if (route.table != table || !target.isIn(route.destination, route.prefixLength) ||
        !isUsable(route))
      continue;
    // The longer prefix wins whatever the priority: a /24 with priority 100 beats a /0 with
    // priority 0. Among equal prefixes the lower number wins, and a full tie keeps the earlier
    // route.
    if (!best || route.prefixLength > best->prefixLength ||
        (route.prefixLength == best->prefixLength && route.priority < best->priority))
      best = &route;
  }
  return best;
}

std::uint32_t RoutingTable::reachabilityFlags(Ipv4Address target) const {
  // This one target asks about the local network as such and is answered from the links, without
  // the routes.
  if (target == kLinkLocalNetwork)
    return hasLocalNetworkLink() ? kReachabilityReachable | kReachabilityIsDirect : 0;
  for (const int table : {kLocalTable, kMainTable, kDefaultTable}) {
    const Route* route = bestRoute(target, table);
    if (!route) continue;
    if (route->type == RouteType::kUnreachable) return 0;
    if (route->type == RouteType::kUnicast && route->gateway) return kReachabilityReachable;
    return kReachabilityReachable | kReachabilityIsDirect;
  }
  return 0;
}

}  // namespace platform
