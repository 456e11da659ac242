#pragma once

#include <cstdint>
#include <memory>

#include "App/Classes/App/SetupHotspotDetector.h"
#include "SetupLib/Source/AsyncOperation.h"
#include "ThirdParty/Reachability/Reachability.h"
#include "platform/core/NotificationToken.h"
#include "platform/core/PassKey.h"
#include "platform/core/Timer.h"

// Waits until the phone reaches the device's hotspot address, the internet or a local Wi-Fi
// network through Wi-Fi; checks on each reachability change and every 5 s, and gives up at the
// fourth poll with set-up error 9. Main thread only.
class WaitForReachabilityOperation : public AsyncOperation {
 public:
  enum ReachabilityType : std::int32_t {
    kReachabilityTypeHotspot = 0,
    kReachabilityTypeInternet = 1,
    kReachabilityTypeLocalWiFi = 2,
  };
  static constexpr double kPollInterval = 5.0;
  static constexpr std::uint32_t kMaxPolls = 3;

  // hotspot: tells whether the phone is still on a set-up hotspot (type 0 only); routing: the
  // kernel's when null.
  static std::shared_ptr<WaitForReachabilityOperation> create(
      std::int32_t reachabilityType, std::shared_ptr<const SetupHotspotDetector> hotspot,
      std::shared_ptr<platform::RoutingSource> routing = nullptr);
  WaitForReachabilityOperation(platform::PassKey<WaitForReachabilityOperation>,
                               std::int32_t reachabilityType,
                               std::shared_ptr<const SetupHotspotDetector> hotspot,
                               std::shared_ptr<platform::RoutingSource> routing);
  ~WaitForReachabilityOperation() override;

  void start() override;
  void cancel() override;

  std::int32_t reachabilityType() const { return reachabilityType_; }
  std::uint32_t pollCount() const { return pollCount_; }

 private:
  std::shared_ptr<Reachability> makeReachability() const;
  void check();
  void poll(platform::Timer& timer);
  void finish(bool success);
  void cleanUp();

  std::int32_t reachabilityType_;
  std::shared_ptr<const SetupHotspotDetector> hotspot_;
  std::shared_ptr<platform::RoutingSource> routing_;
  std::shared_ptr<platform::Timer> pollTimer_;
  std::uint32_t pollCount_ = 0;
  std::shared_ptr<Reachability> reachability_;
  platform::NotificationToken reachabilityObserver_;
};
