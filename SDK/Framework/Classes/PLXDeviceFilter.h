#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SDK/Framework/Classes/PLXApplicationMetadata.h"
#include "SDK/Framework/Classes/PLXDevice.h"
#include "SDK/Framework/Classes/PLXDeviceFilterDelegate.h"
#include "SDK/Framework/Classes/PLXDeviceManagerDelegate.h"
#include "SDK/Framework/Classes/PLXDeviceManagerDelegateInternal.h"
#include "SDK/Framework/Classes/PLXFilterCriteria.h"
#include "platform/core/PassKey.h"

class PLXDeviceManager;

// Checks one device at a time against the filter criteria over a short-lived device manager,
// sets the device's status text on the way and reports to its delegate. Main thread only.
// The check operations are virtual so the scanner can be driven by stand-ins.
class PLXDeviceFilter : public PLXDeviceManagerDelegate,
                        public PLXDeviceManagerDelegateInternal,
                        public std::enable_shared_from_this<PLXDeviceFilter> {
 public:
  static constexpr const char* kClientPackageName = "com.veltra.plix.DeviceFilter";

  static std::shared_ptr<PLXDeviceFilter> create(std::weak_ptr<PLXDeviceFilterDelegate> delegate);
  PLXDeviceFilter(platform::PassKey<PLXDeviceFilter>,
                  std::weak_ptr<PLXDeviceFilterDelegate> delegate);
  ~PLXDeviceFilter() override;
  PLXDeviceFilter(const PLXDeviceFilter&) = delete;
  PLXDeviceFilter& operator=(const PLXDeviceFilter&) = delete;

  // Abandons a running check without a report and starts one for device.
  virtual void filterDevice(const std::shared_ptr<PLXDevice>& device);
  // Ends the running check without a report.
  virtual void stop();
  virtual bool active() const { return active_; }

  const std::optional<PLXFilterCriteria>& filterCriteria() const { return filterCriteria_; }
  // None accepts every device.
  void setFilterCriteria(std::optional<PLXFilterCriteria> criteria) {
    filterCriteria_ = std::move(criteria);
  }
  std::shared_ptr<PLXDeviceFilterDelegate> delegate() const { return delegate_.lock(); }

  // The running application's status text or name, or the device's model name when no
  // application or only the idle screen runs.
  static std::optional<std::string> buildStatusTextForDevice(
      const PLXDevice& device, const std::optional<PLXApplicationMetadata>& runningApplication,
      const std::optional<std::string>& applicationStatusText);

  // PLXDeviceManagerDelegate
  void deviceManagerDidConnect(PLXDeviceManager& manager) override;
  void deviceManagerDidFailToConnectWithError(PLXDeviceManager& manager,
                                              const std::optional<platform::Error>& error) override;
  void deviceManagerDidDisconnectWithError(PLXDeviceManager& manager,
                                           const std::optional<platform::Error>& error) override;
  void deviceManagerRequestDidFailWithError(PLXDeviceManager& manager, std::int32_t requestID,
                                            const platform::Error& error) override;
  // PLXDeviceManagerDelegateInternal
  void deviceManagerDidReceiveAppAvailability(
      PLXDeviceManager& manager, const std::map<std::string, bool>& availability) override;
  void deviceManagerDidUpdateStatus(PLXDeviceManager& manager) override;

 protected:
  // Lets a stand-in build its filter part.
  static platform::PassKey<PLXDeviceFilter> passKey() { return {}; }

 private:
  bool isCurrentManager(const PLXDeviceManager& manager) const;
  bool decide(const PLXDeviceManager& manager) const;
  void updateStatusText(const PLXDeviceManager& manager);
  void notifyFilteringFinished(bool accepted,
                               const std::optional<std::vector<std::string>>& availableApps);
  void endWithFailure(const std::optional<platform::Error>& error);
  void releaseDeviceManager();

  std::weak_ptr<PLXDeviceFilterDelegate> delegate_;
  std::optional<PLXFilterCriteria> filterCriteria_;
  std::shared_ptr<PLXDeviceManager> deviceManager_;
  bool active_ = false;
  bool deviceChanged_ = false;
  bool cancelled_ = false;
};
