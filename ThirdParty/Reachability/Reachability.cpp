/*
 * Turns the platform's reachability flags for a host, an address or the local network into one of
 * three statuses, and announces changes as notifications. The factories all end in make, which
 * refuses a null reference, so the other methods use it unchecked. Status queries read the flags
 * afresh on each call and pick one of two rules by the local WiFi mark set at creation. Change
 * callbacks run from startNotifier until stopNotifier or destruction.
 */
#include "ThirdParty/Reachability/Reachability.h"

#include "platform/core/NotificationCenter.h"
#include "platform/net/RoutingTable.h"

std::shared_ptr<Reachability> Reachability::make(std::shared_ptr<platform::NetworkReachability> ref,
                                                 bool localWiFi) {
  // A target that could not be set up gives null here, so an object never exists without its
  // reference.
  if (!ref) return nullptr;
  return std::make_shared<Reachability>(platform::PassKey<Reachability>(), std::move(ref),
                                        localWiFi);
}

Reachability::Reachability(platform::PassKey<Reachability>,
                           std::shared_ptr<platform::NetworkReachability> reachabilityRef,
                           bool localWiFiRef)
    : reachabilityRef_(std::move(reachabilityRef)), localWiFiRef_(localWiFiRef) {}

Reachability::~Reachability() {
  // The reference is shared and may outlive this object, so its callback is withdrawn here.
  stopNotifier();
}

std::shared_ptr<Reachability> Reachability::reachabilityWithHostName(
    const std::string& hostName, std::shared_ptr<platform::RoutingSource> source) {
  return make(platform::NetworkReachability::withHostName(hostName, std::move(source)), false);
}

std::shared_ptr<Reachability> Reachability::reachabilityWithAddress(
    platform::Ipv4Address address, std::shared_ptr<platform::RoutingSource> source) {
  return make(platform::NetworkReachability::withAddress(address, std::move(source)), false);
}

std::shared_ptr<Reachability> Reachability::reachabilityForInternetConnection(
    std::shared_ptr<platform::RoutingSource> source) {
  // A default address names no particular host and stands for the internet in general.
  return reachabilityWithAddress(platform::Ipv4Address{}, std::move(source));
}

std::shared_ptr<Reachability> Reachability::reachabilityForLocalWiFi(
    std::shared_ptr<platform::RoutingSource> source) {
  // The true mark makes currentReachabilityStatus use the local rule, which demands a direct path.
  return make(platform::NetworkReachability::withAddress(platform::RoutingTable::kLinkLocalNetwork,
                                                         std::move(source)),
              true);
}

NetworkStatus Reachability::localWiFiStatusForFlags(std::uint32_t flags) {
  constexpr std::uint32_t kDirectAndReachable =
      platform::kReachabilityReachable | platform::kReachabilityIsDirect;
  // Both bits must be set: 0x2 alone gives NotReachable, 0x20002 gives WiFi. The WWAN bit is not
  // looked at.
  return (flags & kDirectAndReachable) == kDirectAndReachable ? ReachableViaWiFi : NotReachable;
}

NetworkStatus Reachability::networkStatusForFlags(std::uint32_t flags) {
  if (!(flags & platform::kReachabilityReachable)) return NotReachable;
  // Tested before the connection bit, so a mobile path that still needs a connection (0x40006)
  // already counts as WWAN.
  if (flags & platform::kReachabilityIsWWAN) return ReachableViaWWAN;
  if (!(flags & platform::kReachabilityConnectionRequired)) return ReachableViaWiFi;
  const bool automatic = flags & (platform::kReachabilityConnectionOnDemand |
                                  platform::kReachabilityConnectionOnTraffic);
  // A connection that comes up by itself counts as reachable: 0xE gives WiFi. If someone must step
  // in, as in 0x1E, it does not.
  if (automatic && !(flags & platform::kReachabilityInterventionRequired)) return ReachableViaWiFi;
  return NotReachable;
}

bool Reachability::startNotifier() {
  // A strong pointer here would form a cycle, since this object owns the reference that holds the
  // callback, and the destructor would never run.
  const std::weak_ptr<Reachability> weakSelf = weak_from_this();
  return reachabilityRef_->schedule([weakSelf](std::uint32_t) {
    if (const auto self = weakSelf.lock())
      platform::NotificationCenter::defaultCenter().post(kNetworkReachabilityChangedNotification,
                                                         self.get());
  });
}

void Reachability::stopNotifier() {
  reachabilityRef_->unschedule();
}

NetworkStatus Reachability::currentReachabilityStatus() const {
  const auto flags = reachabilityRef_->flags();
  // Flags that cannot be read count as no connection.
  if (!flags) return NotReachable;
  return localWiFiRef_ ? localWiFiStatusForFlags(*flags) : networkStatusForFlags(*flags);
}

bool Reachability::connectionRequired() const {
  const auto flags = reachabilityRef_->flags();
  // Unreadable flags also give false, so false alone does not mean the target is reachable.
  return flags && (*flags & platform::kReachabilityConnectionRequired);
}
