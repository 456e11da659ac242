#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/PassKey.h"
#include "platform/net/CaptiveNetwork.h"
#include "platform/net/NetworkReachability.h"

class PLXNetworkReachabilityDelegate {
 public:
  virtual ~PLXNetworkReachabilityDelegate() = default;
  virtual void networkReachabilityStatusDidChange(int status) = 0;
};

// Whether the phone is on a local Wi-Fi network, reported to the delegate on every change of
// status or of access point.
class PLXNetworkReachability : public std::enable_shared_from_this<PLXNetworkReachability> {
 public:
  static constexpr int kStatusUnknown = -1;
  static constexpr int kStatusNoLocalWiFi = 0;
  static constexpr int kStatusLocalWiFi = 1;
  static constexpr int kStatusDirectOverCellular = 2;

  // Null arguments stand for the shared Wi-Fi provider and the kernel's routing state.
  static std::shared_ptr<PLXNetworkReachability> create(
      std::shared_ptr<platform::CaptiveNetwork> wifi = nullptr,
      std::shared_ptr<platform::RoutingSource> routing = nullptr);
  ~PLXNetworkReachability();

  // Reports the first status at once; YES when monitoring.
  bool startMonitoring();
  void stopMonitoring();
  // YES when it reported a change to the delegate.
  bool updateStatus();

  static int localWiFiStatusForFlags(std::uint32_t flags);
  std::optional<std::string> currentWiFiBSSID() const;

  int currentStatus() const { return currentStatus_; }
  void setCurrentStatus(int status) { currentStatus_ = status; }
  void setDelegate(std::weak_ptr<PLXNetworkReachabilityDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  std::shared_ptr<PLXNetworkReachabilityDelegate> delegate() const { return delegate_.lock(); }

  PLXNetworkReachability(platform::PassKey<PLXNetworkReachability>,
                         std::shared_ptr<platform::CaptiveNetwork> wifi,
                         std::shared_ptr<platform::RoutingSource> routing);

 private:
  std::shared_ptr<platform::CaptiveNetwork> wifi_;
  std::shared_ptr<platform::RoutingSource> routing_;
  std::shared_ptr<platform::NetworkReachability> reachabilityRef_;
  int currentStatus_ = kStatusUnknown;
  std::optional<std::string> currentBSSID_;
  std::weak_ptr<PLXNetworkReachabilityDelegate> delegate_;
};
