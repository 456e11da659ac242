#pragma once

#include <cstdint>

#include "platform/net/RoutingTable.h"

namespace platform::nettest {

// The reachability flags the tests compare, as the plain integers the reports carry.
inline constexpr std::uint32_t kReachable = kReachabilityReachable;
inline constexpr std::uint32_t kDirect = kReachabilityIsDirect;

}  // namespace platform::nettest
