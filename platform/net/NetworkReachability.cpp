/*
 * Computes reachability flags for one target address from a routing source and reports when they
 * change. schedule starts the source's watch and stores the current flags; on each routing change
 * routingChanged computes them again and calls back only if they differ. unschedule ends this, and
 * the destructor calls it too.
 */
#include "platform/net/NetworkReachability.h"

#include "internal/NetlinkRoutingSource.h"

namespace platform {

NetworkReachability::NetworkReachability(platform::PassKey<NetworkReachability>, Ipv4Address target,
                                         std::shared_ptr<RoutingSource> source)
    : target_(target), source_(std::move(source)) {}

NetworkReachability::~NetworkReachability() {
  unschedule();
}

std::shared_ptr<NetworkReachability> NetworkReachability::withHostName(
    const std::string& hostName, std::shared_ptr<RoutingSource> source) {
  if (hostName.empty()) return nullptr;
  Ipv4Address target;  // 0.0.0.0: judged by the default route
  if (const auto numeric = Ipv4Address::parse(hostName))
    target = *numeric;
  else if (hostName == "localhost")
    target = Ipv4Address::fromOctets(127, 0, 0, 1);
  return withAddress(target, std::move(source));
}

std::shared_ptr<NetworkReachability> NetworkReachability::withAddress(
    Ipv4Address address, std::shared_ptr<RoutingSource> source) {
  if (!source) source = std::make_shared<NetlinkRoutingSource>();
  return std::make_shared<NetworkReachability>(platform::PassKey<NetworkReachability>(), address,
                                               std::move(source));
}

std::optional<std::uint32_t> NetworkReachability::flags() const {
  const auto table = source_->currentTable();
  if (!table) return std::nullopt;
  return table->reachabilityFlags(target_);
}

bool NetworkReachability::schedule(Callback callback) {
  unschedule();
  // The source keeps this callback and this object keeps the source, so a strong pointer would
  // form a cycle and neither would be freed.
  const std::weak_ptr<NetworkReachability> weakSelf = weak_from_this();
  if (!source_->startWatching([weakSelf] {
        if (const auto self = weakSelf.lock()) self->routingChanged();
      }))
    return false;
  callback_ = std::move(callback);
  // Read after the watch has started, so a change in between still triggers a comparison.
  lastFlags_ = flags();
  scheduled_ = true;
  return true;
}

void NetworkReachability::unschedule() {
  if (!scheduled_) return;
  source_->stopWatching();
  scheduled_ = false;
  callback_ = nullptr;
}

void NetworkReachability::routingChanged() {
  const auto current = flags();
  // An unreadable table differs from flags of 0, so going from one to the other calls back, with 0
  // in both cases.
  if (!scheduled_ || current == lastFlags_) return;
  lastFlags_ = current;
  // Called through a copy, because the callback may call unschedule, which clears callback_.
  if (const auto callback = callback_) callback(current.value_or(0));
}

}  // namespace platform
