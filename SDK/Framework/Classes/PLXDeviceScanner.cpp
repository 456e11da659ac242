/*
 * Finds devices on the local network and tells listeners when they come online, change or go
 * offline. Each service the browser finds is resolved, its record becomes a PLXDevice held in an
 * entry under its device ID, and a filter from a fixed pool decides whether listeners hear of it.
 * Two timers keep this going: one restarts the browser so that present devices are seen again, the
 * other ages entries out and queues them for another check. Going to the background or losing
 * Wi-Fi suspends the scan, and it resumes later only if it was running. idleFilterCount_ has to
 * stay in step with filters handed out and given back.
 */
#include "SDK/Framework/Classes/PLXDeviceScanner.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include "SDK/Framework/Classes/PLXLogger.h"
#include "SDK/Framework/Classes/PLXNetServiceAdditions.h"
#include "SDK/Framework/Classes/PLXTimerAdditions.h"
#include "internal/PLXSupport.h"
#include "platform/core/ApplicationLifecycle.h"
#include "platform/core/Assert.h"
#include "platform/core/Clock.h"
#include "platform/core/Url.h"
#include "platform/core/Utf8.h"

using plx_support::logLine;

namespace {

constexpr double kResolveTimeout = 3.0;
// Must stay well below kOfflineAge: a rescan resolves present devices again and so renews their
// discovery time. If it came less often than entries expire, devices still there would be reported
// offline.
constexpr double kRescanInterval = 30.0;
// Ages are only examined on this timer's ticks, so each age limit takes effect at the first tick
// at or after it. With an age limit of 60 and ticks 5 apart, an entry goes about 60 to 65 after
// its last discovery, plus the tolerance.
constexpr double kTimerInterval = 5.0;
constexpr double kTimerTolerance = 1.0;
constexpr double kInvalidPurgeAge = 30;
constexpr double kOfflineAge = 60;
constexpr double kRefilterAge = 15;

using TxtRecord = std::map<std::string, std::vector<std::uint8_t>>;

// A TXT value as text; a value that is not UTF-8 counts as missing.
std::optional<std::string> txtText(const TxtRecord& txt, const std::string& key) {
  const auto it = txt.find(key);
  if (it == txt.end()) return std::nullopt;
  std::string text(it->second.begin(), it->second.end());
  if (!platform::isValidUtf8(text)) return std::nullopt;
  return text;
}

// Leading spaces, an optional sign, then decimal digits; no digits read as 0, overflow clamps.
std::int32_t leadingInteger(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  // The sign is consumed while it is tested, so "-12ab" goes on at "1" and gives -12.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    // Capping at every digit keeps the multiplication from overflowing however long the text is.
    // The cap is one above INT_MAX so that INT_MIN can be reached: "99999999999" sticks at
    // 2147483648 and is clamped to 2147483647, while with a minus sign it gives -2147483648.
    value = std::min<long long>(value * 10 + (text[i] - '0'), static_cast<long long>(INT_MAX) + 1);
  }
  value = negative ? -value : value;
  return static_cast<std::int32_t>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// The icon path is appended to the device's own address: anything that could move the URL to
// another host (user info, backslashes) or split it (blanks, controls) is refused. Text beyond
// ASCII makes no URL anyway.
bool isPlainPath(std::string_view path) {
  // The parameter is unsigned char because, where char is signed, bytes from 0x80 up would be
  // negative and count as controls.
  return path.starts_with('/') && std::none_of(path.begin(), path.end(), [](unsigned char c) {
           return c == '@' || c == '\\' || c <= 0x20 || c == 0x7f;
         });
}

// Gives null unless the record has readable "id" and "ve" values and an IPv4 address; of "ve" only
// the presence matters. Other values are optional, and the service name stands in for an absent
// "fn".
std::shared_ptr<PLXDevice> deviceFromRecord(const platform::NetServiceRecord& record) {
  const auto& txt = record.txtRecord;
  const auto deviceID = txtText(txt, "id");
  const auto address = plx_IPv4Address(record.addresses);
  if (!deviceID || !txtText(txt, "ve") || !address) return nullptr;
  auto device = std::make_shared<PLXDevice>(address->IPAddress(), address->port());
  device->setDeviceID(deviceID);
  device->setFriendlyName(txtText(txt, "fn").value_or(record.service.name));
  device->setServicePort(record.port);
  device->setModelName(txtText(txt, "md"));
  if (const auto iconPath = txtText(txt, "ic"); iconPath && isPlainPath(*iconPath)) {
    const auto text = platform::format("http://%@:%u%@", address->IPAddress(),
                                       static_cast<unsigned>(address->port()), *iconPath);
    // A path that makes no URL gives no icon.
    if (const auto url = platform::Url::parse(text)) device->setIcons({{PLXImage(*url, 0, 0)}});
  }
  if (const auto capabilities = txtText(txt, "ca"))
    device->setCapabilities(leadingInteger(*capabilities));
  const auto status = txtText(txt, "st");
  // Only 0 and 1 are kept: "1" gives 1, while "5" or an absent value gives -1. Text without
  // digits, such as "abc", reads as 0 and therefore gives 0, not -1.
  const auto statusValue = status ? leadingInteger(*status) : -1;
  device->setStatus(statusValue == 0 || statusValue == 1 ? statusValue : -1);
  return device;
}

}  // namespace

// Construction takes two steps because weak_from_this yields nothing inside the constructor; the
// filters and reachability can only be given their delegate once the shared pointer exists.
std::shared_ptr<PLXDeviceScanner> PLXDeviceScanner::create(Dependencies dependencies) {
  if (!dependencies.filterFactory) {
    dependencies.filterFactory = [](std::weak_ptr<PLXDeviceFilterDelegate> delegate) {
      return PLXDeviceFilter::create(std::move(delegate));
    };
  }
  auto scanner = std::make_shared<PLXDeviceScanner>(platform::PassKey<PLXDeviceScanner>(),
                                                    std::move(dependencies));
  scanner->initialise();
  return scanner;
}

PLXDeviceScanner::PLXDeviceScanner(platform::PassKey<PLXDeviceScanner>, Dependencies dependencies)
    : dependencies_(std::move(dependencies)) {}

// The pool members and reachability get weak references, so none of them keeps the scanner alive
// through its delegate.
void PLXDeviceScanner::initialise() {
  for (int i = 0; i < kFilterPoolSize; ++i)
    deviceFilters_.push_back(dependencies_.filterFactory(weak_from_this()));
  reachability_ =
      dependencies_.reachability ? dependencies_.reachability : PLXNetworkReachability::create();
  reachability_->setDelegate(weak_from_this());
}

// stopScan asserts the main thread, so the last reference has to be released there.
PLXDeviceScanner::~PLXDeviceScanner() {
  logLine(__PRETTY_FUNCTION__, "dealloc");
  stopScan();
}

// Calling this again during a scan starts no second browser and adds no second set of observers,
// as both steps check for that.
void PLXDeviceScanner::startScan() {
  PLATFORM_ASSERT_MAIN_THREAD();
  startScanning();
  registerForApplicationNotifications();
  reachability_->startMonitoring();
}

// Entries are dropped without telling listeners, which is why the count is set to 0 directly.
// Clearing scanSuspended_ keeps a later return to the foreground or to Wi-Fi from restarting a
// scan that was ended on purpose.
void PLXDeviceScanner::stopScan() {
  PLATFORM_ASSERT_MAIN_THREAD();
  applicationObservers_.clear();
  reachability_->stopMonitoring();
  stopScanning();
  deviceEntries_.clear();
  discoveredDeviceCount_ = 0;
  scanSuspended_ = false;
}

void PLXDeviceScanner::registerForApplicationNotifications() {
  if (!applicationObservers_.empty()) return;
  auto& center = dependencies_.notificationCenter ? *dependencies_.notificationCenter
                                                  : platform::NotificationCenter::defaultCenter();
  // The callbacks hold the scanner weakly, so registering does not keep it alive.
  const std::weak_ptr<PLXDeviceScanner> weak = weak_from_this();
  applicationObservers_.push_back(
      center.addObserver(platform::kApplicationDidEnterBackgroundNotification, [weak](auto&) {
        if (const auto self = weak.lock()) self->applicationDidEnterBackground();
      }));
  applicationObservers_.push_back(
      center.addObserver(platform::kApplicationWillEnterForegroundNotification, [weak](auto&) {
        if (const auto self = weak.lock()) self->applicationWillEnterForeground();
      }));
}

void PLXDeviceScanner::applicationDidEnterBackground() {
  const bool wasScanning = scanning_;
  stopScanning();
  // Set only if a scan was running, so a stopped scanner stays stopped on return. The entries
  // themselves are kept, unlike in stopScan.
  if (wasScanning) scanSuspended_ = true;
}

void PLXDeviceScanner::applicationWillEnterForeground() {
  // When updateStatus returns true nothing is resumed here; networkReachabilityStatusDidChange is
  // the other place that resumes a suspended scan.
  if (reachability_->updateStatus()) return;
  if (scanSuspended_ &&
      reachability_->currentStatus() == PLXNetworkReachability::kStatusLocalWiFi) {
    scanSuspended_ = false;
    startScanning();
  }
}

void PLXDeviceScanner::startScanning() {
  PLATFORM_ASSERT_MAIN_THREAD("startScan must be called from the main thread");
  if (scanning_) return;
  // Set before browsing starts, so that a browser callback already sees a running scan.
  scanning_ = true;
  startBrowsing();
  const std::weak_ptr<PLXDeviceScanner> weak = weak_from_this();
  rescanTimer_ = plx_scheduledTimerWithTimeInterval(kRescanInterval, weak,
                                                    &PLXDeviceScanner::rescanTimerDidFire, true);
  intervalTimer_ = plx_scheduledTimerWithTimeInterval(
      kTimerInterval, weak, &PLXDeviceScanner::intervalTimerDidFire, true);
  plx_setTolerance(*intervalTimer_, kTimerTolerance);
}

void PLXDeviceScanner::stopScanning() {
  PLATFORM_ASSERT_MAIN_THREAD("stopScan must be called from the main thread");
  if (!scanning_) return;
  rescanTimer_.reset();
  intervalTimer_.reset();
  // Checks in progress are abandoned, so no entry may stay marked as being filtered:
  // runWaitingFilters would pass over it for good.
  for (auto& [id, entry] : deviceEntries_) entry->isFiltering = false;
  for (auto& filter : deviceFilters_) filter->stop();
  // The count is reset to the whole pool instead of being counted back. This relies on a stopped
  // filter reporting no result, since filteringFinishedForDevice would then raise it above the
  // pool size.
  idleFilterCount_ = kFilterPoolSize;
  stopBrowsing();
  // A device whose check failed gets a fresh chance in the next scan, where the interval timer can
  // queue it for filtering again.
  for (auto& [id, entry] : deviceEntries_) entry->invalid = false;
  scanning_ = false;
}

void PLXDeviceScanner::startBrowsing() {
  logLine(__PRETTY_FUNCTION__, "startNetServiceScan");
  browser_ = dependencies_.browserFactory(weak_from_this());
  browser_->searchForServices(kServiceType, kDomain);
}

void PLXDeviceScanner::stopBrowsing() {
  logLine(__PRETTY_FUNCTION__, "stopNetServiceScan");
  // Stopping the browser also ends its resolutions.
  if (browser_) browser_->stop();
  browser_.reset();
  unresolvedServices_.clear();
}

void PLXDeviceScanner::forgetUnresolvedService(const platform::NetService& service) {
  std::erase(unresolvedServices_, service);
  if (browser_) browser_->stopResolving(service);
}

void PLXDeviceScanner::addListener(const std::shared_ptr<PLXDeviceScannerListener>& listener) {
  PLATFORM_ASSERT_MAIN_THREAD();
  // Adding also sweeps out proxies whose listener no longer exists. A listener that is added twice
  // is called twice, and removeListener takes out both.
  std::erase_if(listeners_, [](const auto& proxy) { return !proxy.listener(); });
  listeners_.emplace_back(listener);
}

void PLXDeviceScanner::removeListener(const std::shared_ptr<PLXDeviceScannerListener>& listener) {
  PLATFORM_ASSERT_MAIN_THREAD();
  std::erase_if(listeners_, [&](const auto& proxy) { return proxy.listener() == listener; });
}

// Returns copies of the devices announced as online, so callers cannot alter the scanner's entries
// and do not see later updates in what they hold.
std::vector<std::shared_ptr<PLXDevice>> PLXDeviceScanner::devices() const {
  PLATFORM_ASSERT_MAIN_THREAD();
  std::vector<std::shared_ptr<PLXDevice>> result;
  for (const auto& [id, entry] : deviceEntries_)
    if (entry->notifiedOnline) result.push_back(entry->device->copy());
  return result;
}

// Devices accepted under the old criteria may not pass the new ones, so everything is reported
// offline, forgotten and discovered anew. Stopping first ensures that no check begun under the old
// criteria is still running when they are replaced.
void PLXDeviceScanner::setFilterCriteria(std::optional<PLXFilterCriteria> criteria) {
  PLATFORM_ASSERT_MAIN_THREAD("setFilterCriteria must be called from the main thread");
  const bool wasScanning = scanning_;
  stopScanning();
  purgeAllOnlineDevices();
  filterCriteria_ = std::move(criteria);
  for (auto& filter : deviceFilters_) filter->setFilterCriteria(filterCriteria_);
  if (wasScanning) startScanning();
}

// Passive mode stops repeated checks of entries that were already filtered; a new device still
// gets its first one. Leaving the mode starts whatever is waiting.
void PLXDeviceScanner::setPassiveScan(bool passiveScan) {
  PLATFORM_ASSERT_MAIN_THREAD();
  if (passiveScan == passiveScan_) return;
  passiveScan_ = passiveScan;
  if (!passiveScan_) runWaitingFilters();
}

std::string PLXDeviceScanner::description() const {
  return platform::format("<%@:%@> scanning? %@, suspended? %@", static_cast<const void*>(this),
                          "PLXDeviceScanner", scanning_ ? "YES" : "NO",
                          scanSuspended_ ? "YES" : "NO");
}

// Browser and service events.

void PLXDeviceScanner::serviceBrowserDidFindService(const platform::NetService& service) {
  PLATFORM_ASSERT_MAIN_THREAD();
  // A service found again while still pending is listed once, but is resolved anew each time.
  if (std::find(unresolvedServices_.begin(), unresolvedServices_.end(), service) ==
      unresolvedServices_.end())
    unresolvedServices_.push_back(service);
  browser_->resolve(service, kResolveTimeout);
}

// A device that leaves is aged out by the interval timer; only a pending resolution ends here.
void PLXDeviceScanner::serviceBrowserDidRemoveService(const platform::NetService& service) {
  PLATFORM_ASSERT_MAIN_THREAD();
  forgetUnresolvedService(service);
}

void PLXDeviceScanner::serviceBrowserDidNotSearch(const platform::Error& error) {
  PLATFORM_ASSERT_MAIN_THREAD();
  logLine(__PRETTY_FUNCTION__, "Failed to search for net services with error dictionary %@", error);
  // A failed search ends the whole scan, entries included, and startScan is needed to begin again.
  stopScan();
}

void PLXDeviceScanner::serviceBrowserDidStopSearch() {
  PLATFORM_ASSERT_MAIN_THREAD();
  stopScan();
}

void PLXDeviceScanner::serviceDidResolve(const platform::NetServiceRecord& record) {
  PLATFORM_ASSERT_MAIN_THREAD();
  // The browser goes on watching the service, so that a device's new record (a new name) and
  // its end reach the entry before the next rescan.
  std::erase(unresolvedServices_, record.service);
  addOrUpdateEntry(record);
}

void PLXDeviceScanner::serviceDidNotResolve(const platform::NetService& service,
                                            const platform::Error& error) {
  PLATFORM_ASSERT_MAIN_THREAD();
  logLine(__PRETTY_FUNCTION__, "Failed to resolve net service %@ with error dictionary %@",
          service.name, error);
  // Only this attempt is given up; the next rescan uses a new browser, which can find the service
  // again.
  forgetUnresolvedService(service);
}

void PLXDeviceScanner::serviceDidUpdateTXTRecord(const platform::NetServiceRecord& record) {
  PLATFORM_ASSERT_MAIN_THREAD();
  logLine(__PRETTY_FUNCTION__, "Updated record for %@", record.service.name);
  // An update takes the same path as a first resolution, so it also renews the entry's discovery
  // time.
  addOrUpdateEntry(record);
}

void PLXDeviceScanner::serviceDidStop(const platform::NetServiceRecord& record) {
  PLATFORM_ASSERT_MAIN_THREAD();
  logLine(__PRETTY_FUNCTION__, "Net service stopped: %@", record.service.name);
  const auto it = record.txtRecord.find("id");
  if (it == record.txtRecord.end()) return;
  const std::string id(it->second.begin(), it->second.end());
  if (!std::all_of(id.begin(), id.end(), [](unsigned char c) { return c < 0x80; })) return;
  const auto entry = deviceEntries_.find(id);
  if (entry == deviceEntries_.end()) return;
  // The copied pointer keeps the entry alive past the erase. Erasing first means that a listener
  // calling devices() from the callback no longer sees the device.
  const auto gone = entry->second;
  deviceEntries_.erase(entry);
  // Listeners must not keep a device that left, nor hear it come online twice.
  if (gone->notifiedOnline) notifyDeviceOffline(gone->device);
}

// Entries.

void PLXDeviceScanner::addOrUpdateEntry(const platform::NetServiceRecord& record) {
  // Three cases follow: an unknown ID gets a new entry, the same device with new data is updated
  // in place, and a different device under a known ID replaces the old one, which first goes
  // offline if it was announced.
  const auto device = deviceFromRecord(record);
  if (!device) {
    logLine(__PRETTY_FUNCTION__, "Invalid data for %@, ignoring", record.service.name);
    return;
  }
  const auto id = *device->deviceID();
  if (const auto it = deviceEntries_.find(id); it != deviceEntries_.end()) {
    const auto entry = it->second;
    // The new device is built from the record, which sets no status text. Carrying over the old
    // text keeps its absence from looking like a change and keeps copyFrom from erasing it.
    device->setStatusText(entry->device->statusText());
    if (device->isSameDeviceAs(*entry->device)) {
      if (!(*device == *entry->device)) {
        // Listeners are not told yet: the flag makes handleFilterResult report the change once the
        // device has passed another check.
        entry->changed = true;
        entry->device->copyFrom(*device);
        entry->needsFiltering = true;
      }
    } else {
      deviceEntries_.erase(it);
      if (entry->notifiedOnline) notifyDeviceOffline(entry->device);
      addEntry(device);
    }
  } else {
    addEntry(device);
  }
  // The entry may be gone again when filtering is off and a listener stopped the scan.
  if (const auto it = deviceEntries_.find(id); it != deviceEntries_.end())
    it->second->lastDiscoveredTimestamp = plx_support::now();
}

void PLXDeviceScanner::addEntry(const std::shared_ptr<PLXDevice>& device) {
  // The local pointer keeps the entry alive during startFiltering, even if a listener's callback
  // removes it from the map.
  auto entry = std::make_shared<PLXDeviceScannerEntry>(device);
  deviceEntries_[*device->deviceID()] = entry;
  startFiltering(*entry);
}

void PLXDeviceScanner::startFiltering(PLXDeviceScannerEntry& entry) {
  // With filtering off the device is accepted on the spot, so listeners may be called before this
  // method returns.
  if (filteringDisabled_) {
    logFilterResult(entry.device, true, std::nullopt, false);
    handleFilterResult(entry.device, true, false);
    return;
  }
  const auto idle = std::find_if(deviceFilters_.begin(), deviceFilters_.end(),
                                 [](const auto& filter) { return !filter->active(); });
  // With all filters busy the entry is only marked; runWaitingFilters picks it up when a filter is
  // free or at the next interval tick.
  if (idle == deviceFilters_.end()) {
    entry.needsFiltering = true;
    return;
  }
  logLine(__PRETTY_FUNCTION__, "starting filter for device: %@", entry.device);
  // The flags and the count are set before the check starts. If it finished at once and they were
  // set afterwards, they would overwrite its result and leave the entry marked as filtering
  // forever.
  entry.needsFiltering = false;
  --idleFilterCount_;
  entry.isFiltering = true;
  (*idle)->filterDevice(entry.device);
}

void PLXDeviceScanner::runWaitingFilters() {
  // Copied: a check that finishes at once may change the entries.
  std::vector<std::shared_ptr<PLXDeviceScannerEntry>> entries;
  for (const auto& [id, entry] : deviceEntries_) entries.push_back(entry);
  for (const auto& entry : entries) {
    if (idleFilterCount_ <= 0) break;
    // The second test keeps an entry from occupying two filters when its data changes during a
    // check.
    if (entry->needsFiltering && !entry->isFiltering) startFiltering(*entry);
  }
}

void PLXDeviceScanner::purgeAllOnlineDevices() {
  logLine(__PRETTY_FUNCTION__, "purgeAllOnlineDevices");
  // The loop runs over a copy because listeners called from it may change the map. Entries never
  // announced are dropped as well, without a report.
  const auto entries = deviceEntries_;
  for (const auto& [id, entry] : entries)
    if (entry->notifiedOnline) notifyDeviceOffline(entry->device);
  deviceEntries_.clear();
  // Copied because forgetUnresolvedService erases from the very list being walked, and its
  // argument would otherwise refer into it.
  for (const auto& service : std::vector(unresolvedServices_)) forgetUnresolvedService(service);
}

// Filter results.

void PLXDeviceScanner::filteringFinishedForDevice(
    const std::shared_ptr<PLXDevice>& device, bool accepted,
    const std::optional<std::vector<std::string>>& availableApps, bool deviceChanged) {
  PLATFORM_ASSERT_MAIN_THREAD();
  logFilterResult(device, accepted, availableApps, deviceChanged);
  // The filter is given back before the result is handled, since handling ends in
  // runWaitingFilters, which does nothing while the count is 0.
  ++idleFilterCount_;
  handleFilterResult(device, accepted, deviceChanged);
}

void PLXDeviceScanner::logFilterResult(const std::shared_ptr<PLXDevice>& device, bool accepted,
                                       const std::optional<std::vector<std::string>>& availableApps,
                                       bool deviceChanged) {
  // Joined with commas for the log: "a" and "b" become "a,b", and an absent list becomes empty
  // text.
  std::string apps;
  for (const auto& app : availableApps.value_or(std::vector<std::string>{}))
    apps += (apps.empty() ? "" : ",") + app;
  logLine(__PRETTY_FUNCTION__, "filtering finished for %@: accepted=%d, apps=%@, deviceChanged=%d",
          device, accepted ? 1 : 0, apps, deviceChanged ? 1 : 0);
}

// A check without a filter (filtering off) takes no idle filter, so it gives none back.
void PLXDeviceScanner::handleFilterResult(const std::shared_ptr<PLXDevice>& device, bool accepted,
                                          bool deviceChanged) {
  const auto it =
      device->deviceID() ? deviceEntries_.find(*device->deviceID()) : deviceEntries_.end();
  // The entry may have been removed while its check was running, for example when the service
  // stopped.
  if (it == deviceEntries_.end()) {
    logLine(__PRETTY_FUNCTION__, "got a filter result for an unknown device %@; ignoring it",
            device);
    return;
  }
  const auto entry = it->second;
  entry->lastFilteredTimestamp = plx_support::now();
  entry->filtered = true;
  entry->isFiltering = false;
  entry->needsFiltering = false;
  if (!accepted) {
    // A rejected device is forgotten altogether, so finding it again leads to a new entry and a
    // new check.
    deviceEntries_.erase(it);
    if (entry->notifiedOnline) notifyDeviceOffline(entry->device);
  } else if (entry->notifiedOnline) {
    // deviceChanged comes from the filter and entry->changed from a new record; either one leads
    // to a single report.
    if (deviceChanged || entry->changed) notifyDeviceChanged(entry->device);
    entry->changed = false;
  } else {
    // Set before the callback, so that devices() called from a listener already includes this
    // device.
    entry->notifiedOnline = true;
    notifyDeviceOnline(entry->device);
  }
  runWaitingFilters();
}

void PLXDeviceScanner::filteringFailedForDevice(const std::shared_ptr<PLXDevice>& device,
                                                const platform::Error& error) {
  PLATFORM_ASSERT_MAIN_THREAD();
  logLine(__PRETTY_FUNCTION__, "Filter failed for device %@ with error %@", device, error);
  // Failed checks must return their filter too, or the pool would shrink with each failure.
  ++idleFilterCount_;
  const auto it =
      device->deviceID() ? deviceEntries_.find(*device->deviceID()) : deviceEntries_.end();
  if (it != deviceEntries_.end()) {
    const auto entry = it->second;
    entry->lastFilteredTimestamp = plx_support::now();
    logLine(__PRETTY_FUNCTION__, "Marking device %@ invalid", entry->device);
    if (entry->notifiedOnline) {
      // Reset because the entry stays in the map; otherwise a later purge would report the device
      // offline a second time and count it down twice.
      entry->notifiedOnline = false;
      notifyDeviceOffline(entry->device);
    }
    entry->needsFiltering = false;
    entry->isFiltering = false;
    // Unlike a rejected device, a failed one keeps its entry for a while. That holds off the
    // interval timer's refiltering until the entry is purged and the device can be discovered
    // afresh.
    entry->invalid = true;
  }
  runWaitingFilters();
}

// Timers and reachability.

void PLXDeviceScanner::rescanTimerDidFire(platform::Timer&) {
  // Only the browser and the pending resolutions are replaced; entries survive and are renewed as
  // their services resolve again.
  stopBrowsing();
  startBrowsing();
}

void PLXDeviceScanner::intervalTimerDidFire(platform::Timer&) {
  const double time = plx_support::now();
  std::vector<std::string> removals;
  // Listeners called in the loop may change the map, so a copy is walked and the removals are
  // applied afterwards.
  const auto entries = deviceEntries_;
  for (const auto& [id, entry] : entries) {
    if (entry->invalid) {
      // An invalid entry is judged by this age alone: failing at 100, it goes at the first tick
      // from 130 on. No offline report is due, as filteringFailedForDevice already made it.
      if (time - entry->lastFilteredTimestamp >= kInvalidPurgeAge) {
        logLine(__PRETTY_FUNCTION__, "purging invalid device %@", entry->device);
        removals.push_back(id);
      }
    } else if (time - entry->lastDiscoveredTimestamp >= kOfflineAge) {
      if (entry->notifiedOnline) notifyDeviceOffline(entry->device);
      // Last discovered at 100, an entry is removed at the first tick from 160 on.
      removals.push_back(id);
    } else if (time - entry->lastFilteredTimestamp >= kRefilterAge &&
               !(entry->filtered && passiveScan_)) {
      logLine(__PRETTY_FUNCTION__, "scheduling %@ for refiltering", entry->device);
      entry->needsFiltering = true;
    }
  }
  for (const auto& id : removals) deviceEntries_.erase(id);
  runWaitingFilters();
}

void PLXDeviceScanner::networkReachabilityStatusDidChange(int status) {
  PLATFORM_ASSERT_MAIN_THREAD();
  logLine(__PRETTY_FUNCTION__, "networkReachabilityStatusDidChange:%d", status);
  // Devices known from before the change may not be reachable now, so they go offline whichever
  // way the status moved. If Wi-Fi is reported while scanning, the scan just goes on with an empty
  // list.
  purgeAllOnlineDevices();
  if (status == PLXNetworkReachability::kStatusLocalWiFi) {
    if (scanSuspended_) {
      logLine(__PRETTY_FUNCTION__, "Resuming scan after connectivity loss");
      scanSuspended_ = false;
      startScanning();
    }
  } else if (scanning_) {
    logLine(__PRETTY_FUNCTION__, "Suspending scan due to connectivity loss");
    stopScanning();
    // Marks the scan as interrupted and not ended, so that it resumes when Wi-Fi returns.
    scanSuspended_ = true;
  }
}

// Reports.

void PLXDeviceScanner::notifyDeviceOnline(const std::shared_ptr<PLXDevice>& device) {
  logLine(__PRETTY_FUNCTION__, "notify device online: %@", device);
  // Paired with the decrement in notifyDeviceOffline; callers check or set notifiedOnline around
  // both so that each device is counted once.
  ++discoveredDeviceCount_;
  notifyListeners(&PLXDeviceScannerListener::deviceDidComeOnline, device);
}

void PLXDeviceScanner::notifyDeviceOffline(const std::shared_ptr<PLXDevice>& device) {
  logLine(__PRETTY_FUNCTION__, "notify device offline: %@", device);
  --discoveredDeviceCount_;
  notifyListeners(&PLXDeviceScannerListener::deviceDidGoOffline, device);
}

void PLXDeviceScanner::notifyDeviceChanged(const std::shared_ptr<PLXDevice>& device) {
  logLine(__PRETTY_FUNCTION__, "notify device changed: %@", device);
  notifyListeners(&PLXDeviceScannerListener::deviceDidChange, device);
}

void PLXDeviceScanner::notifyListeners(
    void (PLXDeviceScannerListener::*callback)(const std::shared_ptr<PLXDevice>&),
    const std::shared_ptr<PLXDevice>& device) {
  // A listener may add or remove listeners during its callback, so the round uses a snapshot. One
  // removed midway is still called in this round if it is alive, and one added midway waits for
  // the next.
  const auto proxies = listeners_;
  for (const auto& proxy : proxies)
    if (const auto listener = proxy.listener()) ((*listener).*callback)(device);
}
