#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/PassKey.h"
#include "platform/net/Ipv4Address.h"
#include "platform/net/RoutingSource.h"

namespace platform {

// Whether a host name or an IPv4 address can be reached, as ReachabilityFlags computed from
// the routing state, with a callback when they change.
class NetworkReachability : public std::enable_shared_from_this<NetworkReachability> {
 public:
  using Callback = std::function<void(std::uint32_t flags)>;

  // A name is judged by the route a connection would leave on: numeric names by their own
  // address, "localhost" by the loopback address, any other name by the default route (names
  // are resolved when connecting, never here). Null for an empty name.
  static std::shared_ptr<NetworkReachability> withHostName(
      const std::string& hostName, std::shared_ptr<RoutingSource> source = nullptr);
  // Null source: the kernel's routing state in the current network namespace.
  static std::shared_ptr<NetworkReachability> withAddress(
      Ipv4Address address, std::shared_ptr<RoutingSource> source = nullptr);

  ~NetworkReachability();

  // Empty when the routing state can't be read.
  std::optional<std::uint32_t> flags() const;
  // Reports changed flags on the calling thread's run loop until unscheduled.
  bool schedule(Callback callback);
  void unschedule();
  bool isScheduled() const { return scheduled_; }

  NetworkReachability(platform::PassKey<NetworkReachability>, Ipv4Address target,
                      std::shared_ptr<RoutingSource> source);

 private:
  void routingChanged();

  Ipv4Address target_;
  std::shared_ptr<RoutingSource> source_;
  Callback callback_;
  std::optional<std::uint32_t> lastFlags_;
  bool scheduled_ = false;
};

}  // namespace platform
