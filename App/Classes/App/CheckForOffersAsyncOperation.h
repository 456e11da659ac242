#pragma once

#include <memory>
#include <optional>
#include <string>

#include "App/Classes/App/PlixOffersChannel.h"
#include "SDK/Framework/Classes/PLXDeviceManager.h"
#include "SDK/Framework/Classes/PLXDeviceManagerDelegate.h"
#include "SetupLib/Source/AsyncOperation.h"
#include "SetupLib/Source/SetupPlixDevice.h"
#include "platform/core/PassKey.h"
#include "platform/core/Timer.h"

// Learns the device's promotional offer code: connects to the device as a sender, launches its
// offers application and waits up to 10 s for the code on the offers channel. Every failure is
// set-up error 11. Main thread only.
class CheckForOffersAsyncOperation : public AsyncOperation,
                                     public PLXDeviceManagerDelegate,
                                     public PlixOffersChannelDelegate {
 public:
  static constexpr double kTimeout = 10.0;
  static constexpr const char* kOffersApplicationID = "05E08722";
  static constexpr const char* kClientPackageName = "com.veltra.Kestrelbox";

  // The user agent is not used: the connection is the SDK's, not HTTP.
  static std::shared_ptr<CheckForOffersAsyncOperation> create(
      const std::string& userAgent, std::shared_ptr<SetupPlixDevice> device);
  CheckForOffersAsyncOperation(platform::PassKey<CheckForOffersAsyncOperation>,
                               std::shared_ptr<SetupPlixDevice> device);
  ~CheckForOffersAsyncOperation() override;

  void start() override;
  void cancel() override;

  const std::shared_ptr<SetupPlixDevice>& device() const { return device_; }
  // The code received; read after success.
  const std::optional<std::string>& plixOffersCode() const { return plixOffersCode_; }

  void deviceManagerDidConnect(PLXDeviceManager& manager) override;
  void deviceManagerDidFailToConnectWithError(PLXDeviceManager& manager,
                                              const std::optional<platform::Error>& error) override;
  void deviceManagerDidFailToConnectToApplicationWithError(PLXDeviceManager& manager,
                                                           const platform::Error& error) override;
  void plixOffersChannelDidReceiveCode(PlixOffersChannel& channel,
                                       const std::string& code) override;

 private:
  void timedOut(platform::Timer& timer);
  void fail(const std::optional<platform::Error>& cause);
  void cleanUp();

  std::shared_ptr<SetupPlixDevice> device_;
  std::shared_ptr<PLXDeviceManager> deviceManager_;
  std::shared_ptr<PlixOffersChannel> plixOffersChannel_;
  std::shared_ptr<platform::Timer> timeoutTimer_;
  std::optional<std::string> plixOffersCode_;
};
