#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/PassKey.h"
#include "platform/net/Ipv4Address.h"
#include "platform/net/NetworkReachability.h"

// The name under which reachability changes are announced.
inline constexpr const char* kNetworkReachabilityChangedNotification =
    "kNetworkReachabilityChangedNotification";

enum NetworkStatus : int { NotReachable = 0, ReachableViaWiFi = 1, ReachableViaWWAN = 2 };

// Whether a host or address can be reached and through what kind of path; announces each
// change on the run loop of the thread that started the notifier.
class Reachability : public std::enable_shared_from_this<Reachability> {
 public:
  // Each change posts kNetworkReachabilityChangedNotification on the default centre with the
  // Reachability as sender and no user info; observers ask currentReachabilityStatus().
  // Each takes an optional routing source (the kernel's when null).
  static std::shared_ptr<Reachability> reachabilityWithHostName(
      const std::string& hostName, std::shared_ptr<platform::RoutingSource> source = nullptr);
  static std::shared_ptr<Reachability> reachabilityWithAddress(
      platform::Ipv4Address address, std::shared_ptr<platform::RoutingSource> source = nullptr);
  static std::shared_ptr<Reachability> reachabilityForInternetConnection(
      std::shared_ptr<platform::RoutingSource> source = nullptr);
  static std::shared_ptr<Reachability> reachabilityForLocalWiFi(
      std::shared_ptr<platform::RoutingSource> source = nullptr);

  static NetworkStatus localWiFiStatusForFlags(std::uint32_t flags);
  static NetworkStatus networkStatusForFlags(std::uint32_t flags);

  bool startNotifier();
  void stopNotifier();
  NetworkStatus currentReachabilityStatus() const;
  bool connectionRequired() const;

  Reachability(platform::PassKey<Reachability>,
               std::shared_ptr<platform::NetworkReachability> reachabilityRef, bool localWiFiRef);
  ~Reachability();

 private:
  static std::shared_ptr<Reachability> make(
      std::shared_ptr<platform::NetworkReachability> reachabilityRef, bool localWiFiRef);

  std::shared_ptr<platform::NetworkReachability> reachabilityRef_;
  bool localWiFiRef_;
};
