#pragma once

#include <memory>
#include <optional>
#include <string>

#include "SDK/Framework/Classes/PLXDeviceManager.h"
#include "SDK/Framework/Classes/PLXDeviceManagerDelegate.h"
#include "idle-screen/HalcrestContentLoader.h"
#include "idle-screen/HalcrestContentManagerDelegate.h"
#include "idle-screen/HalcrestPlixDevice.h"
#include "platform/core/PassKey.h"
#include "platform/core/RunLoop.h"

class HalcrestPlixChannel;

// Follows what one device's idle screen shows: keeps a connection to the device, joins the
// running receiver application and, when it is the idle-screen application, asks it for its
// status through a HalcrestPlixChannel. Reports each new content, or none, to its delegate.
// Disconnects when released. Main thread only.
class HalcrestContentMonitor : public PLXDeviceManagerDelegate,
                               public std::enable_shared_from_this<HalcrestContentMonitor> {
 public:
  // The older idle-screen application, which is never monitored.
  static constexpr const char* kV1ApplicationID = "00000000-0000-0000-0000-000000000000";
  // Reconnects after a lost or refused application wait 1, 2, 4, ... seconds, at most 60.
  static constexpr double kFirstReconnectDelay = 1.0;
  static constexpr double kMaxReconnectDelay = 60.0;

  // Connects at once.
  static std::shared_ptr<HalcrestContentMonitor> create(
      const std::string& userAgent, std::shared_ptr<HalcrestPlixDevice> device,
      std::weak_ptr<HalcrestContentLoader> contentLoader);
  HalcrestContentMonitor(platform::PassKey<HalcrestContentMonitor>,
                         std::shared_ptr<HalcrestPlixDevice> device,
                         std::weak_ptr<HalcrestContentLoader> contentLoader);
  ~HalcrestContentMonitor() override;
  HalcrestContentMonitor(const HalcrestContentMonitor&) = delete;
  HalcrestContentMonitor& operator=(const HalcrestContentMonitor&) = delete;

  const std::shared_ptr<HalcrestPlixDevice>& device() const { return device_; }
  const std::shared_ptr<PLXDeviceManager>& deviceManager() const { return deviceManager_; }
  const std::shared_ptr<HalcrestPlixChannel>& plixChannel() const { return plixChannel_; }
  std::shared_ptr<HalcrestContentManagerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<HalcrestContentManagerDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  // The wait before the next reconnect.
  double reconnectDelay() const { return reconnectDelay_; }
  bool isReconnectPending() const { return pendingReconnect_.isPending(); }

  void connect();
  void disconnect();
  void updateContent(const std::optional<halcrest::GetSecondScreenExperienceResponse>& content);
  void monitorApplicationWithMetadata(const PLXApplicationMetadata& metadata);
  // The channel's status answer: the backend turns it into content.
  void loadContentFromBackendData(const std::string& backendData);

  // PLXDeviceManagerDelegate
  void deviceManagerDidConnect(PLXDeviceManager& manager) override;
  void deviceManagerDidConnectToPlixApplication(PLXDeviceManager& manager,
                                                const PLXApplicationMetadata& metadata,
                                                const std::optional<std::string>& sessionID,
                                                bool launchedApplication) override;
  void deviceManagerDidReceiveApplicationMetadata(
      PLXDeviceManager& manager, const std::optional<PLXApplicationMetadata>& metadata) override;
  void deviceManagerDidDisconnectFromApplicationWithError(
      PLXDeviceManager& manager, const std::optional<platform::Error>& error) override;
  void deviceManagerDidFailToConnectToApplicationWithError(PLXDeviceManager& manager,
                                                           const platform::Error& error) override;

 private:
  bool isCurrent(const PLXDeviceManager& manager) const { return &manager == deviceManager_.get(); }
  void reconnectLater();
  void releaseDeviceManager();

  std::shared_ptr<HalcrestPlixDevice> device_;
  std::shared_ptr<PLXDeviceManager> deviceManager_;
  std::shared_ptr<HalcrestPlixChannel> plixChannel_;
  std::weak_ptr<HalcrestContentManagerDelegate> delegate_;
  std::weak_ptr<HalcrestContentLoader> contentLoader_;
  double reconnectDelay_ = kFirstReconnectDelay;
  platform::TaskHandle pendingReconnect_;
};
