#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "App/Classes/App/SetupHotspotDetector.h"
#include "SetupLib/Source/NetworkRequestDelegate.h"
#include "SetupLib/Source/ProfiledAsyncOperation.h"
#include "SetupLib/Source/SaveWiFiRequest.h"
#include "SetupLib/Source/SetupPlixDevice.h"
#include "platform/core/PassKey.h"
#include "platform/core/Timer.h"

// Has the device save the Wi-Fi network it has just joined. The phone leaving the set-up
// hotspot counts as success too: the device has then left its hotspot for the network.
// Polls every 0.5 s; a request goes out every 10 polls, at most 6 in all.
class SaveWiFiAsyncOperation : public ProfiledAsyncOperation, public NetworkRequestDelegate {
 public:
  static constexpr double kPollInterval = 0.5;
  static constexpr std::uint32_t kPollsPerRequest = 10;
  static constexpr std::uint32_t kMaxRequests = 6;

  static std::shared_ptr<SaveWiFiAsyncOperation> create(
      std::string userAgent, std::shared_ptr<SetupPlixDevice> device,
      std::shared_ptr<const SetupHotspotDetector> hotspot);
  SaveWiFiAsyncOperation(platform::PassKey<SaveWiFiAsyncOperation>, std::string userAgent,
                         std::shared_ptr<SetupPlixDevice> device,
                         std::shared_ptr<const SetupHotspotDetector> hotspot);
  ~SaveWiFiAsyncOperation() override;

  void start() override;
  void cancel() override;

  const std::shared_ptr<SetupPlixDevice>& device() const { return device_; }
  std::uint32_t requestRetryCount() const { return requestRetryCount_; }

  // One event: type 24 in the set-up context (2), else 46; value 1 on success; count the
  // requests sent.
  std::optional<std::vector<plxl::PLXLEvent>> analyticsEventsInContext(
      int32_t context) const override;

  void networkRequestDidComplete(NetworkRequest& request) override;
  void networkRequest(NetworkRequest& request, const platform::Error& error) override;

 private:
  void poll(platform::Timer& timer);
  void sendRequest();
  void stopWork();

  std::string userAgent_;
  std::shared_ptr<SetupPlixDevice> device_;
  std::shared_ptr<const SetupHotspotDetector> hotspot_;
  std::shared_ptr<SaveWiFiRequest> saveWiFiRequest_;
  std::shared_ptr<platform::Timer> pollTimer_;
  std::uint32_t pollAttemptsSinceLastRequest_ = 0;
  std::uint32_t requestRetryCount_ = 0;
};
