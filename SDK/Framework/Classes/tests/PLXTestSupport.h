#pragma once

#include "platform/net/RoutingTable.h"

namespace plxtest {

// A routing table with one local network link that holds 192.0.2.10; running says whether its
// carrier is present.
inline platform::RoutingTable lan(bool running) {
  platform::RoutingTable table;
  table.links = {{2, true, running, false, false}};
  table.addresses = {{2, *platform::Ipv4Address::parse("192.0.2.10")}};
  return table;
}

}  // namespace plxtest
