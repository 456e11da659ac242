/*
 * Declares a scanner that is driven by callbacks: the browser reports services, the reachability
 * watcher reports status, and the filters report verdicts. Resolved records belong to
 * addOrUpdateEntry, verdicts to handleFilterResult, and listeners hear of devices through the
 * notify methods. These paths share the entry map, the filter pool with its idle count and the
 * scan flags, and no lock stands among the members, so calls from a second thread would race.
 * Objects come from create, since the filters take a weak pointer to a scanner that a shared
 * pointer already owns.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SDK/Framework/Classes/PLXDevice.h"
#include "SDK/Framework/Classes/PLXDeviceFilter.h"
#include "SDK/Framework/Classes/PLXDeviceFilterDelegate.h"
#include "SDK/Framework/Classes/PLXDeviceScannerEntry.h"
#include "SDK/Framework/Classes/PLXDeviceScannerListener.h"
#include "SDK/Framework/Classes/PLXDeviceScannerListenerProxy.h"
#include "SDK/Framework/Classes/PLXFilterCriteria.h"
#include "SDK/Framework/Classes/PLXNetworkReachability.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/PassKey.h"
#include "platform/core/Timer.h"
#include "platform/net/ServiceBrowser.h"

// Finds receiver devices by DNS-SD, has a pool of filters check them and tells its listeners
// which qualify. Main thread only; suspends itself in the background and off Wi-Fi.
class PLXDeviceScanner : public PLXDeviceFilterDelegate,
                         public PLXNetworkReachabilityDelegate,
                         public platform::ServiceBrowserDelegate,
                         public std::enable_shared_from_this<PLXDeviceScanner> {
 public:
  using FilterFactory =
      std::function<std::shared_ptr<PLXDeviceFilter>(std::weak_ptr<PLXDeviceFilterDelegate>)>;

  struct Dependencies {
    FilterFactory filterFactory;  // null: the real filter
    // Unlike the other three members, this one defaults to a ready value instead of null, so a
    // default-built Dependencies already names a browser factory.
    platform::ServiceBrowser::Factory browserFactory = platform::ServiceBrowser::defaultFactory();
    std::shared_ptr<PLXNetworkReachability> reachability;        // null: a new watcher
    platform::NotificationCenter* notificationCenter = nullptr;  // null: the default centre
  };

  static constexpr const char* kServiceType = "_veltraplix._tcp";
  // The multicast DNS domain, which keeps the search to the local network link.
  static constexpr const char* kDomain = "local";
  // Also the starting value of idleFilterCount_, so the pool and its idle count change together
  // when this number does.
  static constexpr int kFilterPoolSize = 4;

  static std::shared_ptr<PLXDeviceScanner> create(Dependencies dependencies);
  ~PLXDeviceScanner() override;

  void startScan();
  // Forgets every device without reporting.
  void stopScan();

  // The list stores a weak proxy, so the caller must keep its own strong reference for as long as
  // it wants callbacks.
  void addListener(const std::shared_ptr<PLXDeviceScannerListener>& listener);
  void removeListener(const std::shared_ptr<PLXDeviceScannerListener>& listener);

  // Copies (without status) of the devices reported online.
  std::vector<std::shared_ptr<PLXDevice>> devices() const;
  // Reads the counter and not the size of deviceEntries_, because an entry may exist for a device
  // that has not qualified.
  bool hasDiscoveredDevices() const { return discoveredDeviceCount_ > 0; }

  // A reference to the member: setFilterCriteria changes what it shows, so copy the value to keep
  // the earlier criteria.
  const std::optional<PLXFilterCriteria>& filterCriteria() const { return filterCriteria_; }
  // Passing nullopt leaves the scanner without criteria.
  void setFilterCriteria(std::optional<PLXFilterCriteria> criteria);
  bool scanning() const { return scanning_; }
  bool passiveScan() const { return passiveScan_; }
  void setPassiveScan(bool passiveScan);
  bool filteringDisabled() const { return filteringDisabled_; }
  // Only stores the flag; the call itself touches no entry and starts no filter.
  void setFilteringDisabled(bool disabled) { filteringDisabled_ = disabled; }

  std::string description() const;

  // PLXDeviceFilterDelegate
  void filteringFinishedForDevice(const std::shared_ptr<PLXDevice>& device, bool accepted,
                                  const std::optional<std::vector<std::string>>& availableApps,
                                  bool deviceChanged) override;
  // Carries an error and no verdict, so a failure can be told apart from a device that was checked
  // and refused.
  void filteringFailedForDevice(const std::shared_ptr<PLXDevice>& device,
                                const platform::Error& error) override;
  // PLXNetworkReachabilityDelegate
  void networkReachabilityStatusDidChange(int status) override;
  // platform::ServiceBrowserDelegate
  void serviceBrowserDidFindService(const platform::NetService& service) override;
  void serviceBrowserDidRemoveService(const platform::NetService& service) override;
  void serviceBrowserDidNotSearch(const platform::Error& error) override;
  void serviceBrowserDidStopSearch() override;
  // Resolve, TXT update and stop deliver a NetServiceRecord, the type addOrUpdateEntry needs;
  // found, removed and unresolved services come as a plain NetService.
  void serviceDidResolve(const platform::NetServiceRecord& record) override;
  void serviceDidNotResolve(const platform::NetService& service,
                            const platform::Error& error) override;
  void serviceDidUpdateTXTRecord(const platform::NetServiceRecord& record) override;
  void serviceDidStop(const platform::NetServiceRecord& record) override;

  // Public so that a make_shared style call can reach it, while the PassKey argument limits
  // construction to code of this class.
  PLXDeviceScanner(platform::PassKey<PLXDeviceScanner>, Dependencies dependencies);

 private:
  // Separate from the constructor because weak_from_this yields an empty pointer until a
  // shared_ptr owns the object.
  void initialise();
  void startScanning();
  void stopScanning();
  void startBrowsing();
  void stopBrowsing();
  void forgetUnresolvedService(const platform::NetService& service);
  void registerForApplicationNotifications();
  void applicationDidEnterBackground();
  void applicationWillEnterForeground();

  void addOrUpdateEntry(const platform::NetServiceRecord& record);
  void addEntry(const std::shared_ptr<PLXDevice>& device);
  void startFiltering(PLXDeviceScannerEntry& entry);
  void runWaitingFilters();
  void logFilterResult(const std::shared_ptr<PLXDevice>& device, bool accepted,
                       const std::optional<std::vector<std::string>>& availableApps,
                       bool deviceChanged);
  void handleFilterResult(const std::shared_ptr<PLXDevice>& device, bool accepted,
                          bool deviceChanged);
  void purgeAllOnlineDevices();
  void rescanTimerDidFire(platform::Timer& timer);
  void intervalTimerDidFire(platform::Timer& timer);

  void notifyDeviceOnline(const std::shared_ptr<PLXDevice>& device);
  void notifyDeviceOffline(const std::shared_ptr<PLXDevice>& device);
  void notifyDeviceChanged(const std::shared_ptr<PLXDevice>& device);
  // The callback is a pointer to one of the three listener methods, which share a signature. The
  // call is still virtual, so a listener that does not override that method runs the empty
  // default.
  void notifyListeners(
      void (PLXDeviceScannerListener::*callback)(const std::shared_ptr<PLXDevice>&),
      const std::shared_ptr<PLXDevice>& device);

  Dependencies dependencies_;
  // Holding entries by shared_ptr keeps a reference to one valid while others are added or erased.
  std::map<std::string, std::shared_ptr<PLXDeviceScannerEntry>> deviceEntries_;
  // A proxy whose listener has died stays in the vector until it is erased, so each pass must
  // expect null from listener().
  std::vector<PLXDeviceScannerListenerProxy> listeners_;
  std::vector<platform::NetService> unresolvedServices_;
  std::vector<std::shared_ptr<PLXDeviceFilter>> deviceFilters_;
  // Starts at the pool size, so the whole pool counts as free before the first check.
  int idleFilterCount_ = kFilterPoolSize;
  std::optional<PLXFilterCriteria> filterCriteria_;
  std::shared_ptr<PLXNetworkReachability> reachability_;
  bool scanning_ = false;
  bool scanSuspended_ = false;
  bool passiveScan_ = false;
  bool filteringDisabled_ = false;
  std::vector<platform::NotificationToken> applicationObservers_;
  std::shared_ptr<platform::Timer> rescanTimer_;
  std::shared_ptr<platform::Timer> intervalTimer_;
  // Members are destroyed in reverse order, so the browser goes before the timers, filters and
  // entries that its callbacks concern.
  std::unique_ptr<platform::ServiceBrowser> browser_;
  std::int32_t discoveredDeviceCount_ = 0;
};
