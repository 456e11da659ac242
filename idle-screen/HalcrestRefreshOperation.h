#pragma once

#include <memory>
#include <optional>

#include "SDK/Framework/Classes/PLXDeviceManager.h"
#include "SDK/Framework/Classes/PLXDeviceManagerDelegate.h"
#include "idle-screen/HalcrestPlixDevice.h"
#include "idle-screen/HalcrestRefreshOperationDelegate.h"
#include "platform/core/PassKey.h"
#include "platform/core/RunLoop.h"

class HalcrestRefreshChannel;

// Tells one device's idle-screen application that the user's settings changed: connects,
// joins the running application and, when it offers the idle-screen namespace, sends one
// SETTINGS_UPDATED message. Reports once to its delegate: sent, failed, or timed out.
// Disconnects when released. Main thread only.
class HalcrestRefreshOperation : public PLXDeviceManagerDelegate,
                                 public std::enable_shared_from_this<HalcrestRefreshOperation> {
 public:
  // An operation that has not reported by then ends with a time-out error, so that a device
  // running another application never holds it for good.
  static constexpr double kDefaultTimeout = 30.0;

  // Starts at once.
  static std::shared_ptr<HalcrestRefreshOperation> create(
      std::shared_ptr<HalcrestPlixDevice> device,
      std::weak_ptr<HalcrestRefreshOperationDelegate> delegate, double timeout = kDefaultTimeout);
  HalcrestRefreshOperation(platform::PassKey<HalcrestRefreshOperation>,
                           std::shared_ptr<HalcrestPlixDevice> device,
                           std::weak_ptr<HalcrestRefreshOperationDelegate> delegate);
  ~HalcrestRefreshOperation() override;
  HalcrestRefreshOperation(const HalcrestRefreshOperation&) = delete;
  HalcrestRefreshOperation& operator=(const HalcrestRefreshOperation&) = delete;

  const std::shared_ptr<HalcrestPlixDevice>& device() const { return device_; }
  const std::shared_ptr<PLXDeviceManager>& deviceManager() const { return deviceManager_; }
  const std::shared_ptr<HalcrestRefreshChannel>& plixChannel() const { return plixChannel_; }
  std::shared_ptr<HalcrestRefreshOperationDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<HalcrestRefreshOperationDelegate> delegate) {
    delegate_ = std::move(delegate);
  }

  // Reports the outcome to the delegate, once.
  void finish(const std::optional<platform::Error>& error);

  // PLXDeviceManagerDelegate
  void deviceManagerDidConnect(PLXDeviceManager& manager) override;
  void deviceManagerDidFailToConnectWithError(PLXDeviceManager& manager,
                                              const std::optional<platform::Error>& error) override;
  void deviceManagerDidDisconnectWithError(PLXDeviceManager& manager,
                                           const std::optional<platform::Error>& error) override;
  void deviceManagerDidConnectToPlixApplication(PLXDeviceManager& manager,
                                                const PLXApplicationMetadata& metadata,
                                                const std::optional<std::string>& sessionID,
                                                bool launchedApplication) override;
  void deviceManagerDidFailToConnectToApplicationWithError(PLXDeviceManager& manager,
                                                           const platform::Error& error) override;
  void deviceManagerDidDisconnectFromApplicationWithError(
      PLXDeviceManager& manager, const std::optional<platform::Error>& error) override;

 private:
  void start(double timeout);

  std::shared_ptr<HalcrestPlixDevice> device_;
  std::shared_ptr<PLXDeviceManager> deviceManager_;
  std::shared_ptr<HalcrestRefreshChannel> plixChannel_;
  std::weak_ptr<HalcrestRefreshOperationDelegate> delegate_;
  platform::TaskHandle timeout_;
  bool finished_ = false;
};
