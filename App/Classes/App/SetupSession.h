#pragma once

#include <any>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "App/Classes/App/AppSetupSession.h"
#include "App/Classes/App/ScanForDeviceAsyncOperation.h"
#include "App/Classes/App/SetupHotspotDetector.h"
#include "App/Classes/App/SetupSessionDelegate.h"
#include "SetupLib/Source/AnalyticsLog.h"
#include "SetupLib/Source/GetDeviceInfoRequest.h"
#include "SetupLib/Source/GetScannedNetworksRequest.h"
#include "SetupLib/Source/GetSupportedTimeZonesRequest.h"
#include "SetupLib/Source/NetworkRequestDelegate.h"
#include "SetupLib/Source/PlixLocation.h"
#include "SetupLib/Source/PlixTimeZone.h"
#include "SetupLib/Source/SequentialAsyncOperationQueue.h"
#include "SetupLib/Source/SetupDeviceScanner.h"
#include "SetupLib/Source/VerifyDeviceAsyncOperation.h"
#include "SetupLib/Source/WiFiNetwork.h"
#include "platform/core/Error.h"
#include "platform/core/PassKey.h"
#include "platform/core/TimeZone.h"
#include "platform/core/Timer.h"
#include "platform/net/RoutingSource.h"

// Takes one new device from its set-up hotspot to the home network: each step runs one
// queue of set-up operations and reports its end to the delegate (the screen on show). While
// active it pings the device's info every 45 s. The public key of the first verification is
// pinned: the Wi-Fi password is encrypted only under it, and a device that later reports
// another key fails every further step with an integrity error. Main thread only.
class SetupSession : public AppSetupSession,
                     public NetworkRequestDelegate,
                     public std::enable_shared_from_this<SetupSession> {
 public:
  static constexpr double kInfoPingInterval = 45.0;
  static constexpr double kSearchTimeoutOnChosenNetwork = 60.0;
  static constexpr double kSearchTimeoutElsewhere = 40.0;
  static constexpr unsigned kDirectQueryRetriesOnChosenNetwork = 2;

  enum Result : int {
    kResultNone = 0,
    kResultFoundByScanner = 1,
    kResultUpdateOnly = 2,
    kResultFoundByDirectQuery = 3,
    kResultNotFoundOnChosenNetwork = 4,
    kResultNotFoundElsewhere = 5,
  };

  struct Services {
    std::string userAgent;
    std::shared_ptr<const SetupHotspotDetector> hotspot;
    std::shared_ptr<SetupDeviceScanner> deviceManager;
    // Gets the steps' analytics events when set.
    std::shared_ptr<AnalyticsLog> analyticsLog;
    // The kernel's when null.
    std::shared_ptr<platform::RoutingSource> routing;
    std::string deviceAddress = SetupHotspotDetector::kHotspotDeviceAddress;
  };

  static std::shared_ptr<SetupSession> create(Services services);
  SetupSession(platform::PassKey<SetupSession>, Services services);
  ~SetupSession() override;
  SetupSession(const SetupSession&) = delete;
  SetupSession& operator=(const SetupSession&) = delete;

  // The name the user chose, else the device's own.
  std::optional<std::string> deviceName() const;

  void beginSession();
  void resumeSession();
  void pauseSession();
  void endSession() override;
  void retryDeviceInfoRequest();
  void startSetCountryRequest(const std::string& countryCode);
  void rescanWiFiNetworks();
  // Starts the set-up step; refused with EBUSY while one runs, which goes on untouched.
  std::optional<platform::Error> setUpDevice();
  void cancelSetupAttempt();

  // The key that verification pinned; none before the first verification.
  const std::optional<std::string>& pinnedPublicKey() const { return pinnedPublicKey_; }
  // A reply carried another key than the pinned one.
  bool hasIntegrityFailure() const { return integrityFailure_; }

  // The first zone that is the local zone, else the first with the local zone's offset and next
  // daylight-saving change, else none.
  static std::optional<PlixTimeZone> timeZoneMatchingLocalZone(
      const std::vector<PlixTimeZone>& supported, const std::optional<platform::TimeZone>& local);

  // The scanned network that stands for the chosen one: the chosen itself when listed, else the
  // one of its name at its access point, else (that access point gone) the first of its name;
  // none when no network of its name is listed.
  static std::shared_ptr<WiFiNetwork> scannedNetworkMatching(
      const std::shared_ptr<WiFiNetwork>& chosen,
      const std::vector<std::shared_ptr<WiFiNetwork>>& networks);

  std::weak_ptr<SetupSessionDelegate> delegate() const { return delegate_; }
  void setDelegate(std::weak_ptr<SetupSessionDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  std::shared_ptr<SetupPlixDevice> device() const override { return device_; }
  void setDevice(std::shared_ptr<SetupPlixDevice> device) { device_ = std::move(device); }
  // None until the first scan succeeded.
  const std::optional<std::vector<std::shared_ptr<WiFiNetwork>>>& wifiNetworks() const {
    return wifiNetworks_;
  }
  void setWifiNetworks(std::optional<std::vector<std::shared_ptr<WiFiNetwork>>> networks) {
    wifiNetworks_ = std::move(networks);
  }
  const std::optional<std::string>& updatedName() const { return updatedName_; }
  void setUpdatedName(std::optional<std::string> name) { updatedName_ = std::move(name); }
  const std::shared_ptr<WiFiNetwork>& selectedWiFiNetwork() const { return selectedWiFiNetwork_; }
  void setSelectedWiFiNetwork(std::shared_ptr<WiFiNetwork> network) {
    selectedWiFiNetwork_ = std::move(network);
  }
  const std::optional<std::string>& countryCode() const { return countryCode_; }
  void setCountryCode(std::optional<std::string> code) { countryCode_ = std::move(code); }
  const std::vector<PlixTimeZone>& supportedTimeZones() const { return supportedTimeZones_; }
  void setSupportedTimeZones(std::vector<PlixTimeZone> zones) {
    supportedTimeZones_ = std::move(zones);
  }
  int result() const override { return result_; }
  double startTime() const { return startTime_; }
  bool isStarted() const { return started_; }
  bool isActive() const { return active_; }
  bool isWaitingForWiFiScanResult() const { return waitingForWiFiScanResult_; }
  bool isSettingUpDevice() const { return settingUpDevice_; }
  bool isApplyingSettings() const override;

  // The ping's reply; its outcome only matters for the pinned key.
  void networkRequestDidComplete(NetworkRequest& request) override;
  void networkRequest(NetworkRequest& request, const platform::Error& error) override;

 private:
  using EndHandler = void (SetupSession::*)(SequentialAsyncOperationQueue&,
                                            const std::optional<platform::Error>&, const std::any&);

  std::shared_ptr<SequentialAsyncOperationQueue> runQueue(
      SequentialAsyncOperationQueue::Operations operations, EndHandler handler);
  void addAnalyticsEvents(const SequentialAsyncOperationQueue& queue, int32_t context) const;
  static void checkQueue(const std::shared_ptr<SequentialAsyncOperationQueue>& held,
                         const SequentialAsyncOperationQueue& finished);
  bool isOnChosenNetwork() const;
  // Pins the verified key at the first verification; false (and the session failed) when the
  // device's key is no longer the pinned one.
  bool keepsPinnedKey(const std::optional<std::string>& verifiedKey);
  static platform::Error integrityError();

  void armPingTimer();
  void pingDeviceInfo(platform::Timer& timer);
  void sendPing();

  void requestDeviceInfo();
  void requestWiFiInfo();
  // A scanned network chosen before a new scan stays chosen as that scan finds it again (by name
  // and access point; by name alone, as the network list marks it, once its access point is
  // gone), and is dropped when the scan no longer finds its name.
  void keepSelectionFoundIn(const std::vector<std::shared_ptr<WiFiNetwork>>& networks);
  void waitForDeviceToBeScanned();
  void pingDeviceForResult();
  SequentialAsyncOperationQueue::Operations setUpOperations();
  void notifyDidCompleteWithResult(int result);

  void deviceInfoQueueDidEnd(SequentialAsyncOperationQueue& queue,
                             const std::optional<platform::Error>& error, const std::any&);
  void setCountryQueueDidEnd(SequentialAsyncOperationQueue& queue,
                             const std::optional<platform::Error>& error, const std::any&);
  void wifiQueueDidEnd(SequentialAsyncOperationQueue& queue,
                       const std::optional<platform::Error>& error, const std::any&);
  void setUpQueueDidEnd(SequentialAsyncOperationQueue& queue,
                        const std::optional<platform::Error>& error, const std::any&);
  void scanForDeviceQueueDidEnd(SequentialAsyncOperationQueue& queue,
                                const std::optional<platform::Error>& error, const std::any&);
  void pingDeviceQueueDidEnd(SequentialAsyncOperationQueue& queue,
                             const std::optional<platform::Error>& error, const std::any&);

  Services services_;
  std::shared_ptr<platform::Timer> infoPingTimer_;
  std::shared_ptr<GetDeviceInfoRequest> infoPingRequest_;
  double lastInfoPingTime_ = 0;
  std::shared_ptr<SequentialAsyncOperationQueue> deviceInfoRequestQueue_;
  std::shared_ptr<VerifyDeviceAsyncOperation> verifyOperation_;
  std::shared_ptr<SequentialAsyncOperationQueue> setCountryRequestQueue_;
  std::optional<PlixLocation> pendingLocation_;
  std::shared_ptr<SequentialAsyncOperationQueue> wifiNetworksRequestQueue_;
  std::shared_ptr<GetScannedNetworksRequest> getScannedNetworksRequest_;
  std::shared_ptr<GetSupportedTimeZonesRequest> getTimeZonesRequest_;
  std::shared_ptr<SequentialAsyncOperationQueue> setUpDeviceRequestQueue_;
  std::shared_ptr<ScanForDeviceAsyncOperation> scanForDeviceOperation_;
  std::shared_ptr<SequentialAsyncOperationQueue> scanForDeviceQueue_;
  std::shared_ptr<SequentialAsyncOperationQueue> pingDeviceQueue_;
  std::optional<std::string> pinnedPublicKey_;
  bool integrityFailure_ = false;
  bool started_ = false;
  bool active_ = false;
  bool waitingForWiFiScanResult_ = false;
  bool settingUpDevice_ = false;
  std::weak_ptr<SetupSessionDelegate> delegate_;
  std::shared_ptr<SetupPlixDevice> device_;
  std::optional<std::vector<std::shared_ptr<WiFiNetwork>>> wifiNetworks_;
  std::optional<std::string> updatedName_;
  std::shared_ptr<WiFiNetwork> selectedWiFiNetwork_;
  std::optional<std::string> countryCode_;
  std::vector<PlixTimeZone> supportedTimeZones_;
  int result_ = kResultNone;
  double startTime_ = 0;
};
