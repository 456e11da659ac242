/*
 * Maps the reachability flags of the link-local network to a status number and reports it to a
 * weakly held delegate. startMonitoring schedules a callback on a reachability object and then
 * runs updateStatus once itself; later callbacks run updateStatus again. updateStatus compares the
 * fresh status and BSSID with the stored pair and stays silent when neither moved. stopMonitoring
 * clears that pair.
 */
#include "SDK/Framework/Classes/PLXNetworkReachability.h"

#include "SDK/Framework/Classes/PLXLogger.h"
#include "platform/core/Assert.h"
#include "platform/net/RoutingTable.h"

std::shared_ptr<PLXNetworkReachability> PLXNetworkReachability::create(
    std::shared_ptr<platform::CaptiveNetwork> wifi,
    std::shared_ptr<platform::RoutingSource> routing) {
  if (!wifi) wifi = platform::CaptiveNetwork::shared();
  return std::make_shared<PLXNetworkReachability>(platform::PassKey<PLXNetworkReachability>(),
                                                  std::move(wifi), std::move(routing));
}

PLXNetworkReachability::PLXNetworkReachability(platform::PassKey<PLXNetworkReachability>,
                                               std::shared_ptr<platform::CaptiveNetwork> wifi,
                                               std::shared_ptr<platform::RoutingSource> routing)
    : wifi_(std::move(wifi)), routing_(std::move(routing)) {}

PLXNetworkReachability::~PLXNetworkReachability() {
  stopMonitoring();
}

bool PLXNetworkReachability::startMonitoring() {
  if (reachabilityRef_) return true;
  auto target = platform::NetworkReachability::withAddress(
      platform::RoutingTable::kLinkLocalNetwork, routing_);
  if (!target) return false;
  // The scheduled callback holds the object weakly; a strong capture could keep it alive and so
  // prevent the destructor from unscheduling.
  const std::weak_ptr<PLXNetworkReachability> weakSelf = weak_from_this();
  if (!target->schedule([weakSelf](std::uint32_t) {
        if (const auto self = weakSelf.lock()) self->updateStatus();
      }))
    return false;
  // Stored before the first update because updateStatus asserts that it is set; on the failure
  // paths above it stays null, so a later start tries again.
  reachabilityRef_ = std::move(target);
  updateStatus();
  return true;
}

void PLXNetworkReachability::stopMonitoring() {
  if (!reachabilityRef_) return;
  reachabilityRef_->unschedule();
  reachabilityRef_.reset();
  // updateStatus computes 0, 1 or 2, so -1 makes the first update after a restart count as a
  // change.
  currentStatus_ = kStatusUnknown;
  currentBSSID_.reset();
}

bool PLXNetworkReachability::updateStatus() {
  PLATFORM_ASSERT(reachabilityRef_ != nullptr, "updateStatus called with NULL _reachabilityRef");
  PLXLogger::sharedInstance().logFromFunction(__PRETTY_FUNCTION__, "updateStatus");
  const auto flags = reachabilityRef_->flags();
  const int status = flags ? localWiFiStatusForFlags(*flags) : kStatusNoLocalWiFi;
  const auto bssid = currentWiFiBSSID();
  const bool bssidChanged = bssid != currentBSSID_;
  if (bssidChanged) currentBSSID_ = bssid;
  // Moving to another access point with the same status still notifies, passing the same number
  // again.
  if (status == currentStatus_ && !bssidChanged) return false;
  currentStatus_ = status;
  if (const auto delegate = delegate_.lock()) delegate->networkReachabilityStatusDidChange(status);
  return true;
}

int PLXNetworkReachability::localWiFiStatusForFlags(std::uint32_t flags) {
  // Reachable and direct without "connection required" passes; adding that bit fails the
  // comparison. The cellular bit is outside the mask and just picks between the two positive
  // results.
  constexpr std::uint32_t kMask = platform::kReachabilityReachable |
                                  platform::kReachabilityConnectionRequired |
                                  platform::kReachabilityIsDirect;
  constexpr std::uint32_t kWanted =
      platform::kReachabilityReachable | platform::kReachabilityIsDirect;
  if ((flags & kMask) != kWanted) return kStatusNoLocalWiFi;
  return (flags & platform::kReachabilityIsWWAN) ? kStatusDirectOverCellular : kStatusLocalWiFi;
}

std::optional<std::string> PLXNetworkReachability::currentWiFiBSSID() const {
  return wifi_->currentBssid();
}
